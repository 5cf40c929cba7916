#include "shell/Numbers.h"

#include "shell/DM.h"
#include "shell/MF.h"

#include <QRegularExpression>

#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <utility>

namespace {

TDM& dm()
{
    if (!DM)
        throw std::logic_error("number routines need the data module");
    return *DM;
}

TMF& mf()
{
    if (!MF)
        throw std::logic_error("number routines need the main window");
    return *MF;
}

using Params = std::initializer_list<std::pair<const char*, QVariant>>;

// The largest number in use plus one; a NULL maximum (no row) counts as 0.
qint64 readNext(vdb::Query& q, const QString& select, Params params = {})
{
    q.clear();
    q.add(select);
    for (const auto& p : params)
        q.bind(QLatin1String(p.first), p.second);
    q.open();
    const qint64 next = q.field(0).asInt64() + 1;
    q.close();
    return next;
}

void claim(vdb::Query& q, const QString& insert, int number)
{
    q.clear();
    q.add(insert);
    q.bind(QStringLiteral("X1"), number);
    q.exec();
    q.close();
}

} // namespace

QString sixDigits(qint64 number)
{
    return QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0'));
}

// ---------------------------------------------------------------- readers

QString NextEntryNo(const QString& month, const QString& year)
{
    return QString::number(readNext(
        mf().MyQuery1, QStringLiteral("Select Max(EntityNo) AS Maxi From details where Mon= :X1 And Yr= :X2"),
        {{"X1", month}, {"X2", year}}));
}

int NextInvCompromiseNo()
{
    return int(readNext(dm().MyQueryInvno, QStringLiteral("Select Max(sn) as MaxInv From invcompromisn")));
}

int NextCompromiseNo()
{
    return int(readNext(dm().MyQueryInvno, QStringLiteral("Select Max(sn) as MaxInv From compromisn")));
}

int NextVendorCompromiseNo()
{
    return int(readNext(dm().MyQueryInvno, QStringLiteral("Select Max(sn) as MaxInv From vendorcompromsn")));
}

int NextMultiPettyNo()
{
    return int(readNext(dm().MyQueryInvno, QStringLiteral("Select Max(sn) as MaxInv From multipettysn")));
}

int NextCreditNoteNo()
{
    return int(readNext(dm().MyQueryInvno, QStringLiteral("Select Max(sn) as MaxInv From creditnotesn")));
}

int NextDebitNoteNo()
{
    return int(readNext(dm().MyQueryInvno, QStringLiteral("Select Max(sn) as MaxInv From debitnotesn")));
}

int NextPurchaseNo()
{
    return int(readNext(dm().MyQueryInvno, QStringLiteral("Select Max(invno) as MaxInv From purchno")));
}

QString NextReceiptNo(int officeid, const QString& xcurr, const QString& fracc)
{
    // Opening balances (service code 22) are receipts outside the numbering.
    return sixDigits(readNext(dm().MyQuery2,
                              QStringLiteral("SELECT MAX(receiptNo) As Max1 From receipt where officeid= :x1 "
                                             "and xcurr= :x2 and fracc= :x3 and srvcode<> :x4"),
                              {{"x1", officeid}, {"x2", xcurr}, {"x3", fracc}, {"x4", 22}}));
}

QString NextPaidoutNo(int officeid, const QString& xcurr, const QString& fracc)
{
    return sixDigits(readNext(dm().MyQuery2,
                              QStringLiteral("SELECT MAX(returnno) As Max1 From paidout where officeid= :x1 "
                                             "and xcurr= :x2 and fracc= :x3"),
                              {{"x1", officeid}, {"x2", xcurr}, {"x3", fracc}}));
}

// No table lock around these reads: a table lock ends the open transaction
// and does not exist on a cluster, and a lock released before the claim
// would not make the number safe anyway. The save draws with drawNumber().

int NextSubInvoiceNo(int customer)
{
    return int(readNext(dm().MyQuery7, QStringLiteral("Select Max(subinvno) as subinv from invoices where custid= :x1"),
                        {{"x1", customer}}));
}

int NextInvoiceNo()
{
    return int(readNext(dm().MyQueryInvno, QStringLiteral("Select Max(invno) as MaxInv From invno")));
}

int NextProformaNo()
{
    return int(readNext(dm().MyQueryInvno, QStringLiteral("Select Max(invno) as MaxInv From proformainvno")));
}

int NextRefundSn()
{
    return int(readNext(dm().MyQueryRFSN, QStringLiteral("Select Max(rfsn) as MaxInv From rfsn")));
}

QString NextTRNo()
{
    return sixDigits(readNext(dm().TRMyQuery7, QStringLiteral("SELECT MAX(trsn) As Max1 From trsn")));
}

QString NextExtTRNo()
{
    return sixDigits(readNext(dm().TRMyQuery7, QStringLiteral("SELECT MAX(trsn) As Max1 From extrsn")));
}

QString NextRefundNo()
{
    return sixDigits(readNext(dm().MyQuery2, QStringLiteral("SELECT MAX(rfsn) As Max1 From rfsn")));
}

// ---------------------------------------------------------------- claimers

void ClaimProformaNo(int number)
{
    claim(dm().MyQuery2, QStringLiteral("insert into proformainvno (invno) values (:X1)"), number);
}

void ClaimInvCompromiseNo(int number)
{
    claim(dm().MyQuery2, QStringLiteral("insert into invcompromisn (sn) values (:X1)"), number);
}

void ClaimVendorCompromiseNo(int number)
{
    claim(dm().MyQuery2, QStringLiteral("insert into vendorcompromsn (sn) values (:X1)"), number);
}

void ClaimCompromiseNo(int number)
{
    claim(dm().MyQuery2, QStringLiteral("insert into compromisn (sn) values (:X1)"), number);
}

void ClaimMultiPettyNo(int number)
{
    claim(dm().MyQuery2, QStringLiteral("insert into multipettysn (sn) values (:X1)"), number);
}

void ClaimCreditNoteNo(int number)
{
    claim(dm().MyQuery2, QStringLiteral("insert into creditnotesn (sn) values (:X1)"), number);
}

void ClaimDebitNoteNo(int number)
{
    claim(dm().MyQuery2, QStringLiteral("insert into debitnotesn (sn) values (:X1)"), number);
}

void ClaimInvoiceNo(int number)
{
    claim(dm().MyQuery2, QStringLiteral("insert into invno (invno) values (:X1)"), number);
}

void ClaimPurchaseNo(int number)
{
    claim(dm().MyQuery2, QStringLiteral("insert into purchno (invno) values (:X1)"), number);
}

void ClaimTRNo(int number)
{
    claim(dm().TRMyQuery7, QStringLiteral("INSERT INTO trsn (trsn) VALUES (:X1)"), number);
}

void ClaimExtTRNo(int number)
{
    claim(dm().TRMyQuery7, QStringLiteral("INSERT INTO extrsn (trsn) VALUES (:X1)"), number);
}

void ClaimRefundNo(int number)
{
    claim(dm().MyQuery2, QStringLiteral("INSERT INTO rfsn (rfsn) VALUES (:X1)"), number);
}

void SaveOfficeDocNo(const QString& tableName, int docNo, int officeid)
{
    if (!vdb::isSafeName(tableName))
        throw std::invalid_argument("SaveOfficeDocNo: unsafe table name");
    vdb::Query& q = dm().MyQuery2;
    q.clear();
    if (docNo == 1) {
        // The table keeps one row per branch: a branch that starts again at 1
        // (another currency or cash account) overwrites its row instead of
        // failing on the key.
        q.add(QStringLiteral("INSERT INTO ") + tableName +
              QStringLiteral(" (DOCNO, officeid) VALUES (:X1, :x2) ON DUPLICATE KEY UPDATE DOCNO = VALUES(DOCNO)"));
    } else {
        q.add(QStringLiteral("Update ") + tableName + QStringLiteral(" Set DocNo= :X1 where officeid= :x2"));
    }
    q.bind(QStringLiteral("X1"), docNo);
    q.bind(QStringLiteral("x2"), officeid);
    q.exec();
    q.close();
}

// ---------------------------------------------------------------- save-time draw

namespace {

struct SequenceInfo {
    const char* name;          // the counter row's `seq`
    NumberScope::Kind scope;
    const char* maxSelect;     // largest number in use within the scope
    const char* numberInsert;  // the number table's insert, or nullptr
};

const SequenceInfo& infoOf(NumberSequence seq)
{
    using K = NumberScope::Kind;
    static const SequenceInfo table[] = {
        {"TR", K::Whole, "SELECT MAX(trsn) FROM trsn", "INSERT INTO trsn (trsn) VALUES (:n)"},
        {"ExtTR", K::Whole, "SELECT MAX(trsn) FROM extrsn", "INSERT INTO extrsn (trsn) VALUES (:n)"},
        {"Refund", K::Whole, "SELECT MAX(rfsn) FROM rfsn", "INSERT INTO rfsn (rfsn) VALUES (:n)"},
        {"Invoice", K::Whole, "SELECT MAX(invno) FROM invno", "INSERT INTO invno (invno) VALUES (:n)"},
        {"Proforma", K::Whole, "SELECT MAX(invno) FROM proformainvno",
         "INSERT INTO proformainvno (invno) VALUES (:n)"},
        {"Purchase", K::Whole, "SELECT MAX(invno) FROM purchno", "INSERT INTO purchno (invno) VALUES (:n)"},
        {"Compromise", K::Whole, "SELECT MAX(sn) FROM compromisn", "INSERT INTO compromisn (sn) VALUES (:n)"},
        {"InvCompromise", K::Whole, "SELECT MAX(sn) FROM invcompromisn",
         "INSERT INTO invcompromisn (sn) VALUES (:n)"},
        {"VendorCompromise", K::Whole, "SELECT MAX(sn) FROM vendorcompromsn",
         "INSERT INTO vendorcompromsn (sn) VALUES (:n)"},
        {"MultiPetty", K::Whole, "SELECT MAX(sn) FROM multipettysn", "INSERT INTO multipettysn (sn) VALUES (:n)"},
        {"CreditNote", K::Whole, "SELECT MAX(sn) FROM creditnotesn", "INSERT INTO creditnotesn (sn) VALUES (:n)"},
        {"DebitNote", K::Whole, "SELECT MAX(sn) FROM debitnotesn", "INSERT INTO debitnotesn (sn) VALUES (:n)"},
        {"JournalEntry", K::Month, "SELECT MAX(EntityNo) FROM details WHERE Mon = :v0 AND Yr = :v1", nullptr},
        {"SubInvoice", K::Customer, "SELECT MAX(subinvno) FROM invoices WHERE custid = :v0", nullptr},
        {"Receipt", K::CashAccount,
         "SELECT MAX(receiptNo) FROM receipt WHERE officeid = :v0 AND xcurr = :v1 AND fracc = :v2 AND srvcode <> 22",
         nullptr},
        {"Paidout", K::CashAccount,
         "SELECT MAX(returnno) FROM paidout WHERE officeid = :v0 AND xcurr = :v1 AND fracc = :v2", nullptr},
    };
    const auto i = std::size_t(seq);
    if (i >= std::size(table))
        throw std::invalid_argument("drawNumber: unknown sequence");
    return table[i];
}

qint64 largestInUse(vdb::Connection& conn, const SequenceInfo& info, const NumberScope& scope)
{
    vdb::Query q(conn);
    q.setSql(QLatin1String(info.maxSelect));
    const QVariantList& values = scope.values();
    for (int k = 0; k < values.size(); ++k)
        q.bind(QStringLiteral("v%1").arg(k), values[k]);
    q.open();
    return q.field(0).asInt64();
}

} // namespace

NumberScope NumberScope::month(const QString& mon, const QString& yr)
{
    // "3" and "03" would count as two months and hand out the same numbers.
    static const QRegularExpression monthRe(QStringLiteral("^(0[1-9]|1[0-2])$"));
    static const QRegularExpression yearRe(QStringLiteral("^[0-9]{4}$"));
    if (!monthRe.match(mon).hasMatch() || !yearRe.match(yr).hasMatch())
        throw std::invalid_argument("journal entry scope needs a month \"01\"..\"12\" and a four-digit year");
    NumberScope s;
    s.kind_ = Kind::Month;
    s.values_ = {mon, yr};
    s.key_ = yr + QLatin1Char('-') + mon;
    return s;
}

NumberScope NumberScope::customer(int custid)
{
    NumberScope s;
    s.kind_ = Kind::Customer;
    s.values_ = {custid};
    s.key_ = QString::number(custid);
    return s;
}

NumberScope NumberScope::cashAccount(int officeid, const QString& xcurr, const QString& fracc)
{
    if (xcurr.trimmed().isEmpty() || fracc.trimmed().isEmpty())
        throw std::invalid_argument("voucher scope needs a currency and a cash account");
    NumberScope s;
    s.kind_ = Kind::CashAccount;
    s.values_ = {officeid, xcurr, fracc};
    s.key_ = QString::number(officeid) + QLatin1Char('/') + xcurr + QLatin1Char('/') + fracc;
    if (s.key_.size() > 120)
        throw std::invalid_argument("voucher scope is too long");
    return s;
}

qint64 drawNumber(vdb::Connection& conn, NumberSequence seq, const NumberScope& scope)
{
    // Outside a transaction the counter lock would end with the statement,
    // before the document's rows exist.
    if (!conn.inTransaction())
        throw std::logic_error("drawNumber must run inside the saving transaction");
    const SequenceInfo& info = infoOf(seq);
    if (scope.kind() != info.scope)
        throw std::invalid_argument("drawNumber: the scope does not fit the sequence");

    vdb::Query q(conn);
    // The row is made with an upsert rather than found with a locking read:
    // a locking read of a missing row takes a gap lock, and two first saves
    // of a scope would then deadlock on creating it.
    q.setSql(QStringLiteral("INSERT INTO numbercounter (seq, scope, lastno) VALUES (:s, :k, 0) "
                            "ON DUPLICATE KEY UPDATE lastno = lastno"));
    q.bind(QStringLiteral("s"), QLatin1String(info.name)).bind(QStringLiteral("k"), scope.key());
    q.exec();
    // A locking read gives the counter as last committed, not as this
    // transaction's earlier view of the tables saw it.
    q.setSql(QStringLiteral("SELECT lastno FROM numbercounter WHERE seq = :s AND scope = :k FOR UPDATE"));
    q.open();
    const qint64 last = q.field(0).asInt64();
    q.close();

    // Numbers written before the counter existed, or around it (imports,
    // the Claim... writers), are respected: the counter never falls behind them.
    qint64 next = std::max(last, largestInUse(conn, info, scope)) + 1;

    if (info.numberInsert) {
        vdb::Query ins(conn);
        ins.setSql(QLatin1String(info.numberInsert));
        for (;;) {
            ins.bind(QStringLiteral("n"), next);
            try {
                ins.exec();
                break;
            } catch (const vdb::DbError& e) {
                // Only this statement failed; the transaction goes on.
                if (!vdb::isDuplicateKey(e))
                    throw;
                next = std::max(next, largestInUse(conn, info, scope)) + 1;
            }
        }
    }

    q.setSql(QStringLiteral("UPDATE numbercounter SET lastno = :n WHERE seq = :s AND scope = :k"));
    q.bind(QStringLiteral("n"), next);
    q.exec();
    return next;
}
