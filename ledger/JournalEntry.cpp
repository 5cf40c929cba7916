/*
 * Stores journal entries: lines are collected in a workstation's scratch table, then moved in one
 * transaction to `details`, with matching rows in the vendor and customer ledgers. An existing
 * entry takes the way back through loadEntry, is changed in scratch, and replaces its old rows in
 * saveModifiedEntry. Amounts are computed as whole minor units and rates as millionths, never as
 * floating point. An entry is identified by number, month and year together, and its ledger rows
 * are found again by the text reference() makes of these three.
 */
#include "ledger/JournalEntry.h"

#include "shell/Numbers.h"

#include <QList>
#include <QVariant>

#include <stdexcept>

namespace journal {

namespace {

// Written to both ledgers, and part of the condition by which deleteLedgerRows finds customer
// rows, so writer and deleter must keep using the same value.
constexpr int kManualEntryCode = 19;  // srvcode of a manual entry's ledger rows
const QString kStatusGL = QStringLiteral("GL");

// Gives 1 for zero or a negative n. The result must fit a qint64, so n may be 18 at most.
qint64 pow10(int n)
{
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// Reads a plain decimal into units of 10^-places, working on digits so that no binary fraction
// creeps in. With two places "12.345" gives 1235, "-0.005" gives -1 and ".5" gives 50. Grouping
// commas, digits other than 0 to 9, inner spaces, an empty text and a lone "." give nullopt.
std::optional<qint64> parseDecimal(const QString& text, int places, int maxWholeDigits)
{
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        negative = t[i] == u'-';
        ++i;
    }
    qint64 whole = 0;
    int wholeDigits = 0;
    while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') {
        // Keeps the result inside a qint64 and must be checked before the multiplication. Leading
        // zeros count as digits too.
        if (++wholeDigits > maxWholeDigits)
            return std::nullopt;
        whole = whole * 10 + (t[i].unicode() - u'0');
        ++i;
    }
    QString frac;
    if (i < t.size() && t[i] == u'.') {
        ++i;
        while (i < t.size() && t[i] >= u'0' && t[i] <= u'9')
            frac += t[i++];
    }
    // Anything left over after the number makes the whole text invalid, and at least one digit is
    // needed on either side of the point.
    if (i != t.size() || (wholeDigits == 0 && frac.isEmpty()))
        return std::nullopt;
    qint64 minor = whole * pow10(places);
    // Missing decimals count as zeros: "1.5" at three places is 1000 + 500 = 1500.
    for (int k = 0; k < places; ++k)
        minor += (k < frac.size() ? frac[k].unicode() - u'0' : 0) * pow10(places - 1 - k);
    // The first dropped digit alone decides the rounding. The sign is applied afterwards, so
    // halves move away from zero on both sides.
    if (frac.size() > places && frac[places] >= u'5')
        ++minor;
    return negative ? -minor : minor;
}

QString formatDecimal(qint64 value, int places, bool grouped)
{
    const bool negative = value < 0;
    // The magnitude is taken in unsigned arithmetic, because negating the smallest qint64 as a
    // signed number would overflow.
    const quint64 a = negative ? quint64(0) - quint64(value) : quint64(value);
    const quint64 scale = quint64(pow10(places));
    QString whole = QString::number(a / scale);
    if (grouped) {
        // Goes from right to left so that an inserted comma does not shift the positions still to
        // come: "1234567" becomes "1234,567", then "1,234,567".
        for (int k = int(whole.size()) - 3; k > 0; k -= 3)
            whole.insert(k, QLatin1Char(','));
    }
    // The sign is added by hand, since the whole part may be 0: -5 at three places must read
    // "-0.005".
    QString out = negative ? QStringLiteral("-") + whole : whole;
    if (places > 0)
        out += QLatin1Char('.') + QStringLiteral("%1").arg(a % scale, places, 10, QLatin1Char('0'));
    return out;
}

// Table names are written into the SQL text.
const QString& safe(const QString& table)
{
    // Returns its argument so that it can stand directly inside the expression that builds the
    // SQL. The result is a reference to the caller's string, which must stay alive as long as it
    // is used.
    if (!vdb::isSafeName(table))
        throw std::invalid_argument("unsafe scratch table name: \"" + table.toStdString() + '"');
    return table;
}

void bindKey(vdb::Query& q, const EntryKey& key)
{
    // Every statement passed here must name its key parameters :n, :m and :y.
    q.bind(QStringLiteral("n"), key.entityNo);
    q.bind(QStringLiteral("m"), key.mon);
    q.bind(QStringLiteral("y"), key.yr);
}

Totals readTotals(vdb::Connection& company, const QString& table, int places)
{
    vdb::Query q(company);
    // SUM over no rows is NULL, which COALESCE turns into 0. An aggregate without grouping always
    // yields one row, so the fields are read without asking for eof.
    q.setSql(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(madeen), 0), COALESCE(SUM(daeen), 0) FROM ") + safe(table));
    q.open();
    Totals t;
    t.lines = q.field(0).asInteger();
    t.debit = q.field(1).asMinor(places);
    t.credit = q.field(2).asMinor(places);
    return t;
}

Refusal check(const Totals& t, bool modification)
{
    // The order decides which refusal the user gets when several apply. The line count needs its
    // own test because the sums of an empty table are both 0 and show no difference. An entry
    // whose lines are all zero passes as a new entry but is refused as a modification.
    if (!t.balanced())
        return Refusal::Unbalanced;
    if (t.lines == 0)
        return Refusal::Empty;
    if (modification && t.debit == 0)
        return Refusal::NoDebit;
    return Refusal::None;
}

// One customer-ledger row and one vendor-ledger row per line on a
// customer's or a vendor's account, vendors first.
void writeLedgerRows(vdb::Connection& company, const QString& table, const EntryKey& key, const Posting& p)
{
    // The values are kept as the texts read, so they reach the ledgers unrounded. The two
    // minor-unit fields serve just to work out the signed amount of a customer row.
    struct Line {
        QString accno, madeen, daeen, moredesc, docno, xcurr, xrate, amount;
        qint64 amountMinor, daeenMinor;
    };
    // Read into memory first because two loops walk the lines, one for vendors and one for
    // customers. The inner block ends the reading query before the lookups and inserts start.
    QList<Line> lines;
    {
        vdb::Query q(company);
        q.setSql(QStringLiteral("SELECT AccNo, madeen, daeen, moredesc, docno, xcurr, xrate, amount FROM ") +
                 safe(table) + QStringLiteral(" ORDER BY sn"));
        q.open();
        for (; !q.eof(); q.next()) {
            Line l;
            l.accno = q.field(0).asString().trimmed();
            l.madeen = q.field(1).asString();
            l.daeen = q.field(2).asString();
            l.moredesc = q.field(3).asString();
            l.docno = q.field(4).asString();
            l.xcurr = q.field(5).asString();
            // A line without a rate or an amount is written to the ledgers with 0 instead of NULL.
            l.xrate = q.field(6).isNull() ? QStringLiteral("0") : q.field(6).asString();
            l.amount = q.field(7).isNull() ? QStringLiteral("0") : q.field(7).asString();
            l.amountMinor = q.field(7).asMinor(3);
            l.daeenMinor = q.field(2).asMinor(3);
            lines << l;
        }
    }
    const QString ref = reference(key);

    vdb::Query find(company);
    vdb::Query ins(company);
    find.setSql(QStringLiteral("SELECT GLaccno FROM vendors WHERE GLaccno = :a LIMIT 1"));
    ins.setSql(QStringLiteral(
        "INSERT INTO vendorstatment (vendorid, Agentid, srvstype, XDate, Docno, invoiceno, status, Debit, Credit, "
        "Balance, Description, xcurr, xrate, amount, tr, officeid, compromise) "
        "VALUES (:vendorid, 0, :code, :xdate, :ref, 0, :status, :debit, :credit, 0, :descr, :xcurr, :xrate, "
        ":amount, 0, :office, '0')"));
    // The two loops are independent: a line whose account is found among both vendors and agencies
    // gets a row in both ledgers, and a line found in neither gets none.
    for (const Line& l : lines) {
        if (l.accno.isEmpty())
            continue;
        find.bind(QStringLiteral("a"), l.accno);
        find.open();
        const bool vendor = !find.eof();
        // Closed on each pass, since the same query is bound and opened again for the next line.
        find.close();
        if (!vendor)
            continue;
        ins.bind(QStringLiteral("vendorid"), l.accno.toLongLong());
        ins.bind(QStringLiteral("code"), kManualEntryCode);
        ins.bind(QStringLiteral("xdate"), p.date);
        ins.bind(QStringLiteral("ref"), ref);
        ins.bind(QStringLiteral("status"), kStatusGL);
        ins.bind(QStringLiteral("debit"), l.madeen);
        ins.bind(QStringLiteral("credit"), l.daeen);
        // The vendor row carries the entry's explanation; the line's own text is not stored here.
        // The customer row further down keeps both, the line's text in paxname.
        ins.bind(QStringLiteral("descr"), p.explanation);
        ins.bind(QStringLiteral("xcurr"), l.xcurr);
        ins.bind(QStringLiteral("xrate"), l.xrate);
        ins.bind(QStringLiteral("amount"), l.amount);
        ins.bind(QStringLiteral("office"), p.officeId);
        ins.exec();
    }

    find.setSql(QStringLiteral("SELECT agencyid FROM agencies WHERE GenAccNo = :a LIMIT 1"));
    // The vendor statement's parameters are dropped because the customer statement does not have
    // all of them, :vendorid for one.
    ins.clearParams();
    ins.setSql(QStringLiteral(
        "INSERT INTO agentmove (agentid, GenAccno, XDate, Docno, Orderno, PrcComm, MonyComm, Debit, Credit, "
        "Balance, Remarks, OpID, GenCompID, GenOfficeID, Status, paxage, exchangetkt, fare, grandtot, paxname, "
        "routex, airlineid, exchangeamount, srvcode, tr, xcurr, amount, xrate) "
        "VALUES (:agentid, :acc, :xdate, :ref, :orderno, 0, 0, :debit, :credit, 0, :remarks, :opid, :comp, "
        ":office, :status, '', '', 0, 0, :paxname, '', '0', 0, :code, 0, :xcurr, :amount, :xrate)"));
    for (const Line& l : lines) {
        if (l.accno.isEmpty())
            continue;
        find.bind(QStringLiteral("a"), l.accno);
        find.open();
        const bool customer = !find.eof();
        // The id has to be taken before close(). Unlike the vendor row, which uses the account
        // number as its id, the customer row stores the agency's id and the account number side by
        // side.
        const QString agencyId = customer ? find.field(0).asString().trimmed() : QString();
        find.close();
        if (!customer)
            continue;
        // A credit in a foreign currency lowers what the customer owes in
        // that currency.
        const bool foreign = l.xcurr.trimmed().compare(p.localCurrency.trimmed(), Qt::CaseInsensitive) != 0;
        // Only a foreign credit turns negative: a credit of 100.000 is 100000 minor units and is
        // stored as "-100.000". A foreign debit and any line in the local currency keep the sign
        // they have. The currency test ignores case and outer spaces.
        const qint64 amount = foreign && l.daeenMinor != 0 ? -l.amountMinor : l.amountMinor;
        ins.bind(QStringLiteral("agentid"), agencyId.toLongLong());
        ins.bind(QStringLiteral("acc"), l.accno);
        ins.bind(QStringLiteral("xdate"), p.date);
        ins.bind(QStringLiteral("ref"), ref);
        ins.bind(QStringLiteral("orderno"), l.docno);
        ins.bind(QStringLiteral("debit"), l.madeen);
        ins.bind(QStringLiteral("credit"), l.daeen);
        ins.bind(QStringLiteral("remarks"), p.explanation);
        ins.bind(QStringLiteral("opid"), p.operatorId);
        ins.bind(QStringLiteral("comp"), p.compId);
        ins.bind(QStringLiteral("office"), p.officeId);
        ins.bind(QStringLiteral("status"), kStatusGL);
        ins.bind(QStringLiteral("paxname"), l.moredesc);
        ins.bind(QStringLiteral("code"), kManualEntryCode);
        ins.bind(QStringLiteral("xcurr"), l.xcurr);
        ins.bind(QStringLiteral("amount"), formatDecimal(amount, 3, false));
        ins.bind(QStringLiteral("xrate"), l.xrate);
        ins.exec();
    }
}

// Finds the rows by their reference text, so the key must be the one they were written under. When
// an entry moves to another month, that is the old key.
void deleteLedgerRows(vdb::Connection& company, const EntryKey& key)
{
    const QString ref = reference(key);
    vdb::Query q(company);
    q.setSql(QStringLiteral("DELETE FROM vendorstatment WHERE Docno = :ref AND status = :status"));
    q.bind(QStringLiteral("ref"), ref).bind(QStringLiteral("status"), kStatusGL);
    q.exec();
    q.setSql(QStringLiteral("DELETE FROM agentmove WHERE Docno = :ref AND Status = :status AND srvcode = :code"));
    // The ref and status bound for the first statement serve the second as well; just the code is
    // new.
    q.bind(QStringLiteral("code"), kManualEntryCode);
    q.exec();
}

void emptyTable(vdb::Connection& company, const QString& table)
{
    // DELETE, not TRUNCATE: TRUNCATE is DDL and would end the transaction.
    company.execute(QStringLiteral("DELETE FROM ") + safe(table));
}

void checkPosting(const Posting& p)
{
    // Callers check this before opening their transaction. The date supplies the month and year of
    // the key, so an invalid one could not give a usable key.
    if (!p.date.isValid())
        throw std::invalid_argument("a journal entry needs a date");
}

} // namespace

// ---------------------------------------------------------------- money

int placesOf(const QString& format)
{
    // Takes the number of decimals from a display format by counting the 0 and # signs right after
    // the point: "#,##0.00" gives 2, "0" gives 0 and "0.0000" is cut to 3. A blank format gives 3.
    const int dot = format.indexOf(QLatin1Char('.'));
    if (format.trimmed().isEmpty())
        return 3;
    if (dot < 0)
        return 0;
    int n = 0;
    for (int i = dot + 1; i < format.size() && (format[i] == u'0' || format[i] == u'#'); ++i)
        ++n;
    return qBound(0, n, 3);
}

// Fifteen whole digits with up to three decimals stay below 10^18, which fits a qint64.
std::optional<qint64> parseAmount(const QString& text, int places) { return parseDecimal(text, places, 15); }

QString formatAmount(qint64 minor, int places, bool grouped) { return formatDecimal(minor, places, grouped); }

// Rates are held in millionths: "3.75" becomes 3750000. Twelve whole digits and six decimals again
// stay below 10^18.
std::optional<qint64> parseRate(const QString& text) { return parseDecimal(text, 6, 12); }

QString formatRate(qint64 micros) { return formatDecimal(micros, 6, false); }

// The result has as many decimals as the amount: 100.000 at rate 3.75 is 100000 * 3750000 /
// 1000000 = 375000, that is 375.000. The product can exceed 64 bits, hence __int128; the final
// value must still fit a qint64.
qint64 localValue(qint64 amountMinor, qint64 rateMicros)
{
    const __int128 product = __int128(amountMinor) * rateMicros;
    const __int128 a = product < 0 ? -product : product;
    // Half is added to the magnitude and the sign put back later, so halves round away from zero:
    // 1 unit at rate 1.5 gives 2, and -1 gives -2.
    const __int128 rounded = (a + 500000) / 1000000;
    return qint64(product < 0 ? -rounded : rounded);
}

// ---------------------------------------------------------------- entries

QString monthOf(const QDate& date) { return date.toString(QStringLiteral("MM")); }
// Month and year are texts of fixed width, "03" and "2024", and are bound and compared in that
// form. A month written as "3" would not equal the key of the same entry.
QString yearOf(const QDate& date) { return date.toString(QStringLiteral("yyyy")); }

EntryKey EntryKey::of(qint64 entityNo, const QDate& date) { return {entityNo, monthOf(date), yearOf(date)}; }

QString reference(const EntryKey& key)
{
    // Entry 5 of March 2024 gives "5 / 03 / 2024". The text is stored in the ledgers as Docno and
    // compared whole on deletion, so another format would no longer match rows already stored.
    return QString::number(key.entityNo) + QStringLiteral(" / ") + key.mon + QStringLiteral(" / ") + key.yr;
}

// ---------------------------------------------------------------- scratch

Scratch scratchNames(const QString& suffix)
{
    // One table holds the lines of a new entry, the other those of an entry being modified, so the
    // two modes do not overwrite each other's lines.
    Scratch s{QStringLiteral("tempdetails") + suffix, QStringLiteral("tempmodidetails") + suffix};
    if (!vdb::isSafeName(s.lines) || !vdb::isSafeName(s.modify))
        throw std::invalid_argument("the workstation suffix must be letters and digits only: \"" +
                                    suffix.toStdString() + '"');
    return s;
}

void ensureScratchTables(vdb::Connection& company, const Scratch& scratch)
{
    // CREATE TABLE is DDL, which in MySQL commits the open transaction; the caller's unfinished
    // work would be made permanent.
    if (company.inTransaction())
        throw std::logic_error("scratch tables are made outside a transaction");
    const std::pair<QString, QString> tables[] = {{scratch.lines, QStringLiteral("tempdetails")},
                                                  {scratch.modify, QStringLiteral("tempmodidetails")}};
    for (const auto& [name, templ] : tables) {
        // A name equal to its template means the template itself is the scratch table, so there is
        // nothing to create.
        if (name.compare(templ, Qt::CaseInsensitive) == 0)
            continue;
        // LIKE copies the template's columns and indexes but no rows. IF NOT EXISTS leaves a table
        // from an earlier session alone, together with the lines in it.
        company.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` LIKE `%2`").arg(safe(name), templ));
    }
}

qint64 addLine(vdb::Connection& company, const QString& table, const LineInput& line, int places,
               const QString& glxcurr)
{
    // The side decides which column of each pair is filled; the other gets zero. A debit of 100 at
    // rate 3.75 is stored with madeen 375.000 and daeen 0.000 in local currency, xmadeen 100.000
    // and xdaeen 0.000 in the line's own, given three places.
    const bool debit = line.side == Side::Debit;
    const QString zero = formatDecimal(0, places, false);
    const QString local = formatDecimal(line.localMinor, places, false);
    const QString amount = formatDecimal(line.amountMinor, places, false);
    vdb::Query q(company);
    // Glxcurr is named only when a value is given, and the condition must be the same in the
    // column list, the value list and the binding below. Where the column is NULL,
    // saveModifiedEntry puts in the posting's local currency.
    q.add(QStringLiteral("INSERT INTO ") + safe(table) +
          QStringLiteral(" (EntityNo, Mon, Yr, xdate, AccNo, madeen, daeen, description, moredesc, docno, "
                         "costcenter, xcurr, xrate, amount, xmadeen, xdaeen") +
          (glxcurr.isEmpty() ? QString() : QStringLiteral(", Glxcurr")) + QLatin1Char(')'));
    q.add(QStringLiteral("VALUES (:no, :mon, :yr, :xdate, :acc, :madeen, :daeen, '', :moredesc, :docno, :cc, "
                         ":xcurr, :xrate, :amount, :xmadeen, :xdaeen") +
          (glxcurr.isEmpty() ? QString() : QStringLiteral(", :gl")) + QLatin1Char(')'));
    q.bind(QStringLiteral("no"), line.entityNo);
    q.bind(QStringLiteral("mon"), monthOf(line.date));
    q.bind(QStringLiteral("yr"), yearOf(line.date));
    q.bind(QStringLiteral("xdate"), line.date);
    q.bind(QStringLiteral("acc"), line.accno);
    q.bind(QStringLiteral("madeen"), debit ? local : zero);
    q.bind(QStringLiteral("daeen"), debit ? zero : local);
    q.bind(QStringLiteral("moredesc"), line.moredesc);
    q.bind(QStringLiteral("docno"), line.docno);
    q.bind(QStringLiteral("cc"), line.costcenter);
    q.bind(QStringLiteral("xcurr"), line.xcurr);
    q.bind(QStringLiteral("xrate"), formatRate(line.rateMicros));
    q.bind(QStringLiteral("amount"), amount);
    q.bind(QStringLiteral("xmadeen"), debit ? amount : zero);
    q.bind(QStringLiteral("xdaeen"), debit ? zero : amount);
    if (!glxcurr.isEmpty())
        q.bind(QStringLiteral("gl"), glxcurr);
    q.exec();
    // The new row's sn, the key by which removeLine takes the line out again.
    return qint64(q.lastInsertId());
}

void removeLine(vdb::Connection& company, const QString& table, qint64 sn)
{
    vdb::Query q(company);
    q.setSql(QStringLiteral("DELETE FROM ") + safe(table) + QStringLiteral(" WHERE sn = :x1"));
    q.bind(QStringLiteral("x1"), sn);
    q.exec();
}

void clearLines(vdb::Connection& company, const QString& table) { emptyTable(company, table); }

Totals totals(vdb::Connection& company, const QString& table, int places)
{
    return readTotals(company, table, places);
}

// ---------------------------------------------------------------- save

SaveResult saveNewEntry(vdb::Connection& company, const QString& scratch, const Posting& posting)
{
    // Both checks come before the transaction, so a bad date or table name fails without touching
    // the database.
    checkPosting(posting);
    const QString& t = safe(scratch);
    return vdb::runInTransaction(company, [&] {
        SaveResult r;
        // The sums are read inside the transaction from the stored lines, so what is checked is
        // the table's content and not the totals a form displays.
        const Totals sums = readTotals(company, t, posting.places);
        r.refusal = check(sums, false);
        // A refusal leaves before a number is drawn: it uses up no entry number, and the scratch
        // lines stay for correction.
        if (!r.saved())
            return r;
        const QString mon = monthOf(posting.date), yr = yearOf(posting.date);
        r.key = {drawNumber(company, NumberSequence::JournalEntry, NumberScope::month(mon, yr)), mon, yr};
        r.lines = sums.lines;

        vdb::Query q(company);
        // Number, date and explanation come from the posting and replace whatever the scratch
        // lines hold, so all lines of the entry agree. ORDER BY sn keeps them in the order they
        // were added.
        q.setSql(QStringLiteral(
                     "INSERT INTO details (EntityNo, Mon, Yr, xdate, AccNo, daeen, madeen, description, moredesc, "
                     "docno, costcenter, xcurr, xrate, amount, xmadeen, xdaeen, glxcurr) "
                     "SELECT :n, :m, :y, :xdate, AccNo, daeen, madeen, :descr, moredesc, docno, costcenter, xcurr, "
                     "xrate, amount, xmadeen, xdaeen, :gl FROM ") +
                 t + QStringLiteral(" ORDER BY sn"));
        bindKey(q, r.key);
        q.bind(QStringLiteral("xdate"), posting.date);
        q.bind(QStringLiteral("descr"), posting.explanation);
        q.bind(QStringLiteral("gl"), posting.localCurrency);
        q.exec();

        writeLedgerRows(company, t, r.key, posting);
        r.ledgerRows = true;
        // Lets the caller add writes of its own to the same transaction. It runs once key, line
        // count and ledger flag are set, and while the scratch lines can still be read.
        if (posting.alsoWrite)
            posting.alsoWrite(r);
        // Has to come last, because the copy to `details`, the ledger rows and alsoWrite may all
        // need the lines.
        emptyTable(company, t);
        return r;
    });
}

SaveResult saveModifiedEntry(vdb::Connection& company, const QString& scratch, const EntryKey& loaded,
                             const Posting& posting)
{
    checkPosting(posting);
    // Without a loaded key there would be no old rows to replace, so this counts as a caller's
    // error and not as a refusal.
    if (!loaded.valid())
        throw std::invalid_argument("no journal entry is loaded for modification");
    const QString& t = safe(scratch);
    return vdb::runInTransaction(company, [&] {
        SaveResult r;
        // Set before the check, so even a refused result tells which entry was meant.
        r.previous = loaded;
        const Totals sums = readTotals(company, t, posting.places);
        r.refusal = check(sums, true);
        if (!r.saved())
            return r;
        r.lines = sums.lines;

        // The old lines stay locked until the modification is committed, so
        // that a second workstation's modification of the same entry waits.
        bool manual = true;
        {
            vdb::Query q(company);
            q.setSql(QStringLiteral("SELECT srvcode FROM details WHERE EntityNo = :n AND Mon = :m AND Yr = :y "
                                    "ORDER BY sn FOR UPDATE"));
            bindKey(q, loaded);
            q.open();
            // One line with a srvcode is enough to make the entry not manual. Its ledger rows are
            // then neither deleted nor written again below; only `details` is replaced.
            for (; !q.eof(); q.next())
                if (!q.field(0).isNull())
                    manual = false;
        }

        const QString mon = monthOf(posting.date), yr = yearOf(posting.date);
        // An entry that stays in its month keeps its number; the counter
        // never gives a number back, so it cannot have been taken meanwhile.
        const qint64 no = (mon == loaded.mon && yr == loaded.yr)
                              ? loaded.entityNo
                              : drawNumber(company, NumberSequence::JournalEntry, NumberScope::month(mon, yr));
        // The old key and the new one differ once the month or year changes: deletions go by
        // `loaded`, insertions by r.key. Moving entry 7 from March to April frees the March rows
        // and stores the lines under a number drawn for April.
        r.key = {no, mon, yr};

        vdb::Query q(company);
        // Must come before the insert, which puts lines back under their former sn; with the old
        // rows still there, the keys would collide.
        q.setSql(QStringLiteral("DELETE FROM details WHERE EntityNo = :n AND Mon = :m AND Yr = :y"));
        bindKey(q, loaded);
        q.exec();
        // Must precede writeLedgerRows: an entry that keeps its number has the same reference
        // before and after, so a later deletion would take the new rows too.
        if (manual)
            deleteLedgerRows(company, loaded);

        // Lines loaded from `details` go back under their own row key with
        // every column the form does not show; lines added on the form take
        // a new key and the defaults.
        q.clearParams();
        // Unlike the insert for a new entry, this one carries srvcode and the columns from chqflg
        // to tag1x through from scratch. COALESCE keeps the Glxcurr a line was loaded with and
        // fills in the posting's currency only where there is none.
        q.setSql(QStringLiteral(
                     "INSERT INTO details (sn, EntityNo, Mon, Yr, xdate, AccNo, daeen, madeen, description, "
                     "moredesc, docno, costcenter, srvcode, xcurr, xrate, amount, xmadeen, xdaeen, glxcurr, "
                     "chqflg, seqsn, reconcil, tag1x) "
                     "SELECT detailsn, :n, :m, :y, :xdate, AccNo, daeen, madeen, :descr, moredesc, docno, "
                     "costcenter, srvcode, xcurr, xrate, amount, xmadeen, xdaeen, COALESCE(Glxcurr, :gl), "
                     "chqflg, seqsn, reconcil, tag1x FROM ") +
                 t + QStringLiteral(" ORDER BY sn"));
        bindKey(q, r.key);
        q.bind(QStringLiteral("xdate"), posting.date);
        q.bind(QStringLiteral("descr"), posting.explanation);
        q.bind(QStringLiteral("gl"), posting.localCurrency);
        q.exec();

        // Mirrors the deletion above: ledger rows are rebuilt only for an entry whose old ones
        // were removed, and r.ledgerRows tells the caller which case applied.
        if (manual) {
            writeLedgerRows(company, t, r.key, posting);
            r.ledgerRows = true;
        }
        if (posting.alsoWrite)
            posting.alsoWrite(r);
        emptyTable(company, t);
        return r;
    });
}

LoadedEntry loadEntry(vdb::Connection& company, const QString& scratch, const EntryKey& key)
{
    const QString& t = safe(scratch);
    return vdb::runInTransaction(company, [&] {
        // Scratch is emptied first, so it ends up holding the requested entry alone. Lines still
        // being edited there are lost.
        emptyTable(company, t);
        vdb::Query q(company);
        // The source row's sn is kept as detailsn, since the scratch table has its own sn.
        // saveModifiedEntry uses it to put each line back under its old key, so a column added to
        // one of the two lists belongs in the other as well.
        q.setSql(QStringLiteral(
                     "INSERT INTO ") +
                 t +
                 QStringLiteral(" (EntityNo, Mon, Yr, xdate, AccNo, daeen, madeen, description, moredesc, docno, "
                                "costcenter, xcurr, xrate, amount, xmadeen, xdaeen, Glxcurr, detailsn, srvcode, "
                                "chqflg, seqsn, reconcil, tag1x) "
                                "SELECT EntityNo, Mon, Yr, xdate, AccNo, daeen, madeen, description, moredesc, "
                                "docno, costcenter, xcurr, xrate, amount, xmadeen, xdaeen, glxcurr, sn, srvcode, "
                                "chqflg, seqsn, reconcil, tag1x "
                                "FROM details WHERE EntityNo = :n AND Mon = :m AND Yr = :y ORDER BY sn"));
        bindKey(q, key);
        LoadedEntry e;
        // The number of rows copied, and so 0 when no entry has this key. Explanation and date
        // then keep their initial values, as the query below finds no row.
        e.lines = int(q.exec());
        q.clearParams();
        // The first line speaks for the whole entry: both save methods write one description and
        // one date to all its lines.
        q.setSql(QStringLiteral("SELECT description, xdate FROM ") + t + QStringLiteral(" ORDER BY sn LIMIT 1"));
        q.open();
        if (!q.eof()) {
            e.explanation = q.field(0).asString();
            e.date = q.field(1).asDate();
        }
        return e;
    });
}

// Removes the lines and their ledger rows in one transaction, so neither can remain without the
// other. Returns the number of `details` lines removed, 0 when the key matches none; ledger rows
// are not counted.
int deleteEntry(vdb::Connection& company, const EntryKey& key)
{
    return vdb::runInTransaction(company, [&] {
        vdb::Query q(company);
        q.setSql(QStringLiteral("DELETE FROM details WHERE EntityNo = :n AND Mon = :m AND Yr = :y"));
        bindKey(q, key);
        const int lines = int(q.exec());
        deleteLedgerRows(company, key);
        return lines;
    });
}

// Manual means that no line carries a srvcode, the same test saveModifiedEntry makes on the locked
// rows. A key without any lines also gives true, so this does not tell whether the entry exists.
bool isManualEntry(vdb::Connection& company, const EntryKey& key)
{
    vdb::Query q(company);
    q.setSql(QStringLiteral(
        "SELECT COUNT(*) FROM details WHERE EntityNo = :n AND Mon = :m AND Yr = :y AND srvcode IS NOT NULL"));
    bindKey(q, key);
    q.open();
    return q.field(0).asInt64() == 0;
}

} // namespace journal
