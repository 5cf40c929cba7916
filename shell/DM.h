// The data module: scratch queries on the main window's connections, shared
// by the shared routines and many forms. Made after the main window.
#pragma once

#include "platform/db/Db.h"

#include <QObject>
#include <QPointer>

class TMF;

class TDM : public QObject {
    Q_OBJECT
public:
    explicit TDM(TMF* mf, QObject* parent = nullptr);

    vdb::Query MyQuery1, MyQuery2, MyQuery7, MyQueryInvno, MyQueryRFSN, TRMyQuery7;
};

extern QPointer<TDM> DM;
