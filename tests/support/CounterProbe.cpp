/*
 * Tries every given counter from a second connection whenever the running code names a step, and
 * notes each attempt that the database refuses.
 */
#include "support/CounterProbe.h"

#include "support/TestDb.h"

namespace vtest {

const QStringList& everyCounter()
{
    static const QStringList counters{QStringLiteral("numbercounter"), QStringLiteral("genusn"),
                                      QStringLiteral("invnoseq"), QStringLiteral("trsn")};
    return counters;
}

CounterProbe::CounterProbe(const QString& database, const QStringList& counters)
    : other_(std::make_unique<vdb::Connection>()), counters_(counters)
{
    configure(*other_, database);
    // The lambda uses this object's connection and lists; hook_ is declared after them, so it is
    // destroyed before them.
    hook_ = std::make_unique<core::ScopedFaultHook>([this](const QString& step) {
        steps_ << step;
        for (const QString& counter : counters_) {
            vdb::Query q(*other_);
            q.setSql(QStringLiteral("SELECT 1 FROM %1 FOR UPDATE NOWAIT").arg(counter));
            try {
                q.open();
            } catch (const vdb::DbError&) {
                held_ << step + QStringLiteral(": ") + counter;
            }
        }
    });
}

CounterProbe::~CounterProbe() = default;

} // namespace vtest
