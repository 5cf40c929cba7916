/*
 * Finds records of one table that lack their partner in another, formats each as a text line and
 * writes the lines to a log file. A check is described once, in specOf, as SQL plus a formatter,
 * and run turns that description into a bound query and a list of lines. The caller then passes
 * the result to writeLog, and the path it returns to finishMessage. The SQL text, the parameters
 * run binds and the column positions the formatters read must be changed together, since nothing
 * but run time ties them.
 */
#include "ledger/core/ConsistencyChecks.h"

#include "platform/db/Db.h"
#include "platform/files/OwnerOnly.h"
#include "shell/core/Lookups.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <stdexcept>

namespace dcheck {

namespace {

// A voucher number as the ledgers' document numbers carry it: at least six
// digits with leading zeros, a longer number in full.
QString six(const QString& column)
{
    // LPAD alone would not do: it cuts a string longer than the width, so 1234567 would become
    // 123456 and match the wrong document. The length test lets such a number through whole, while
    // 42 becomes 000042 and a NULL number 000000.
    return QStringLiteral("IF(CHAR_LENGTH(COALESCE(%1, 0)) >= 6, COALESCE(%1, 0), LPAD(COALESCE(%1, 0), 6, '0'))")
        .arg(column);
}

// The same padding as six(), done on the fetched value, so that the number printed in the log
// reads as it does in the ledger's document number: 42 gives 000042, and 1234567 stays as it is.
QString sixDigits(const QString& number)
{
    return number.size() >= 6 ? number : QString(6 - number.size(), QLatin1Char('0')) + number;
}

QString dateText(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// The voucher's document number in the ledgers: cash account, "-", number.
QString voucherDocno(const QString& numberColumn)
{
    // Box 1101 and number 42 give 1101-000042. The source table must carry the alias a. A NULL box
    // makes the whole CONCAT NULL, which equals no Docno, so such a voucher is listed.
    return QStringLiteral("CONCAT(a.fracc, '-', %1)").arg(six(QStringLiteral("a.") + numberColumn));
}

struct Spec {
    QString sql;           // the source rows still missing their partner; columns c0.. as `line` reads them
    // Says which code of the request fills :prefix. With None the statement must not contain that
    // placeholder, because run leaves it unbound.
    enum Prefix { None, Client, Vendor } prefix = None;
    std::function<QString(const vdb::Query&)> line;
    // Whether the source rows are vouchers (receipt, paidout), their box in
    // a.fracc: an operator is listed only those of the boxes he may see.
    bool boxRows = false;
};

// Expects the columns in the order date, box, number, account. The captions differ between checks
// and bring their own spaces.
QString voucherLine(const vdb::Query& q, const char* numberCaption, const char* glCaption)
{
    return QStringLiteral("Date = ") + dateText(q.field(0).asDate()) + QStringLiteral(" Casa = ")
           + q.field(1).asString() + QLatin1String(numberCaption) + sixDigits(q.field(2).asString())
           + QLatin1String(glCaption) + q.field(3).asString();
}

// Expects five columns: date, document number, status, ledger account and service code, the last
// printed after toCaption.
QString serviceLine(const vdb::Query& q, const char* statusCaption, const char* glCaption, const char* toCaption)
{
    return QStringLiteral("Date ") + dateText(q.field(0).asDate()) + QStringLiteral(" Doc No= ")
           + q.field(1).asString() + QLatin1String(statusCaption) + q.field(2).asString()
           + QLatin1String(glCaption) + q.field(3).asString() + QLatin1String(toCaption) + q.field(4).asString();
}

// The journal statements select only three columns, so the account in column 1 fills both the
// accno and the GL place.
QString journalLine(const vdb::Query& q)
{
    return QStringLiteral("Date = ") + dateText(q.field(0).asDate()) + QStringLiteral(" accno = ")
           + q.field(1).asString() + QStringLiteral(" docno= ") + q.field(2).asString()
           + QStringLiteral("  GL is = ") + q.field(1).asString();
}

// Starts with AND, so it can only follow a WHERE condition. Both end days are included, and a row
// with a NULL date fails the comparison and is not listed.
const QString kInPeriod = QStringLiteral(" AND a.xdate >= :d1 AND a.xdate <= :d2");

Spec specOf(Check check)
{
    // The services' code is text; one that is not a whole number converts
    // to 0, finds no ledger row and is listed rather than stopping the scan.
    const QString serviceCode = QStringLiteral("CAST(a.srvscode AS SIGNED)");
    switch (check) {
    // The partner must agree on kind 4, account and document number together; a ledger row with
    // the right number on another account does not count. The arg() call applies to the last
    // literal alone, the one that holds %1.
    case Check::ReceiptsToCustomerLedger:
        return {QStringLiteral("SELECT a.xdate, a.fracc, a.receiptno, a.glaccno FROM receipt a "
                               "WHERE a.glaccno LIKE :prefix")
                    + kInPeriod
                    + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM agentmove b WHERE b.srvcode = 4 "
                                     "AND b.GenAccno = a.glaccno AND b.Docno = %1)")
                          .arg(voucherDocno(QStringLiteral("receiptno"))),
                Spec::Client, [](const vdb::Query& q) { return voucherLine(q, " receipt No= ", " Agent GL is = "); },
                true};
    // The null-safe <=> keeps services whose status is NULL: a plain <> 'VO' would yield NULL for
    // them and drop them from the scan. As the partner's code must equal the service's and also
    // differ from 4, a service with code 4 finds no partner and is listed.
    case Check::ServicesToCustomerLedger:
        return {QStringLiteral("SELECT a.xdate, a.docno, a.status, a.clientglaccno, a.srvscode FROM foreigntrans a "
                               "WHERE NOT (a.status <=> 'VO')")
                    + kInPeriod
                    + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM agentmove b WHERE b.srvcode <> 4 "
                                     "AND b.GenAccno = a.clientglaccno AND b.Docno = a.docno "
                                     "AND b.srvcode = %1)")
                          .arg(serviceCode),
                Spec::None,
                [](const vdb::Query& q) { return serviceLine(q, " status= ", " Agent GL is = ", " TO Agent "); }};
    case Check::ServicesToVendorLedger:
        return {QStringLiteral("SELECT a.xdate, a.docno, a.status, a.vendglaccno, a.srvscode FROM foreigntrans a "
                               "WHERE NOT (a.status <=> 'VO')")
                    + kInPeriod
                    + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM vendorstatment b WHERE b.srvstype <> 4 "
                                     "AND b.vendorid = a.vendglaccno AND b.Docno = a.docno "
                                     "AND b.srvstype = %1)")
                          .arg(serviceCode),
                Spec::None,
                [](const vdb::Query& q) { return serviceLine(q, " Status: ", " Vendor GL is = ", " TO Vendor "); }};
    // Payments to customers and to vendors come from the same table with kind 5; only the account
    // prefix decides which of the two ledgers a payment is looked up in.
    case Check::PaymentsToCustomerLedger:
        return {QStringLiteral("SELECT a.xdate, a.fracc, a.returnno, a.glaccno FROM paidout a "
                               "WHERE a.glaccno LIKE :prefix")
                    + kInPeriod
                    + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM agentmove b WHERE b.srvcode = 5 "
                                     "AND b.GenAccno = a.glaccno AND b.Docno = %1)")
                          .arg(voucherDocno(QStringLiteral("returnno"))),
                Spec::Client, [](const vdb::Query& q) { return voucherLine(q, " PaidoutNo= ", " Agent GL is = "); },
                true};
    case Check::PaymentsToVendorLedger:
        return {QStringLiteral("SELECT a.xdate, a.fracc, a.returnno, a.glaccno FROM paidout a "
                               "WHERE a.glaccno LIKE :prefix")
                    + kInPeriod
                    + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM vendorstatment b WHERE b.srvstype = 5 "
                                     "AND b.vendorid = a.glaccno AND b.Docno = %1)")
                          .arg(voucherDocno(QStringLiteral("returnno"))),
                Spec::Vendor, [](const vdb::Query& q) { return voucherLine(q, " PaidoutNo= ", " Vendor GL is = "); },
                true};
    // The serial alone links voucher and journal, so one line with the same seqsn, of whatever
    // kind or account, is enough to keep the receipt off the list.
    case Check::ReceiptsToJournal:
        return {QStringLiteral("SELECT a.xdate, a.fracc, a.receiptno, a.glaccno FROM receipt a "
                               "WHERE NOT EXISTS (SELECT 1 FROM details b WHERE b.seqsn = a.seqsn)"),
                Spec::None, [](const vdb::Query& q) { return voucherLine(q, " receiptNo= ", " Vendor GL is = "); },
                true};
    case Check::PaymentsToJournal:
        return {QStringLiteral("SELECT a.xdate, a.fracc, a.returnno, a.glaccno FROM paidout a "
                               "WHERE NOT EXISTS (SELECT 1 FROM details b WHERE b.seqsn = a.seqsn)"),
                Spec::None, [](const vdb::Query& q) { return voucherLine(q, " ReturnNo= ", " GL is = "); },
                true};
    // Works line by line: a missing receipt that left two journal lines of kind 4 is reported
    // twice.
    case Check::JournalToReceipts:
        return {QStringLiteral("SELECT a.xdate, a.AccNo, a.docno FROM details a WHERE a.srvcode = 4 "
                               "AND NOT EXISTS (SELECT 1 FROM receipt b WHERE b.seqsn = a.seqsn)"),
                Spec::None, journalLine};
    case Check::JournalToPayments:
        return {QStringLiteral("SELECT a.xdate, a.AccNo, a.docno FROM details a WHERE a.srvcode = 5 "
                               "AND NOT EXISTS (SELECT 1 FROM paidout b WHERE b.seqsn = a.seqsn)"),
                Spec::None, journalLine};
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new check is not handled.
    throw std::logic_error("unknown consistency check");
}

} // namespace

// Must agree with the statements that contain kInPeriod, since run binds d1 and d2 on this answer.
// A new dated check has to be added here too; the default would quietly call it undated.
bool isDated(Check check)
{
    switch (check) {
    case Check::ReceiptsToCustomerLedger:
    case Check::ServicesToCustomerLedger:
    case Check::ServicesToVendorLedger:
    case Check::PaymentsToCustomerLedger:
    case Check::PaymentsToVendorLedger:
        return true;
    default:
        return false;
    }
}

Found run(const core::Context& ctx, Check check, const Request& request)
{
    const Spec spec = specOf(check);
    vdb::Query q(ctx.company());
    q.setSql(spec.sql);
    // The box restriction has to go in before ORDER BY, which ends the statement.
    if (spec.boxRows)
        core::SeenCasasOnly(ctx, q, QStringLiteral("a.fracc"));
    // Works for all checks because each source table is aliased a.
    q.add(QStringLiteral("ORDER BY a.sn"));
    if (isDated(check)) {
        q.bind(QStringLiteral("d1"), request.from);
        q.bind(QStringLiteral("d2"), request.to);
    }
    if (spec.prefix != Spec::None)
        q.bind(QStringLiteral("prefix"),
               vdb::likeBeginning(spec.prefix == Spec::Client ? request.clientCode : request.vendorCode));
    q.open();
    Found found;
    for (; !q.eof(); q.next())
        found.lines.append(spec.line(q));
    return found;
}

QString stem(Check check)
{
    // Every check has a file of its own, so that running the payments to
    // vendors after the payments to customers (or the two journal checks
    // one after the other) keeps both results.
    switch (check) {
    // The stem also tells the customer and vendor checks apart for the reader, whose closing
    // messages share a suffix.
    case Check::ReceiptsToCustomerLedger: return QStringLiteral("receiptDC");
    case Check::ServicesToCustomerLedger: return QStringLiteral("ServiceDC");
    case Check::ServicesToVendorLedger: return QStringLiteral("ServiceVendorDC");
    case Check::PaymentsToCustomerLedger: return QStringLiteral("PaidoutDC");
    case Check::PaymentsToVendorLedger: return QStringLiteral("PaidoutVendorDC");
    case Check::ReceiptsToJournal: return QStringLiteral("receipt_details");
    case Check::PaymentsToJournal: return QStringLiteral("Paidout_details");
    case Check::JournalToReceipts: return QStringLiteral("details_receipt");
    case Check::JournalToPayments: return QStringLiteral("details_paidout");
    }
    return {};
}

QString suffix(Check check)
{
    switch (check) {
    case Check::ReceiptsToCustomerLedger: return QStringLiteral(" Missing receipt check log file");
    case Check::ServicesToCustomerLedger:
    case Check::ServicesToVendorLedger: return QStringLiteral(" Missing Service check log file");
    case Check::PaymentsToCustomerLedger:
    case Check::PaymentsToVendorLedger: return QStringLiteral(" Missing Paidout check log file");
    case Check::ReceiptsToJournal: return QStringLiteral(" Missing receipt_details check log file");
    case Check::PaymentsToJournal: return QStringLiteral(" Missing Paidout_details check log file");
    case Check::JournalToReceipts: return QStringLiteral(" Missing details_receipt check log file");
    case Check::JournalToPayments: return QStringLiteral(" Missing details_paidout check log file");
    }
    return {};
}

QString logPath(const QString& folder, Check check, const QDateTime& when)
{
    // The stamp stops at the minute: a receipts check on 5 March 2024 at 14:07 gives
    // receiptDC0503241407.txt, and a second run within that minute gets the same path and replaces
    // the first result.
    return QDir(folder).filePath(stem(check) + when.toString(QStringLiteral("ddMMyyHHmm")) + QStringLiteral(".txt"));
}

QString writeLog(const QString& folder, Check check, const Found& found, const QDateTime& when)
{
    // The log names the books' documents: the operator's own account alone
    // reads it, and the folder made for it.
    if (!QFileInfo(vfiles::ownerOnlyFolder(folder)).isDir())
        throw std::runtime_error(("cannot create the folder " + folder).toStdString());
    const QString path = logPath(folder, check, when);
    QString unwritable;
    // Comes before the lines are written, so that the file is already restricted to its owner when
    // the content goes in.
    if (!vfiles::ownerOnlyFile(path, &unwritable))
        throw std::runtime_error(unwritable.toStdString());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(("cannot write " + path + ": " + f.errorString()).toStdString());
    // The file is opened without the Text flag, so these line ends reach the disk unchanged; with
    // it, Windows would turn each into CR CR LF. When nothing was found the log is still written,
    // empty.
    QByteArray text;
    for (const QString& line : found.lines)
        text += line.toUtf8() + "\r\n";
    // Flushing here brings out an error, such as a full disk, that would otherwise surface only
    // when the destructor closes the file, where nobody could report it.
    if (f.write(text) != text.size() || !f.flush())
        throw std::runtime_error(("cannot write " + path + ": " + f.errorString()).toStdString());
    // The folder may be relative; the operator is shown the full place.
    return QFileInfo(path).absoluteFilePath();
}

QString finishMessage(Check check, const Found& found, const QString& path)
{
    // The suffix begins with its own space, so three receipts read "Found 3 Missing receipt check
    // log file".
    return QStringLiteral("Finish!!! \n\rFound ") + QString::number(found.count()) + suffix(check)
           + QStringLiteral("\n\r") + path;
}

} // namespace dcheck
