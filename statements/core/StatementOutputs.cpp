/*
 * Prepares what a statement needs when it is printed, filed or mailed, and removes single lines
 * from the vendor ledger. The letter and name functions only compute text; they create no folder
 * or file. File names are put together from parts cleaned one by one, so the separators and the
 * extension are not touched by the cleaning. The registration summary is read in one query and
 * totalOf adds up its rows. A deletion is left to the ledger's own routine, which receives the
 * line as the statement showed it together with the texts for the audit row.
 */
#include "statements/core/StatementOutputs.h"

#include "ledger/core/Settlements.h"
#include "platform/db/Db.h"
#include "statements/core/Ledgers.h"

#include <QDir>

namespace statements {

QString coveringLetter(const QString& customerName, const core::CompanySettings& s, int blankLines)
{
    // The customers' mail programs have always received these breaks.
    const QString br = QStringLiteral("\n\r");
    QString t = QStringLiteral("السادة :") + customerName + QStringLiteral("\r\n");
    t += QStringLiteral("بعد التحية،،،") + br;
    t += QStringLiteral("نحيل اليكم كشف حسابكم طرفنا بالملف المرفق") + br;
    t += QStringLiteral("ملاحظة: في حال عدم ورود اي ملاحظات من طرفكم في خلال 10 أيام يعتبر اقرار بصحة الكشف المرفق") + br;
    t += QStringLiteral("تفضلوا بقبول فائق الاحترام والتقدير") + br;
    // Each of the four lines gets its break even when it is empty, so an unfilled one shows as a
    // blank line in addition to blankLines.
    for (const QString& line : {s.GenET1, s.GenET2, s.GenET3, s.GenET4})
        t += line + br;
    for (int i = 0; i < blankLines; ++i)
        t += br;
    t += QStringLiteral("This Message sent by Vantoro Back Office");
    return t;
}

QString noEmailMessage(const QString& customerName)
{
    return QStringLiteral("لايوجد بريد الكتروني صحيح للعميل ") + customerName;
}

// The name leads here, while statementFileName puts the number first. Nothing is replaced in
// either part, so the result is a label and not a file name.
QString reportPartyName(const QString& number, const QString& name) { return name + QLatin1Char('-') + number; }

QString safeFileNamePart(const QString& text)
{
    // Refused characters are replaced one for one and the ends are cleaned afterwards, because
    // dropping an invisible first character can bring a dot to the front. "../a:b. " first becomes
    // ".._a_b. " and then "_a_b".
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // The format category includes the invisible direction marks that Arabic text can carry;
        // left in, two names that look alike could differ.
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            continue;
        static const QString refused = QStringLiteral("/\\<>:\"|?*");
        out += refused.contains(c) ? QChar(QLatin1Char('_')) : c;
    }
    // No "." or ".." of its own, no dot or blank at either end (a name that
    // ends so is not kept as typed on every file system).
    while (!out.isEmpty() && (out.front() == QLatin1Char('.') || out.front().isSpace()))
        out.remove(0, 1);
    while (!out.isEmpty() && (out.back() == QLatin1Char('.') || out.back().isSpace()))
        out.chop(1);
    return out.isEmpty() ? QStringLiteral("_") : out;
}

QString statementDayFolder(const QString& desktop, const QDate& day)
{
    // With the year first, the folders sort by day when listed by name.
    return QDir(desktop).filePath(QStringLiteral("VantoroPDF/") + day.toString(QStringLiteral("yyyyMMdd")));
}

QString statementFileName(const QString& number, const QString& name, const QTime& time)
{
    // The time goes to the minute, 9:05 as 0905, so a file for the same customer made again within
    // that minute has the same name.
    return safeFileNamePart(number) + QLatin1Char('-') + time.toString(QStringLiteral("HHmm")) + QLatin1Char('-')
           + safeFileNamePart(name) + QStringLiteral(".pdf");
}

const Descriptor& customerPdfLedger()
{
    // Built on the first call and shared from then on. x is a copy, so replacing its All view
    // leaves customerLedger's own descriptor as it is; the other views are unchanged.
    static const Descriptor d = [] {
        Descriptor x = customerLedger();
        // <=> is MySQL's null-safe comparison: a row with a null srvcode is kept, where a plain <>
        // would give null and drop it.
        x.views[static_cast<int>(View::All)] = QStringLiteral("not (a.srvcode <=> 9) and not (a.srvcode <=> 8)");
        return x;
    }();
    return d;
}

QList<RegistrationSum> summaryByRegistration(const core::Context& ctx, const QString& customer,
                                             const QString& currency, const QDate& from, const QDate& to)
{
    vdb::Query q(ctx.company());
    // Casting to a number and back drops leading zeros, so 00123 is shown as 123. Through the left
    // join, lines without a matching foreigntrans row stay in the sum under a null refno.
    q.add(QStringLiteral("select cast(cast(c.refno as signed) as char) as refno, sum(a.amount) as amount"));
    q.add(QStringLiteral("from agentmove a left join foreigntrans c on a.usn = c.sn"));
    q.add(QStringLiteral("where a.AgentID = :x1 and a.xcurr = :x2 and a.xdate >= :d1 and a.xdate <= :d2"));
    q.add(QStringLiteral("  and a.srvcode <> 4 and a.srvcode <> 5"));
    q.add(QStringLiteral("group by c.refno"));
    // A plain union would merge two rows with equal number and amount, and the total would come
    // out short.
    q.add(QStringLiteral("union all"));
    // The grouping is by seqsn, so min picks one document number for the group: amounts of 300 and
    // -100 under one serial give one row of 200.
    q.add(QStringLiteral("select min(a.docno) as refno, sum(a.amount) as amount from agentmove a"));
    q.add(QStringLiteral("where a.AgentID = :x1 and a.xcurr = :x2 and a.xdate >= :d1 and a.xdate <= :d2"));
    q.add(QStringLiteral("  and (a.srvcode = 4 or a.srvcode = 5)"));
    q.add(QStringLiteral("group by a.seqsn"));
    // Each name stands in both halves of the union and is bound once, which keeps customer,
    // currency and period the same in both.
    q.bind(QStringLiteral("x1"), customer.trimmed());
    q.bind(QStringLiteral("x2"), currency);
    q.bind(QStringLiteral("d1"), from);
    q.bind(QStringLiteral("d2"), to);
    q.open();
    QList<RegistrationSum> out;
    for (; !q.eof(); q.next())
        out.append({q.field(0).asString(), Amount::of(q.field(1), money::kMaxPlaces)});
    return out;
}

Amount totalOf(const QList<RegistrationSum>& rows)
{
    Amount sum;
    for (const RegistrationSum& r : rows)
        sum += r.amount;
    return sum;
}

bool splitVoucherDocno(const QString& docno, QString& account, qint64& number)
{
    const QString t = docno.trimmed();
    // Measured from the right because an account may contain dashes itself: "12-34-000009" gives
    // account 12-34 and number 9. Eight characters are the least: one for the account, the dash
    // and six for the number. The outputs may already be written when the result is false, so they
    // count only on true.
    if (t.size() < 8 || t.at(t.size() - 7) != QLatin1Char('-'))
        return false;
    bool ok = false;
    number = t.right(6).toLongLong(&ok);
    account = t.left(t.size() - 7);
    return ok && !account.isEmpty();
}

namespace {

// "300", "12.5": a number without the zeros its places add.
QString plainNumber(const Amount& a)
{
    QString t = a.toString();
    // Zeros are cut only behind a decimal point; otherwise 300 would shrink to 3. 12.500 becomes
    // 12.5, and 300.000 loses its zeros and then the point.
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    return t;
}

} // namespace

core::Outcome<int> deleteVendorLine(const core::Context& ctx, const VendorLineDelete& line)
{
    using Result = core::Outcome<int>;
    // A line without a serial is not an error: the result is done with 0 lines deleted, and the
    // ledger is not called.
    if (line.sn <= 0)
        return Result::done(0);
    // The level, the right and the settlement are the ledger's to check.
    const core::Outcome<> o =
        ledger::deleteLedgerLine(ctx, ledger::SettlementBook::Vendor, line.sn,
                                 ledger::ShownLine{line.vendorId, line.storedDocno, line.amount},
                                 QStringLiteral("حذف من حساب مزود"),
                                 line.vendorCode, line.docno, plainNumber(line.debit + line.credit));
    return o.saved() ? Result::done(1) : Result::refusedAs(o);
}

} // namespace statements
