// What the window-free code needs to know about who is working where: the
// company and operators connections, the operator with his rights, the
// workstation, the company settings, and the clock. The main window builds one at login
// and after a database switch; tests build one on a test database. Every
// audit row, number draw, row writer and posting takes it, so none of them
// reads a window.
#pragma once

#include "shell/core/CompanySettings.h"
#include "shell/core/Money.h"

#include <QDateTime>
#include <QString>

namespace vdb {
class Connection;
}

namespace core {

struct Context {
    // ---- the company database; the routines join its open transaction
    vdb::Connection* connection = nullptr;
    // The connection; std::logic_error when the context has none.
    vdb::Connection& company() const;

    // ---- the operator
    QString operatorId;    // "0001" (OperatorIDNo)
    QString userSign;      // "AH" (GenUserSign)
    int operatorLevel = 0;
    int officeId = 0;      // the operator's branch (GenOfficeID)
    // The operator number as the ledger rows keep it (an integer column);
    // 0 when the number is not a number.
    int operatorNo() const;

    // ---- the workstation
    QString pcName;          // GenPCName
    QString scratchSuffix;   // GenTempFileNo: suffix of the journal scratch tables
    QString tempProforma;    // GenTempProforma
    QString tempurProforma;  // GenTempurProforma

    // ---- the operators database (login, rights, geninfo, branches)
    vdb::Connection* operatorsConnection = nullptr;
    // The connection; std::logic_error when the context has none.
    vdb::Connection& operators() const;

    // ---- the operator's rights flags (set by the login)
    OperatorRights rights;

    // ---- company settings: the whole `geninfo` row with the chart defaults,
    // and the three that nearly every posting reads, kept under their own names.
    CompanySettings settings;
    int compId = 0;            // GenCompID
    QString localCurrency;     // GenxCurr
    int places = 3;            // decimals of amounts (money::placesOf(GenDecimalplaces))
    // Takes the settings and the three fields that follow from them.
    void setSettings(const CompanySettings& s);

    // ---- the clock (vclock, which the tests override)
    // The server's date and time: the workstation's UTC plus two hours.
    QDateTime serverNow() const;
    // The workstation's own local date and time.
    QDateTime workstationNow() const;

    // An amount at the company's places.
    money::Amount zero() const { return money::Amount::fromInt(0, places); }
};

} // namespace core
