// The data module: scratch queries on the main window's company connection
// for the forms that share them. The shared routines no longer use them:
// the audit trail, the number routines and the row writers run on the
// operator context (shell/core/Context.h) with queries of their own. Made
// after the main window.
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
