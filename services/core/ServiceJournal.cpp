#include "services/core/ServiceJournal.h"

#include "platform/db/Db.h"

namespace services {

namespace {

using money::Amount;

struct ServiceFacts {
    qint64 seqsn = 0;
    QVariant srvcode;
    QString docno, journalDocno, status, customerAccount, vendorAccount;
    QDate date;
    Amount due;
    bool posts = false;  // a sale or exchange in the local currency with something due
};

std::optional<ServiceFacts> serviceFacts(const core::Context& ctx, qint64 sn)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT seqsn, srvscode, docno, carrier, status, clientglaccno, vendglaccno, xdate, "
                            "clientdue, salecurr, isair FROM foreigntrans WHERE sn = :k"));
    q.bind(QStringLiteral("k"), sn);
    q.open();
    if (q.eof())
        return std::nullopt;
    ServiceFacts f;
    f.seqsn = q.field(0).asInt64();
    f.srvcode = q.field(1).asString().trimmed().toInt();
    f.docno = q.field(2).asString().trimmed();
    const QString carrier = q.field(3).asString().trimmed();
    // The document number the service's lines carry (rows::journalDocno).
    f.journalDocno = carrier.isEmpty() || carrier == QLatin1String("0") ? f.docno : carrier + QLatin1Char('-') + f.docno;
    f.status = q.field(4).asString().trimmed();
    f.customerAccount = q.field(5).asString().trimmed();
    f.vendorAccount = q.field(6).asString().trimmed();
    f.date = q.field(7).asDate();
    f.due = Amount::of(q.field(8));
    const QString sale = q.field(9).asString().trimmed();
    // A service imported from a sales report (isair 2) is registered without
    // journal lines: none are missing when it has none.
    const bool imported = q.field(10).asInteger() == 2;
    f.posts = !imported && f.status.compare(QLatin1String("RF"), Qt::CaseInsensitive) != 0 && !f.due.isZero() &&
              (sale.isEmpty() || sale.compare(ctx.localCurrency.trimmed(), Qt::CaseInsensitive) == 0);
    return f;
}

ServiceJournal lost() { return {ServiceJournal::State::Lost, {}, {}}; }

ServiceJournal find(const core::Context& ctx, const ServiceFacts& f)
{
    vdb::Query q(ctx.company());
    if (f.seqsn > 0) {
        // Found by a plain read, then locked by its key: the caller holds
        // the service's row, under which alone its lines are written, and a
        // locking read along the serial's index held, at REPEATABLE READ,
        // the gap past them, where the next document's lines go.
        q.setSql(QStringLiteral("SELECT sn FROM details WHERE seqsn = :s ORDER BY sn LIMIT 1"));
        q.bind(QStringLiteral("s"), f.seqsn);
        q.open();
        if (!q.eof()) {
            const qint64 line = q.field(0).asInt64();
            q.close();
            q.setSql(QStringLiteral("SELECT EntityNo, Mon, Yr, srvcode, xdate FROM details WHERE sn = :k FOR UPDATE"));
            q.clearParams();
            q.bind(QStringLiteral("k"), line);
            q.open();
            if (!q.eof())
                return {ServiceJournal::State::Found,
                        {QString(), f.seqsn, q.field(3).asVariant(), q.field(4).asDate()},
                        {q.field(0).asInt64(), q.field(1).asString(), q.field(2).asString()}};
        }
        q.close();
        q.clearParams();
    }
    // Lines written before operation serials: their entry found by a plain
    // read, then its lines locked by the entry's key. A locked look over
    // every line without a serial would lock the lines of every manual
    // entry on its way, and wait on one another save holds (an entry being
    // deleted) while that save waits on a line this one passed. No save
    // writes such lines any more. The lock goes along the entry's index
    // alone, whatever the optimizer would choose: through the document's
    // number it would take that index's records of the lines before waiting
    // on them, records the delete holding the lines then waits for.
    q.setSql(QStringLiteral("SELECT DISTINCT EntityNo, Mon, Yr FROM details WHERE srvcode = :c AND docno = :d "
                            "AND (seqsn IS NULL OR seqsn = 0) LIMIT 2"));
    q.clearParams();
    q.bind(QStringLiteral("c"), f.srvcode).bind(QStringLiteral("d"), f.journalDocno);
    q.open();
    if (q.eof())
        return f.posts ? lost() : ServiceJournal{};
    const ledger::EntryKey found{q.field(0).asInt64(), q.field(1).asString(), q.field(2).asString()};
    q.next();
    if (!q.eof())
        return lost();
    q.close();
    q.setSql(QStringLiteral("SELECT EntityNo, Mon, Yr, seqsn IS NULL, MIN(xdate) FROM details "
                            "FORCE INDEX (ix_details_entry) WHERE Mon = :m "
                            "AND Yr = :y AND EntityNo = :n AND srvcode = :c AND docno = :d "
                            "AND (seqsn IS NULL OR seqsn = 0) GROUP BY EntityNo, Mon, Yr, seqsn IS NULL FOR UPDATE"));
    q.clearParams();
    q.bind(QStringLiteral("m"), found.mon).bind(QStringLiteral("y"), found.yr).bind(QStringLiteral("n"), found.entityNo);
    q.bind(QStringLiteral("c"), f.srvcode).bind(QStringLiteral("d"), f.journalDocno);
    q.open();
    if (q.eof())
        return f.posts ? lost() : ServiceJournal{};
    const ledger::EntryKey entry{q.field(0).asInt64(), q.field(1).asString(), q.field(2).asString()};
    const bool nullSerial = q.field(3).asBoolean();
    const QDate date = q.field(4).asDate();
    q.next();
    if (!q.eof() || !entry.valid())
        return lost();
    q.close();
    if (f.seqsn > 0) {
        const ledger::DocumentKey key{f.journalDocno, f.seqsn, f.srvcode, date};
        ledger::giveSerialToOlderLines(ctx, key, entry);
        return {ServiceJournal::State::Found, {QString(), f.seqsn, f.srvcode, date}, entry};
    }
    const QVariant none = nullSerial ? QVariant() : QVariant(qint64(0));
    return {ServiceJournal::State::Found, {f.journalDocno, none, f.srvcode, date}, entry};
}

void put(ledger::JournalLine& l, ledger::Side side, const Amount& local)
{
    const ledger::JournalLine p = ledger::JournalLine::posted(side, local, local);
    l.debit = p.debit;
    l.credit = p.credit;
    l.amount = p.amount;
    l.xdebit = p.xdebit;
    l.xcredit = p.xcredit;
}

} // namespace

ServiceJournal findServiceJournal(const core::Context& ctx, qint64 sn)
{
    const std::optional<ServiceFacts> f = serviceFacts(ctx, sn);
    return f ? find(ctx, *f) : ServiceJournal{};
}

QString lostJournalMessage(const QString& docno)
{
    return QStringLiteral("لا يمكن العثور على قيود اليومية للخدمة ") + docno.trimmed() +
           QStringLiteral("، ولم يتم تنفيذ العملية");
}

std::optional<core::Outcome<>> repostRefundJournal(const core::Context& ctx, qint64 sn, const QString& formerAccount)
{
    const std::optional<ServiceFacts> f = serviceFacts(ctx, sn);
    if (!f)
        return std::nullopt;
    const ServiceJournal j = find(ctx, *f);
    if (j.lost())
        return core::Outcome<>::refuse(lostJournalMessage(f->docno), QString(), core::Severity::Error);
    if (!j.found())
        return std::nullopt;

    // What the customer is owed: the service's due less the commission a
    // move charged (stored negative on its ledger row).
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT extracomm FROM agentmove WHERE usn = :k ORDER BY sn LIMIT 1"));
    q.bind(QStringLiteral("k"), sn);
    q.open();
    const Amount moveCommission = q.eof() ? Amount() : Amount::of(q.field(0)).abs();
    q.close();
    const Amount owed = (f->due.abs() - moveCommission).rounded(ctx.places);

    QList<ledger::JournalLine> lines = ledger::documentLines(ctx, j.key, j.entry);
    int customer = -1;
    QList<int> vendor;
    const QString was = formerAccount.trimmed().isEmpty() ? f->customerAccount : formerAccount.trimmed();
    for (int k = 0; k < lines.size(); ++k) {
        const QString acc = lines[k].accno.trimmed();
        if (customer < 0 && acc == was)
            customer = k;
        else if (acc == f->vendorAccount)
            vendor << k;
    }
    if (customer < 0 || vendor.isEmpty())
        return std::nullopt;
    lines[customer].accno = f->customerAccount;
    put(lines[customer], ledger::Side::Credit, owed);

    // The margin is the vendor's line after the first; what the rest leaves
    // unbalanced goes there.
    std::optional<ledger::JournalLine> margin;
    if (vendor.size() > 1) {
        margin = lines[vendor.last()];
        lines.removeAt(vendor.last());
    } else {
        margin = lines[vendor.first()];
        margin->sn.reset();
        margin->reconcil = 0;
        margin->tag1x = 0;
    }
    Amount debits = ctx.zero(), credits = ctx.zero();
    for (const ledger::JournalLine& l : lines) {
        debits += l.debit;
        credits += l.credit;
    }
    if (debits != credits) {
        put(*margin, debits > credits ? ledger::Side::Credit : ledger::Side::Debit, (debits - credits).abs());
        lines << *margin;
    }

    ledger::Posting posting(ctx, j.key);
    for (const ledger::JournalLine& l : lines)
        posting.add(l);
    const core::Outcome<ledger::Written> written = posting.rewrite(j.entry, j.entry, ledger::Dropped::Zero, false);
    if (written.refused())
        return core::Outcome<>::refuse(written.message, QString(), core::Severity::Error);
    return std::nullopt;
}

} // namespace services
