// Bank fees: what a bank took for collecting a customer's cheque, passed on
// to the charged account with an amount the agency may add. Window-free:
// the fee form gathers its boxes into a NewBankFee and calls saveBankFee;
// the fees report lists them (listBankFees), prints and exports the list and
// deletes one fee with deleteBankFee.
//
// A fee is one transaction: its `bankfees` row, its journal entry (the
// charged account debited with the total, the bank credited with the fee and
// the cheque-collection income with the added amount), the charged
// customer's ledger row when the account is a customer's, and the audit row.
// The rows carry the fee's key: document number "BF-" and the fee number,
// code 101 and the fee's operation serial. A fee in a foreign currency is
// posted at that currency's rate to the local one: the local columns hold
// the amounts times the rate, the currency columns the amounts as typed.
// The numbers (the serial and the month's entry number) are drawn in the
// statement that writes the rows and commits; the fee's own number is the
// server's key of its row. Every amount is kept at the company's decimals.
// The delete takes exactly those rows by the same key (a fee saved before
// the serials, by its document number among the rows without one), with
// its audit row, in one transaction.
#pragma once

#include "ledger/core/LedgerRows.h"
#include "shell/core/Context.h"
#include "shell/core/Money.h"
#include "shell/core/Outcome.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <optional>

namespace cash {

// The document code of a fee's journal lines and ledger row.
inline constexpr int kBankFeeCode = 101;

// "BF-000042": the document number a fee's rows carry, formed here as the
// save forms it (a number past six digits is written whole, never cut).
QString bankFeeDocno(qint64 id);

// The boxes of the fee form (their names in the form).
namespace feebox {
inline const QString Customer = QStringLiteral("cbb1");
inline const QString Date = QStringLiteral("dtp1");
inline const QString Bank = QStringLiteral("cbb3");
inline const QString Currency = QStringLiteral("cbb7");
inline const QString BankName = QStringLiteral("cbb8");
inline const QString Cheque = QStringLiteral("edt9");
inline const QString Fee = QStringLiteral("edt4");
inline const QString Added = QStringLiteral("edt1");
inline const QString Total = QStringLiteral("edt2");
} // namespace feebox

// What the fee form gathers.
struct NewBankFee {
    QString chargedCode;     // cbb1: the customer's number, or the account picked
    QString chargedAccount;  // cbb5: the ledger account charged
    QString bankAccount;     // cbb3
    QDate date;              // dtp1
    QString currency;        // cbb7
    QString feeText;         // edt4 as typed
    QString addedText;       // edt1 as typed
    QString bankName;        // cbb8
    QString chequeNo;        // edt9
    QString description;     // edt5
    QString receiptNo;       // edt3
};

// The fee's two amounts as the form shows them: an empty box is 0, anything
// else must be a plain non-negative number (at most four decimals are kept);
// none for text that is not one.
std::optional<money::Amount> feeAmount(const QString& text);
// "12.500": an amount as the fee boxes show it.
QString feeText(const money::Amount& amount);

struct SavedBankFee {
    qint64 id = 0;
    QString docno;         // "BF-000042"
    qint64 seqsn = 0;
    ledger::EntryKey entry;
    money::Rate rate;      // the currency's rate to the local currency
    money::Amount total;   // fee + added, in the fee's currency
    bool customerRow = false;  // the charged account was a customer's
};
using BankFeeResult = core::Outcome<SavedBankFee>;

// "تم تسجيل هذه المعاملة بنجاح"
QString bankFeeSavedText();

// Checks and saves (see the top of this file); done with
// bankFeeSavedText() as a confirmation. Every refusal comes before
// anything is written: a box left empty, an amount that is not a number or
// a zero total ("هذا الادخال غير صحيح" with the box to focus), a bank the
// operator holds no payment right on (core::HasCasaRight "P"), a foreign
// currency without a rate to the local one, an account the chart does not
// know. A database error propagates with nothing written.
BankFeeResult saveBankFee(const core::Context& ctx, const NewBankFee& fee);

// ---- the lists of the fee form

// A party the fee form offers: a customer (its number, name and ledger
// account) or a bank account (its number twice, and its name).
struct FeeParty {
    QString code;
    QString name;
    QString account;
};
// The customers by number, the reserved party 998899 aside; an operator
// below level 2 does not see the parties that are no clients.
QList<FeeParty> feeCustomers(const core::Context& ctx);
// The bank accounts the operator may pay out of, as the save asks
// (core::CasaBoxes "P" over the bank heading).
QList<FeeParty> feeBankAccounts(const core::Context& ctx);

// ---- the fees report

struct BankFeeRow {
    qint64 id = 0;
    QString docno;
    QString frAcc, madeenName;  // the charged account and its name
    QString toAcc, daeenName;   // the bank account and its name
    QDate xdate;
    QString xcurr;
    money::Amount xmoney, xadd;
    QString bankName, chequeNo, description, userSign;
    QDateTime ts;
    QString receiptNo;
};

// The fees dated `from` to `to` (both included) in `currency` whose two
// accounts are in the chart, taken by the banks the operator may see
// (core::MaySeeCasa), by date and number.
QList<BankFeeRow> listBankFees(const core::Context& ctx, const QDate& from, const QDate& to,
                               const QString& currency);

// The export's headings (row 5 from column 2) and one row per fee.
QStringList bankFeeExportHeadings();
QVector<QVariantList> bankFeeExportRows(const QList<BankFeeRow>& rows);

struct DeletedBankFee {
    QString docno;
    int journalLines = 0;
    int customerRows = 0;
};
using BankFeeDelete = core::Outcome<DeletedBankFee>;

// The question the report asks before it deletes fee `id`.
QString deleteQuestion(qint64 id);
// "تم حذف المعاملة رقم" with the document number.
QString deletedText(const QString& docno);

// Deletes the fee `id` with its own journal lines and customer-ledger row
// (found by its key; a fee without a serial, by its document number among
// the rows that carry no serial) and writes the audit row
// "حذف معاملة مصرفية", all in one transaction; done with its completion
// text as a confirmation.
// Refused for an operator below level 3; otherwise it first asks
// deleteQuestion (No: refused without a message). A fee deleted meanwhile
// elsewhere is done with nothing removed.
BankFeeDelete deleteBankFee(const core::Context& ctx, qint64 id);

// ---- the bank names of the fee form

// The names in the list's order.
QStringList bankNames(const core::Context& ctx);
// Adds a name at the end of the list; false when it is empty or already
// there.
bool addBankName(const core::Context& ctx, const QString& name);
// Takes a name off the list; false when it was not there.
bool removeBankName(const core::Context& ctx, const QString& name);
// Whether the operator may edit the list: an administrator.
bool mayEditBankNames(const core::Context& ctx);

} // namespace cash
