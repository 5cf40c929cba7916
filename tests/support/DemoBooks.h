// What the tests acting on the demo company's books share: a save's answer
// read as text, and a fresh company with the demo's operators and chart.
#pragma once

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

} // namespace vtest
