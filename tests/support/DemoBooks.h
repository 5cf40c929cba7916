// What the tests acting on the demo company's books share: a save's answer
// read as text, a fresh company with the demo's operators and chart, and
// the clerk the demo's documents are saved as.
#pragma once

#include "platform/db/Db.h"
#include "shell/core/CompanySettings.h"
#include "shell/core/Context.h"
#include "shell/core/Outcome.h"
#include "support/TestDb.h"

#include <QString>

namespace vtest {

// What a save answered: empty when it saved (its questions answered Yes),
// its message otherwise ("refused" for a refusal without one).
template <class N>
QString answered(core::Outcome<N> r)
{
    for (int asked = 0; r.asking() && asked < 5; ++asked)
        r = r.answer(true);
    if (r.saved())
        return {};
    return r.message.isEmpty() ? QStringLiteral("refused") : r.message;
}

// A new company and operators database named after `tag`, holding the
// demo's operators and chart (sql/demo).
inline TempDatabase* demoBooks(const QString& tag)
{
    auto* db = new TempDatabase(TempDatabase::Both, tag);
    loadScript(db->name(), QStringLiteral("demo/operators.sql"));
    loadScript(db->name(), QStringLiteral("demo/company.sql"));
    return db;
}

// The counter clerk 0001 of the demo operators on the workstation the demo
// tool saves from ("DEMO", scratch suffix "99"), with the company's settings
// read from `c`: the demo's documents are saved as him.
inline core::Context demoClerk(vdb::Connection& c)
{
    core::Context x;
    x.connection = &c;
    x.operatorsConnection = &c;
    x.operatorId = QStringLiteral("0001");
    x.userSign = QStringLiteral("AS");
    x.operatorLevel = 2;
    x.officeId = 1;
    x.pcName = QStringLiteral("DEMO");
    x.scratchSuffix = QStringLiteral("99");
    x.tempProforma = QStringLiteral("temproforma99");
    x.tempurProforma = QStringLiteral("tempurchproforma99");
    x.setSettings(*core::readCompanySettings(c, c));
    return x;
}

} // namespace vtest
