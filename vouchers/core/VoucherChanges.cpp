/*
 * Supports changing, voiding and repairing saved vouchers and the customer, vendor, journal and
 * movement rows that belong to them. A stored voucher is read back with a stamp of its contents
 * and compared with what the caller loaded, then its former rows are voided, removed or rewritten
 * where they stand, and the differences go to the trace table. When a number, serial or entry is
 * not known until the database draws it, the helpers add pieces to a shared
 * ledger::DrawingStatement that refer to it by name. Reads that take a lock, and the writes
 * resting on them, belong in one transaction.
 */
#include "vouchers/core/VoucherChanges.h"

#include "ledger/core/InvoiceLedger.h"
#include "platform/db/Db.h"
#include "refdata/core/Lookups.h"
#include "shell/core/Audit.h"
#include "shell/core/FaultHook.h"
#include "shell/core/Money.h"
#include "shell/core/Numbers.h"
#include "vouchers/core/VoucherNumbers.h"

#include <stdexcept>
#include <utility>

namespace vouchers::changes {

// Blank text and "0" both mean that no settlement holds the row, so " 0 " gives false and "15"
// gives true. The comparison is on text: "00" would count as a settlement.
bool settledBy(const QString& compromise)
{
    const QString c = compromise.trimmed();
    return !c.isEmpty() && c != QLatin1String("0");
}

// Each pair is a placeholder name without its colon and the value bound to it. The names must
// match the placeholders in sql.
void exec(const core::Context& ctx, const QString& sql, const QList<std::pair<QString, QVariant>>& values)
{
    vdb::Query q(ctx.company());
    q.setSql(sql);
    for (const auto& [name, value] : values)
        q.bind(name, value);
    q.exec();
}

// The settlement is narrowed to one customer, which the vendor counterpart does not do. An agentId
// that is not a whole number converts to 0, so the release then looks for rows of customer 0.
void releaseCustomerSettlement(const core::Context& ctx, const QString& agentId, const QString& compromise)
{
    ledger::releaseCustomerRows(ctx,
                                ledger::RowSelection::ofSettlement(compromise).onlyOf(agentId.trimmed().toLongLong()));
}

void releaseVendorSettlement(const core::Context& ctx, const QString& compromise)
{
    ledger::releaseVendorRows(ctx, ledger::RowSelection::ofSettlement(compromise));
}

// Tells which ledger holds the document's row by looking in the customer ledger first and the
// vendor ledger second; a document with rows in both is reported as Customer. Nothing in either
// gives nullopt, which is different from PartyKind::Other: this search does not return Other.
std::optional<PartyKind> kindOfLedgerRows(const core::Context& ctx, int serviceCode, const QString& docno,
                                          qint64 seqsn, int officeId, const QString& accountCurrency, bool lock)
{
    // A positive serial identifies the rows by itself beside the document number. Without one the
    // account currency takes its place, so accountCurrency matters only for vouchers that have no
    // serial.
    const bool serial = seqsn > 0;
    // Under lock the rows are locked by their keys (found, locked, found
    // again): a locking read along the document's index held the entries of
    // another voucher of the same number there, against its own change
    // locking its rows by their keys.
    const auto found = [&](const QString& table, const QString& code, const QString& branch) {
        vdb::Query q(ctx.company());
        // The plain read needs one row to answer. Under lock the limit is left off, so the keys of
        // all the document's matching rows go to lockFoundKeys, not just the first.
        q.setSql(QStringLiteral("SELECT sn FROM %1 WHERE %2 = :c AND Docno = :d AND %3 = :b AND ")
                     .arg(table, code, branch) +
                 (serial ? QStringLiteral("seqsn = :s") : QStringLiteral("xcurr = :x")) +
                 (lock ? QString() : QStringLiteral(" ORDER BY sn LIMIT 1")));
        q.bind(QStringLiteral("c"), serviceCode).bind(QStringLiteral("d"), docno).bind(QStringLiteral("b"), officeId);
        if (serial)
            q.bind(QStringLiteral("s"), seqsn);
        else
            q.bind(QStringLiteral("x"), accountCurrency);
        if (lock)
            return !ledger::lockFoundKeys(ctx.company(), table, q.expandedSql()).isEmpty();
        q.open();
        return !q.eof();
    };
    // This call returns early, so under lock the vendor rows are not looked at once customer rows
    // have been found.
    if (found(QStringLiteral("agentmove"), QStringLiteral("srvcode"), QStringLiteral("GenOfficeID")))
        return PartyKind::Customer;
    if (found(QStringLiteral("vendorstatment"), QStringLiteral("srvstype"), QStringLiteral("officeid")))
        return PartyKind::Vendor;
    return std::nullopt;
}

// For a customer or a vendor the party comes from its own lookup. For any other kind the account
// itself is the party, with the account number standing as the party's number.
std::optional<lookups::Party> partyOfAccount(const core::Context& ctx, PartyKind kind, const QString& account)
{
    switch (kind) {
    case PartyKind::Customer:
        return lookups::customerOfAccount(ctx.company(), account.trimmed());
    case PartyKind::Vendor:
        return lookups::vendorOfAccount(ctx.company(), account.trimmed());
    case PartyKind::Other:
        break;
    }
    const QString name = lookups::accountName(ctx.company(), account.trimmed());
    // The test is for a null name, not an empty one: an account that exists with a blank name
    // still gives a party.
    if (name.isNull())
        return std::nullopt;
    return lookups::Party{account.trimmed(), name};
}

// The order of the lookups decides for an account that both a customer and a vendor own: it is
// taken as the customer's.
PartyKind kindOfAccountOwner(const core::Context& ctx, const QString& account)
{
    if (lookups::customerOfAccount(ctx.company(), account.trimmed()))
        return PartyKind::Customer;
    if (lookups::vendorOfAccount(ctx.company(), account.trimmed()))
        return PartyKind::Vendor;
    return PartyKind::Other;
}

// Gives the refusal text when the locked ledger rows belong to another kind of party than the one
// loaded, and nullopt when the change may go on. A document with no ledger row also gives nullopt,
// so a missing row has to be detected separately. The row locks last until the caller's
// transaction ends.
std::optional<QString> kindChangedSinceLoad(const core::Context& ctx, int serviceCode, const QString& docno,
                                            qint64 seqsn, int officeId, const QString& accountCurrency,
                                            PartyKind loaded)
{
    const std::optional<PartyKind> stored =
        kindOfLedgerRows(ctx, serviceCode, docno, seqsn, officeId, accountCurrency, true);
    if (!stored || *stored == loaded)
        return std::nullopt;
    return QString::fromUtf8("جهة هذا الايصال في كشف الحساب غير التي تم تحميله بها، يرجى اعادة تحميله");
}

core::Outcome<> voidDone(const QString& message)
{
    core::Outcome<> done = core::Outcome<>::done({}, message);
    done.severity = core::Severity::Confirmation;
    return done;
}

ledger::VoidMarks leftBehind(const QString& mark)
{
    // The customer's row left behind keeps no grand total: a balance or
    // statement that reads it would count the old voucher beside the new.
    return {std::nullopt, QStringLiteral("VO"), mark, mark, mark, ledger::LedgerMarks{mark, QStringLiteral("VO")},
            true};
}

// Voids the rows a voucher leaves behind, by the widest key it has. A serial or a known entry goes
// through voidDocument; a voucher with neither is voided by the key of its ledger row alone. The
// movement row is voided by its own key in each case.
void voidFormerRows(const core::Context& ctx, const FormerRows& f, const ledger::VoidMarks& marks,
                    const QString& movementRemark)
{
    const bool serial = f.key.seqsn.isValid() && f.key.seqsn.toLongLong() > 0;
    ledger::UnserialRows older;
    // A row without a serial cannot be found by one, so its key is handed over explicitly. With a
    // serial the list stays empty and the document key has to reach the ledger row.
    if (f.ledgerSn && !serial)
        (f.customer ? older.customer : older.vendor) << *f.ledgerSn;
    // With a serial but no entry an empty EntryKey is passed. Without a serial this branch is
    // reached only when the entry is known.
    if (serial || f.entry)
        ledger::voidDocument(ctx, f.key, f.entry.value_or(ledger::EntryKey{}), marks, older);
    else
        ledger::voidUnserialRows(ctx, older, marks);
    if (f.movementSn)
        ledger::voidMovements(ctx, {*f.movementSn}, {QStringLiteral("VO"), movementRemark, {}});
}

// Deletes the former ledger and movement rows where voidFormerRows would keep them as void. Run
// keepInPlace first: it empties the keys of rows that are to be rewritten, and a key still set
// here means that its row is deleted.
void removeFormerRows(const core::Context& ctx, const FormerRows& f, bool inPlace, const ledger::VoidMarks& marks)
{
    // A voucher rewritten in place has its serial and entry: the lines
    // zeroed here are those of a voucher saved before serials.
    if (!inPlace && f.entry)
        ledger::voidDocument(ctx, f.key, *f.entry, marks);
    if (f.ledgerSn) {
        const ledger::RowSelection row = ledger::RowSelection::ofRows({*f.ledgerSn});
        if (f.customer)
            ledger::removeCustomerRows(ctx, row);
        else
            ledger::removeVendorRows(ctx, row);
    }
    if (f.movementSn)
        ledger::removeMovements(ctx, {*f.movementSn});
}

// Moves the keys of reusable rows out of former and into the result, so that a row is either kept
// or cleared away, never both. The ledger row is kept when number, serial and party kind all
// stand; for example a customer voucher turned into a vendor one keeps neither row. A changed
// number keeps nothing and leaves former as it was.
KeptRows keepInPlace(FormerRows& former, bool sameNumber, bool serial, PartyKind was, PartyKind now)
{
    KeptRows kept;
    if (!sameNumber)
        return kept;
    if (serial && was == now && former.ledgerSn)
        kept.ledger = std::exchange(former.ledgerSn, std::nullopt);
    // The movement row does not need a serial to be kept, since it is rewritten by its own key.
    // Both the old and the new party must be customers, because the other kinds get no movement
    // row.
    if (was == PartyKind::Customer && now == PartyKind::Customer && former.movementSn)
        kept.movement = std::exchange(former.movementSn, std::nullopt);
    return kept;
}

// Rewrites the ledger row sn with the one party row held by the posting. The rows are taken out of
// the posting, so the caller must not expect to find them there afterwards.
void rewritePartyRow(const core::Context& ctx, ledger::Posting& posting, qint64 sn, bool partyChanged)
{
    const ledger::RowSelection row = ledger::RowSelection::ofRows({sn});
    const QList<ledger::CustomerRow> customers = posting.takeCustomerRows();
    const QList<ledger::VendorRow> vendors = posting.takeVendorRows();
    // One stored row can receive just one new row. None, two, or one of each kind is a programming
    // error and stops here, before anything is written.
    if (customers.size() + vendors.size() != 1)
        throw std::logic_error("a voucher posts one ledger row of its party");
    if (!customers.isEmpty())
        ledger::rewriteCustomerRows(ctx, row, customers.first(), {partyChanged, false, true});
    else
        ledger::rewriteVendorRows(ctx, row, vendors.first(), {partyChanged, false, false});
}

QString operatorNo(const core::Context& ctx) { return core::casaRightsUser(ctx); }

namespace {

// Compares two audited texts as numbers so that a change of format is not traced as a change of
// value: "1,250" and " 1250 " are the same. If either text does not parse, the cleaned texts are
// compared instead, which makes two blanks equal.
bool sameNumber(const QString& a, const QString& b, bool rate)
{
    const QString x = QString(a).remove(QLatin1Char(',')).trimmed(), y = QString(b).remove(QLatin1Char(',')).trimmed();
    if (rate) {
        const auto p = money::Rate::parse(x), q = money::Rate::parse(y);
        if (p && q)
            return *p == *q;
    } else {
        const auto p = money::Amount::parse(x, money::kMaxPlaces), q = money::Amount::parse(y, money::kMaxPlaces);
        if (p && q)
            return *p == *q;
    }
    return x == y;
}

// The audited values, in the order of their rows: the operation each
// changed one is audited under.
constexpr int kAuditedValues = 24;
// The index ties an operation to its value in the was and now lists: index 10 is the exchange
// rate, 11 the received amount, 12 its equivalent. Inserting or moving an entry means changing the
// callers' lists and the three index constants together.
const char* const kAuditOperations[kAuditedValues] = {
    "تعديل نوع الايصال",     "تعديل الفرع",          "تعديل الخزينة",         "تعديل عملة الخزينة ",
    "تعديل رقم الايصال ",    "تعديل رقم المستند ",    "تعديل تاريخ الايصال ",   "تعديل حساب الجهة ",
    "تعديل عملة الحساب ",    "تعديل اسم الشخص ",     "تعديل سعر الصرف ",      "تعديل المبلغ المستلم ",
    "تعديل المبلغ مايعادل",  "تعديل طريقة السداد ",  "تعديل اسم المصرف ",     "تعديل رقم الصك ",
    "تعديل رقم حساب الصك ", "تعديل تاريخ الاستحقاق ", "تعديل البيان ",        "تعديل رقم القيد ",
    "تعديل رمز الموظف ",     "تعديل رقم التسوية ",    "تعديل الوسم ",          "تعديل رقم الوسم ",
};

// The values compared as numbers: the rate, then the amount and its
// equivalent.
constexpr int kAuditedRate = 10, kAuditedAmount = 11, kAuditedEquivalent = 12;

} // namespace

// Builds one trace row for each value that differs and writes nothing itself. With no difference
// the returned insert is empty, and it must not be executed then.
vdb::Insert fieldAuditRows(const core::Context& ctx, const QVariant& docno, const QStringList& was,
                           const QStringList& now)
{
    vdb::Insert rows(QStringLiteral("traceop"));
    // The loop stops at the shorter list, so values missing from the end of either one are not
    // compared and leave no trace.
    for (int value = 0; value < kAuditedValues && value < was.size() && value < now.size(); ++value) {
        const bool numeric = value == kAuditedRate || value == kAuditedAmount || value == kAuditedEquivalent;
        if (numeric ? sameNumber(was[value], now[value], value == kAuditedRate) : was[value] == now[value])
            continue;
        const vdb::Insert row = core::traceRow(ctx, QString::fromUtf8(kAuditOperations[value]), docno, was[value],
                                               now[value], QStringLiteral("0"));
        // The insert starts with a table name and no columns, so the first row replaces it whole
        // and brings the columns; later rows are appended to that.
        if (rows.isEmpty())
            rows = row;
        else
            rows.append(row);
    }
    return rows;
}

// Writes the differences at once and returns how many there were, 0 when nothing changed.
// renumberedAudit does the same work for a voucher whose new number is still to be drawn.
int writeFieldAudit(const core::Context& ctx, const QString& docno, const QStringList& was, const QStringList& now)
{
    vdb::Insert rows = fieldAuditRows(ctx, docno, was, now);
    if (!rows.isEmpty())
        rows.exec(ctx.company());
    return rows.rows();
}

QString voidedAlready() { return QStringLiteral("تم الغاء هذا الايصال سابقاً"); }
QString voidedUnchangeable() { return QStringLiteral("لا يمكن تعديل ايصال ملغي"); }

QString customerMissing()
{
    return QStringLiteral("هذا الايصال غير موجود في كشف حساب الجهة ") + kLines +
           QStringLiteral(" #16077    Not Exist In Agent move");
}

QString vendorMissing()
{
    return QStringLiteral("هذا الايصال غير موجود في كشف حساب المزود ") + kLines +
           QStringLiteral(" #16079    Not Exist In Vendor Statment");
}

QString writeAgainQuestion() { return QStringLiteral("هل تريد اعادة كتابة هذا الايصال في كشف الحساب"); }

// Puts a voucher's missing party rows back and leaves a trace of it. The posting must hold the
// voucher's journal lines as well as its party rows; the party rows are taken out of it and given
// the office passed in.
core::Outcome<> writePartyRowsAgain(const core::Context& ctx, ledger::Posting& posting, int officeId,
                                    const QString& operation, const QString& more1, const QString& more2)
{
    // The party's rows are checked beside the voucher's journal lines: a
    // voucher whose box and account are in different currencies keeps on
    // its party row the box's rate to the account's currency, and only its
    // lines say at what rate to the local currency the row's local value
    // was made. The lines are in the books already and are not written.
    ledger::Posting checked(ctx, posting.key());
    for (const ledger::JournalLine& line : posting.lines())
        checked.add(line);
    for (ledger::CustomerRow row : posting.takeCustomerRows()) {
        row.officeId = officeId;
        checked.add(row);
    }
    for (ledger::VendorRow row : posting.takeVendorRows()) {
        row.officeId = officeId;
        checked.add(row);
    }
    // The check comes before the first write, so a refusal returned from here leaves the ledger
    // untouched by this function.
    if (const std::optional<core::Outcome<>> refusal = checked.check())
        return *refusal;
    if (!checked.customerRows().isEmpty())
        core::faultPoint("agentmove");
    if (!checked.vendorRows().isEmpty())
        core::faultPoint("vendorstatment");
    // The empty first list stands for the journal lines, which took part in the check only.
    // Passing the lines here would enter them in the books a second time.
    ledger::writeDocumentRows(ctx, {}, checked.customerRows(), checked.vendorRows());
    core::faultPoint("traceop");
    core::WriteTrace(ctx, operation, posting.key().docno, more1, more2, posting.key().seqsn.toString());
    return core::Outcome<>::done({});
}

// Copies the stored tag and reconciliation mark onto the new cash lines, so that rewriting the
// journal does not lose them. readJournal collects these values as cashTag and cashReconcil.
void carryCashMarks(ledger::Posting& posting, const QString& cashAccount, bool debit, int tag, int reconcil)
{
    for (ledger::JournalLine& line : posting.lines()) {
        // The account alone is not enough, since the same account may also stand on the other side
        // of the entry. Only a line with an amount on the cash side takes the marks.
        if (line.accno.trimmed() == cashAccount.trimmed() && !(debit ? line.debit : line.credit).isZero()) {
            line.tag1x = tag;
            line.reconcil = reconcil;
        }
    }
}

// Makes the final statement write the settlement number and the settled flag on the new party row.
// The kind is taken from the former party, so this fits a change where the party stays in the same
// ledger.
void keepSettlementInLast(const core::Context& ctx, ledger::DrawingStatement& last, const QString& compromise,
                          PartyKind was)
{
    const QString settlement = QStringLiteral("vKeep"), settled = QStringLiteral("vSettled");
    // The second member of a Text goes into the statement as an SQL expression, so the number has
    // to be quoted here while the flag is a bare 1.
    last.texts << ledger::DrawingStatement::Text{settlement, ctx.company().quote(compromise)}
               << ledger::DrawingStatement::Text{settled, QStringLiteral("1")};
    const bool customer = was == PartyKind::Customer;
    const QString table = customer ? QStringLiteral("agentmove") : QStringLiteral("vendorstatment");
    // The two ledgers name the settled flag differently: applyx for customers and applied for
    // vendors.
    last.columns << ledger::DrawingStatement::Column{table, QStringLiteral("compromise"), settlement}
                 << ledger::DrawingStatement::Column{table, customer ? QStringLiteral("applyx") : QStringLiteral("applied"),
                                                     settled};
}

// Takes the former row out of its settlement and leaves the other rows settled under the same
// number.
void liftKeptSettlement(const core::Context& ctx, PartyKind was, qint64 formerRow, const QString& compromise)
{
    const bool customer = was == PartyKind::Customer;
    const ledger::RowSelection former = ledger::RowSelection::ofRows({formerRow});
    // The other rows must be listed before the release, because afterwards the settlement no
    // longer leads from the former row to them. For a settlement of rows 4, 7 and 9 with former
    // row 7, rows 4 and 9 are settled again.
    QList<qint64> others =
        ledger::settlementRows(ctx, customer ? ledger::RowLedger::Customer : ledger::RowLedger::Vendor, former);
    others.removeAll(formerRow);
    if (customer) {
        ledger::releaseCustomerRows(ctx, former);
        ledger::settleCustomerRows(ctx, ledger::RowSelection::ofRows(others), compromise);
    } else {
        ledger::releaseVendorRows(ctx, former);
        ledger::settleVendorRows(ctx, ledger::RowSelection::ofRows(others), compromise);
    }
}

// Gives a changed voucher its settlement back in one of two ways. Rewritten in place, its rows
// already exist and are settled directly by document key; otherwise the row is still to be
// written, and the values travel in the last statement.
void keepSettlement(const core::Context& ctx, ledger::DrawingStatement& last, bool inPlace,
                    const ledger::DocumentKey& own, PartyKind was, qint64 party, const QString& compromise)
{
    if (!inPlace) {
        keepSettlementInLast(ctx, last, compromise, was);
        return;
    }
    const ledger::RowSelection rows = ledger::RowSelection::ofDocument(own);
    // The customer rows are narrowed to the party, as one document may hold rows of more than one.
    // The vendor rows are settled by document alone and party is not used.
    if (was == PartyKind::Customer)
        ledger::settleCustomerRows(ctx, rows.onlyOf(party), compromise);
    else
        ledger::settleVendorRows(ctx, rows, compromise);
}

QString partyRowMissing(PartyKind kind) { return kind == PartyKind::Customer ? customerMissing() : vendorMissing(); }

// The row stays, with both amounts at zero and the status VO that readVoucherRow later reports as
// voided.
void voidVoucherRow(const core::Context& ctx, const VoucherTable& t, qint64 sn)
{
    exec(ctx, QStringLiteral("UPDATE %1 SET xmoney = 0, amount = 0, xstatus = 'VO' WHERE sn = :sn").arg(t.table),
         {{QStringLiteral("sn"), sn}});
}

// Reads the voucher again by its key together with its number, office, currency and cash account.
// A row that was since moved to another number or box therefore comes back with found false, just
// like a deleted one. With lock the row stays locked until the transaction ends.
StoredRow readVoucherRow(const core::Context& ctx, const VoucherTable& t, qint64 sn, qint64 number, int officeId,
                         const QString& currency, const QString& cashAccount, bool lock)
{
    StoredRow row;
    vdb::Query q(ctx.company());
    // The party number and account are trimmed and freed of NULL here because partyMovedSince
    // compares them with trimmed text.
    q.setSql(QStringLiteral("SELECT sn, CasaClosed, xstatus, TRIM(IFNULL(toacc, '')), TRIM(IFNULL(glaccno, '')), %3 "
                            "FROM %1 WHERE sn = :sn AND %2 = :n AND officeid = :b AND xcurr = :c AND fracc = :f")
                 .arg(t.table, t.numberColumn, rowStampSql(t)) +
             (lock ? QStringLiteral(" FOR UPDATE") : QString()));
    q.bind(QStringLiteral("sn"), sn).bind(QStringLiteral("n"), number);
    q.bind(QStringLiteral("b"), officeId).bind(QStringLiteral("c"), currency);
    q.bind(QStringLiteral("f"), cashAccount);
    q.open();
    if (q.eof())
        return row;
    row.found = true;
    row.sn = q.field(0).asInt64();
    row.casaClosed = q.field(1).asInteger() != 0;
    row.voided = q.field(2).asString().trimmed() == QLatin1String("VO");
    row.partyNumber = q.field(3).asString();
    row.partyAccount = q.field(4).asString();
    row.stamp = q.field(5).asString();
    return row;
}

// Gives the SQL expression for a fingerprint of the voucher's contents. Two stamps can be compared
// only if both were made from this same list in this same order. CasaClosed is not part of it, so
// closing the box does not make the voucher look edited; readVoucherRow returns that flag
// separately.
QString rowStampSql(const VoucherTable& t)
{
    QStringList columns{QStringLiteral("xstatus"), QStringLiteral("xdate"),    QStringLiteral("docno"),
                        QStringLiteral("name"),    QStringLiteral("description"), QStringLiteral("xmoney"),
                        QStringLiteral("PType"),   QStringLiteral("bank"),     QStringLiteral("chequeno"),
                        QStringLiteral("toacc"),   QStringLiteral("usersign"), QStringLiteral("invoce_no"),
                        QStringLiteral("xrate"),   QStringLiteral("glaccno"),  QStringLiteral("amount"),
                        QStringLiteral("toxcurr"), QStringLiteral("seqsn")};
    // Receipts and the other voucher table have different extra columns; naming one that the table
    // lacks would make the query fail.
    if (t.table == kReceiptTable.table)
        columns << QStringLiteral("servcode") << QStringLiteral("duedate") << QStringLiteral("clientbankaccno")
                << QStringLiteral("chqflg");
    else
        columns << QStringLiteral("cvstatus") << QStringLiteral("status");
    // QUOTE tells a NULL from an empty text, and keeps each value apart.
    for (QString& c : columns)
        c = QStringLiteral("QUOTE(%1)").arg(c);
    return QStringLiteral("MD5(CONCAT_WS(',', %1))").arg(columns.join(QStringLiteral(", ")));
}

// A row that was not found gives false here and in changedSince, so the caller has to test found
// first or a vanished voucher would pass as unchanged.
bool partyMovedSince(const StoredRow& s, const QString& number, const QString& account)
{
    return s.found && (s.partyNumber != number.trimmed() || s.partyAccount != account.trimmed());
}

bool changedSince(const StoredRow& s, const QString& stamp) { return s.found && s.stamp != stamp; }

QString changedRefusal(bool voiding)
{
    return QStringLiteral("تم تعديل هذا الايصال من مستخدم آخر بعد عرضه، ") +
           (voiding ? QStringLiteral("لم يتم الغاء الايصال. اعرض الايصال من جديد ثم أعد الالغاء")
                    : QStringLiteral("لم يتم حفظ التعديل. اعرض الايصال من جديد ثم أعد التعديل"));
}

// Names the party that holds the voucher now, by its number, or by its account when the voucher
// carries no party number.
QString partyMovedRefusal(const StoredRow& s, bool voiding)
{
    const QString now = s.partyNumber.isEmpty() ? s.partyAccount : s.partyNumber;
    return QStringLiteral("تم تغيير جهة هذا الايصال من مستخدم آخر بعد عرضه، وهي الآن الجهة رقم %1، ").arg(now) +
           (voiding ? QStringLiteral("لم يتم الغاء الايصال. اعرض الايصال من جديد ثم أعد الالغاء")
                    : QStringLiteral("لم يتم حفظ التعديل. اعرض الايصال من جديد ثم أعد التعديل"));
}

// Looks for a live ledger row of the same document under another party and returns that party's
// number, or an empty string when there is none. This keeps a repair from writing a second row
// beside one that stands under the wrong party. Other accounts have no such ledger, so they give
// an empty string at once.
QString ledgerRowElsewhere(const core::Context& ctx, const VoucherTable& t, PartyKind kind, const QString& docno,
                           qint64 seqsn, int officeId, const QString& accountCurrency, qint64 party)
{
    if (kind == PartyKind::Other)
        return {};
    const bool customer = kind == PartyKind::Customer;
    const bool serial = seqsn > 0;
    vdb::Query q(ctx.company());
    // A row zeroed by a void or a former modification stands for nothing.
    q.setSql((customer ? QStringLiteral("SELECT agentid FROM agentmove WHERE srvcode = :c AND Docno = :d AND "
                                        "GenOfficeID = :b AND %1 = 0 AND NOT (agentid <=> :p) ")
                                .arg(partyZeroSide(t))
                       : QStringLiteral("SELECT vendorid FROM vendorstatment WHERE srvstype = :c AND Docno = :d AND "
                                        "officeid = :b AND NOT (vendorid <=> :p) ")) +
             QStringLiteral("AND (Debit <> 0 OR Credit <> 0) AND ") +
             (serial ? QStringLiteral("seqsn = :s") : QStringLiteral("xcurr = :x")) +
             QStringLiteral(" ORDER BY sn LIMIT 1"));
    q.bind(QStringLiteral("c"), t.service).bind(QStringLiteral("d"), docno).bind(QStringLiteral("b"), officeId);
    q.bind(QStringLiteral("p"), party);
    if (serial)
        q.bind(QStringLiteral("s"), seqsn);
    else
        q.bind(QStringLiteral("x"), accountCurrency);
    q.open();
    return q.eof() ? QString() : q.field(0).asString().trimmed();
}

// The three texts are filled in by a single arg call, so a percent sign inside one of them is not
// taken for a placeholder.
QString ledgerRowElsewhereMessage(PartyKind kind, const QString& elsewhere, const QString& party)
{
    const QString book = kind == PartyKind::Vendor ? QStringLiteral("المزود") : QStringLiteral("الجهة");
    return QStringLiteral("قيد هذا الايصال في كشف حساب %1 رقم %2 وليس في كشف حساب %1 رقم %3 التي يحملها الايصال، "
                          "لا يمكن اعادة كتابته في كشف الحساب ولا تعديله قبل تصحيح جهته")
        .arg(book, elsewhere.trimmed(), party.trimmed());
}

// An entity number of 0 means that the write produced no entry, as when the voucher kept its
// former one. That entry is then found by serial, month and year; without a serial the empty key
// is returned as it is.
ledger::EntryKey entryOrKept(const core::Context& ctx, const VoucherTable& t, const ledger::EntryKey& entry,
                             qint64 seqsn, const QString& mon, const QString& yr)
{
    if (entry.entityNo == 0 && seqsn > 0)
        return entryKept(ctx, t.table, seqsn, mon, yr);
    return entry;
}

// Adds the rows of a renumbered voucher to the last statement, with the drawn number and serial
// named in place of values. The movement callback runs only for a customer, since the other kinds
// have no movement row. kMovedText must be defined in the same statement, which renumberedTexts
// does.
void renumberedRows(ledger::DrawingStatement& last, const VoucherTable& t, vdb::Insert row, PartyKind kind,
                    const std::function<vdb::Insert()>& movement, std::optional<qint64> settledByInvoices)
{
    last.more << row.replace(t.numberColumn, drawnValue(kDrawnBoxNo))
                     .replace(QStringLiteral("seqsn"), drawnValue(ledger::kDrawnSerial));
    if (kind != PartyKind::Customer)
        return;
    vdb::Insert byInvoices = movement()
                                 .replace(QStringLiteral("Docno"), drawnValue(ledger::kDrawnDocno))
                                 .replace(QStringLiteral("description"), drawnValue(kMovedText));
    // A settlement made through invoices lives on the movement row, so its flag and number are
    // carried over to the new one.
    if (settledByInvoices)
        byInvoices.set(QStringLiteral("applyx"), 1).set(QStringLiteral("compromise"), *settledByInvoices);
    last.more << byInvoices;
}

// Chooses how the movement row reaches the database. A kept row is rewritten now and given its
// serial at the end if that is still to be drawn. A customer without a kept row gets a new one,
// written now for a voucher changed in place and inside the last statement otherwise. Any other
// party gets none.
void writeOwnMovement(ledger::DrawingStatement& last, std::optional<qint64> kept, PartyKind now, bool inPlace,
                      bool drawSerial, const MovementWriters& writers)
{
    if (kept) {
        writers.rewrite(*kept);
        if (drawSerial)
            movementSerialInLast(last, *kept);
    } else if (now == PartyKind::Customer) {
        if (inPlace)
            writers.write();
        else
            last.more << writers.insert();
    }
}

// Every kind but Customer takes the vendor path, where agentId plays no part.
void releaseSettlement(const core::Context& ctx, PartyKind was, const QString& agentId, const QString& compromise)
{
    if (was == PartyKind::Customer)
        releaseCustomerSettlement(ctx, agentId, compromise);
    else
        releaseVendorSettlement(ctx, compromise);
}

void traceRelease(const core::Context& ctx, const QString& compromise, const QString& releasedBy,
                  const QString& docno)
{
    core::WriteTrace(ctx, kReleasedText, compromise, releasedBy, docno, QStringLiteral("0"));
}

// Makes the serial available by name in the last statement, drawn if the voucher has none and as a
// plain number if it has. Either way the details, agentmove and vendorstatment rows refer to the
// same name. Call it before adding the draw of the voucher number, because renumberedAs expects
// the serial first.
void serialInLast(ledger::DrawingStatement& last, qint64 seqsn)
{
    const bool drawSerial = seqsn <= 0;
    if (drawSerial)
        last.draws << ledger::DrawingStatement::Draw{ledger::kDrawnSerial, QStringLiteral("BIGINT"),
                                                     core::serialStatement(ledger::kDrawnSerial)};
    else
        last.texts << ledger::DrawingStatement::Text{ledger::kDrawnSerial, QString::number(seqsn)};
    for (const char* table : {"details", "agentmove", "vendorstatment"})
        last.columns << ledger::DrawingStatement::Column{QString::fromLatin1(table), QStringLiteral("seqsn"),
                                                         ledger::kDrawnSerial};
    last.numbersOnlyInAnswer = drawSerial;
}

// The movement row already exists and is not inserted by the last statement, so its serial is set
// by an update that runs after the draw.
void movementSerialInLast(ledger::DrawingStatement& last, qint64 movementSn)
{
    last.after << QStringLiteral("UPDATE invmovement SET seqsn = %1 WHERE sn = %2").arg(ledger::kDrawnSerial).arg(movementSn);
}

// Defines the names that renumberedRows and renumberedAudit refer to. The traced document number
// is cut to 25 characters, so a longer one loses its end in the trace.
void renumberedTexts(const core::Context& ctx, ledger::DrawingStatement& last, const QString& movedPrefix)
{
    last.texts << numberedText(ctx, kMovedText, movedPrefix)
               << ledger::DrawingStatement::Text{kTracedDocno, QStringLiteral("LEFT(%1, 25)").arg(ledger::kDrawnDocno)};
}

// Adds the audit of a renumbered voucher to the last statement: the release trace first if there
// was one, then the given traces, then the changed fields. The returned count covers the changed
// fields alone.
int renumberedAudit(const core::Context& ctx, ledger::DrawingStatement& last, vdb::Insert traces, bool released,
                    const QString& compromise, const QString& releasedBy, const QVariant& docno,
                    const QStringList& was, const QStringList& now)
{
    // The new document number is not known yet, so the release trace is built with an empty one
    // and its more2 is then pointed at the drawn value.
    if (released)
        traces = core::traceRow(ctx, kReleasedText, compromise, releasedBy, QString(), QStringLiteral("0"))
                     .replace(QStringLiteral("more2"), drawnValue(kTracedDocno))
                     .append(traces);
    const vdb::Insert fields = fieldAuditRows(ctx, docno, was, now);
    if (!fields.isEmpty())
        traces.append(fields);
    last.more << traces;
    return fields.rows();
}

// Lists what an edit in place may change. The voucher number, document number, office, currency,
// cash account and status are not among them, so the row can still be found by the same identity
// afterwards. A row without a user sign takes that of the current user.
ColumnValues rewrittenValues(const core::Context& ctx, const core::VoucherRow& r, const QVariant& entry)
{
    return {{QStringLiteral("xdate"), r.xdate},
            {QStringLiteral("name"), r.name},
            {QStringLiteral("description"), r.description},
            {QStringLiteral("xmoney"), r.xmoney.toVariant()},
            {QStringLiteral("PType"), r.ptype},
            {QStringLiteral("bank"), r.bank},
            {QStringLiteral("chequeno"), r.chequeno},
            {QStringLiteral("toacc"), r.toacc},
            {QStringLiteral("usersign"), r.usersign.isEmpty() ? ctx.userSign : r.usersign},
            {QStringLiteral("invoce_no"), entry},
            {QStringLiteral("xrate"), r.xrate.toVariant()},
            {QStringLiteral("glaccno"), r.glaccno},
            {QStringLiteral("amount"), r.amount.toVariant()},
            {QStringLiteral("toxcurr"), r.toxcurr},
            {QStringLiteral("seqsn"), r.seqsn}};
}

// Column names go into the SQL as text and double as bind names, so name becomes "name = :name";
// they must come from code, not from input. The list needs at least one pair, and none called sn,
// which is the bind name of the row key.
void rewriteVoucherRow(const core::Context& ctx, const VoucherTable& t, qint64 sn, const ColumnValues& values)
{
    QStringList sets;
    for (const auto& value : values)
        sets << QStringLiteral("%1 = :%1").arg(value.first);
    core::faultPoint(t.table);
    exec(ctx, QStringLiteral("UPDATE %1 SET %2 WHERE sn = :sn").arg(t.table, sets.join(QStringLiteral(", "))),
         values + ColumnValues{{QStringLiteral("sn"), sn}});
}

// An unknown payment type gives a null string, not a failure.
QString paymentMethodName(const core::Context& ctx, int ptype)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT Pname FROM paymethods WHERE PType = :p"));
    q.bind(QStringLiteral("p"), ptype);
    q.open();
    return q.eof() ? QString() : q.field(0).asString();
}

// Returns the update that gives a voucher row its drawn entry, and its serial if asked. The text
// works only inside the drawing statement, where those names have values.
QString ownNumbersInLast(const VoucherTable& t, qint64 sn, bool withSerial)
{
    return QStringLiteral("UPDATE %1 SET invoce_no = %2%3 WHERE sn = %4")
        .arg(t.table, ledger::kDrawnEntry, withSerial ? QStringLiteral(", seqsn = ") + ledger::kDrawnSerial : QString())
        .arg(sn);
}

// The box's voucher of that number (the box's key holds it once). An
// opening balance's voucher row is not one: it is kept by its own window,
// and the voucher forms would change it apart from its entry.
void selectVoucherRow(vdb::Query& q, const VoucherTable& t, const QString& columns, qint64 number, int officeId,
                      const QString& currency, const QString& cashAccount)
{
    // The NULL-safe comparison matters: with a plain equals sign a row whose srvcode is NULL would
    // fail the condition and the voucher would seem not to exist. The query is left open on its
    // row, and the caller must test for the end before reading.
    q.setSql(QStringLiteral("SELECT %1 FROM %2 WHERE officeid = :b AND xcurr = :c AND %3 = :n AND fracc = :f "
                            "AND NOT (srvcode <=> 22) ORDER BY sn DESC LIMIT 1")
                 .arg(columns, t.table, t.numberColumn));
    q.bind(QStringLiteral("b"), officeId).bind(QStringLiteral("c"), currency);
    q.bind(QStringLiteral("n"), number).bind(QStringLiteral("f"), cashAccount.trimmed());
    q.open();
}

// Opens the prepared query and reads its first row; the columns must come as key, settlement,
// currency, credit and amount. ledgerRows holds the count of all rows found, so the caller can
// tell a missing or a doubled row from a single one.
StoredLedgerRow readLedgerRow(vdb::Query& q)
{
    StoredLedgerRow s;
    q.open();
    s.ledgerRows = q.recordCount();
    if (!q.eof()) {
        s.ledgerSn = q.field(0).asInt64();
        s.compromise = q.field(1).asString().trimmed();
        s.ledgerCurrency = q.field(2).asString().trimmed();
        s.ledgerCredit = money::Amount::of(q.field(3));
        s.ledgerAmount = money::Amount::of(q.field(4));
    }
    return s;
}

// The order of these columns is fixed by readJournal, which reads them by position. The last two
// are the amounts on the side where cash stands, debit or credit depending on the voucher table.
QString journalColumns(const VoucherTable& t)
{
    return QStringLiteral("EntityNo, Mon, Yr, tag1x, reconcil, AccNo, ") +
           (t.cashDebited ? QStringLiteral("madeen, xmadeen") : QStringLiteral("daeen, xdaeen"));
}

// Gathers in one pass what must outlive a rewrite of the journal lines: the entry key from the
// first line, the first tag that is not 0, and the marks of the cash line. Line tags 0, 7 and 3
// give the tag "7".
StoredJournal readJournal(vdb::Query& q, const QString& cashAccount)
{
    StoredJournal s;
    q.open();
    s.journalLines = q.recordCount();
    for (; !q.eof(); q.next()) {
        if (!s.entry)
            s.entry = ledger::EntryKey{q.field(0).asInt64(), q.field(1).asString(), q.field(2).asString()};
        const int tag = q.field(3).asInteger();
        if (tag != 0 && s.tag.isEmpty())
            s.tag = QString::number(tag);
        // Either amount column is enough to make it the cash line. If several lines qualify, the
        // marks of the last one stay.
        const bool cash = q.field(5).asString().trimmed() == cashAccount.trimmed() &&
                          (!money::Amount::of(q.field(6)).isZero() || !money::Amount::of(q.field(7)).isZero());
        if (cash) {
            s.cashTag = tag;
            s.cashReconcil = q.field(4).asInteger();
        }
    }
    return s;
}

// Reads the keys of the party's rows with a plain query and passes them to settlementRows, whose
// result is dropped because the call is made for its locks. The query must select the row key as
// its first column. With no ledger or no rows it does nothing.
void lockPartyRows(const core::Context& ctx, PartyKind kind, vdb::Query& find)
{
    if (kind == PartyKind::Other)
        return;
    QList<qint64> keys;
    find.open();
    for (; !find.eof(); find.next())
        keys << find.field(0).asInt64();
    find.close();
    if (keys.isEmpty())
        return;
    ledger::settlementRows(ctx, kind == PartyKind::Customer ? ledger::RowLedger::Customer : ledger::RowLedger::Vendor,
                           ledger::RowSelection::ofRows(keys));
}

// The query is run in its expanded form, so its values must be bound before the call.
void lockJournalLines(const core::Context& ctx, vdb::Query& find)
{
    ledger::lockFoundKeys(ctx.company(), QStringLiteral("details"), find.expandedSql());
}

// Finds the voucher's payment row in invmovement, or nullopt. Without a serial it has to match the
// document, the agency and a zero on the party's other side.
std::optional<qint64> readMovementRow(const core::Context& ctx, const VoucherTable& t, const QString& docno,
                                      qint64 seqsn, const QString& agencyId, bool lock)
{
    const bool serial = seqsn > 0;
    vdb::Query q(ctx.company());
    // With a serial the row is the operation's payment row whatever its
    // document: a cash sale writes its receipt's row under the invoice's
    // number, and a void that looked for the receipt's number would leave
    // the sale paid in the ledger by invoices.
    q.setSql(QStringLiteral("SELECT sn FROM invmovement WHERE optype = 2 AND ") +
             (serial ? QStringLiteral("seqsn = :s ORDER BY Docno = :d DESC, sn")
                     : QStringLiteral("Docno = :d AND agencyid = :a AND %1 = 0 ORDER BY sn").arg(partyZeroSide(t))) +
             QStringLiteral(" LIMIT 1"));
    q.bind(QStringLiteral("d"), docno);
    if (serial)
        q.bind(QStringLiteral("s"), seqsn);
    else
        q.bind(QStringLiteral("a"), agencyId.trimmed());
    // Under lock the row is found by a read that locks nothing and locked by
    // its key (found, locked, found again): a locking read along the
    // serial's index, sorted, locked every row of the serial it passed (a
    // moved voucher's rows left behind among them) and that index's
    // entries, against saves taking the same rows by their keys.
    if (lock) {
        const QList<qint64> keys = ledger::lockFoundKeys(ctx.company(), QStringLiteral("invmovement"), q.expandedSql());
        if (keys.isEmpty())
            return std::nullopt;
        return keys.first();
    }
    q.open();
    if (q.eof())
        return std::nullopt;
    return q.field(0).asInt64();
}

// Reads the drawn numbers back after the last statement has run; at is the position of this
// voucher's first draw. With no serial, at 0 and draws 501 and 42, the serial is 501 and the
// number 42; with serial 900 and the single draw 42 the number is 42 and the serial stays 900.
Renumbered renumberedAs(const core::Context& ctx, const VoucherTable& t, const ledger::Written& written, int at,
                        const QString& box, qint64 seqsn, const QString& mon, const QString& yr)
{
    // A voucher saved before serials drew its serial first, its number after it.
    const bool drawSerial = seqsn <= 0;
    const QList<qint64>& drawn = written.drawn;
    const int numberAt = drawSerial ? at + 1 : at;
    Renumbered r;
    r.drawn = drawn;
    // A draw that is missing gives number 0 and an empty document number instead of reading past
    // the end of the list.
    r.number = drawn.size() > numberAt ? drawn[numberAt] : 0;
    r.docno = r.number > 0 ? box.trimmed() + QLatin1Char('-') + core::sixDigits(r.number) : QString();
    const qint64 serial = drawSerial ? (drawn.size() > at ? drawn[at] : 0) : seqsn;
    r.entry = entryOrKept(ctx, t, written.entry, serial, mon, yr);
    return r;
}

// Repairs missing party rows in one transaction. The add callback must put both the journal lines
// and the party rows into the posting, as writePartyRowsAgain checks one against the other.
core::Outcome<> writeMissingPartyRows(const core::Context& ctx, const std::function<bool()>& stillMissing,
                                      const ledger::DocumentKey& key, const std::function<void(ledger::Posting&)>& add,
                                      int officeId, const QString& operation, const QString& more1,
                                      const QString& more2)
{
    return core::saveInTransaction<core::Outcome<>>(ctx.company(), [&] {
        // The question is asked again inside the transaction, since the rows may have been written
        // after the caller first looked. Finding them there counts as done and writes nothing, so
        // a repeated request does not double the rows.
        if (!stillMissing())
            return core::Outcome<>::done({});
        ledger::Posting posting(ctx, key);
        add(posting);
        const core::Outcome<> written = writePartyRowsAgain(ctx, posting, officeId, operation, more1, more2);
        if (written.refused())
            core::rollBackWith(written);
        return written;
    });
}

} // namespace vouchers::changes
