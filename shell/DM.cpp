/*
 * Binds the six queries to the main window's MyConnection1; mf is dereferenced at once, so it must
 * not be null.
 */
#include "shell/DM.h"

#include "shell/MF.h"

QPointer<TDM> DM;

TDM::TDM(TMF* mf, QObject* parent)
    : QObject(parent), MyQuery1(mf->MyConnection1), MyQuery2(mf->MyConnection1),
      MyQuery7(mf->MyConnection1), MyQueryInvno(mf->MyConnection1), MyQueryRFSN(mf->MyConnection1),
      TRMyQuery7(mf->MyConnection1)
{
    setObjectName(QStringLiteral("DM"));
}
