// What the receipt and the payment voucher share in their saves: the kind
// of party, the four currency cases, the operation serial and the
// confirmation.
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Lookups.h"
#include "shell/core/Money.h"
#include "shell/core/Outcome.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vouchers {

enum class PartyKind { Customer, Vendor, Other };

// The service codes a voucher's journal and ledger rows carry.
inline constexpr int kReceiptService = 4;
inline constexpr int kPaymentService = 5;

// The word of a party kind as the audit rows of a modification keep it.
QString kindWord(PartyKind kind);

// Currency codes compared as the vouchers always have: blanks and letter
// case aside.
bool sameCurrency(const QString& a, const QString& b);

// The rate from the box currency to the account currency a saved voucher
// shows: its stored rate, and 1 where the box and the account are of one
// currency. The cash sale's receipt keeps the invoice's rate to the local
// currency in that column, which is no rate between its box and its
// account: read as one, it refused any change of a foreign receipt of a
// sale. (A paid refund's payment keeps that rate too; its change reads it
// as the rate its local values were made at, and keeps it.)
money::Rate storedVoucherRate(const QString& boxCurrency, const QString& accountCurrency, const money::Rate& stored);

// The values of one of the four currency cases (box currency B, account
// currency A, local currency L). A journal line carries its own currency's
// amount and the rate from that currency to L: in B the box amount at
// `boxRate`, in A the account amount at `accountRate`; its debit or credit
// is the local value.
struct CurrencyCase {
    int number = 0;              // 1: B=L A=L, 2: B=L A≠L, 3: B≠L A=L, 4: B≠L A≠L
    money::Amount localValue;    // what the journal debits and credits, in L
    money::Amount boxAmount;     // the amount in B
    money::Amount accountAmount; // the amount in A (the equivalent)
    money::Rate boxRate;         // B to L: 1 when B is L
    money::Rate accountRate;     // A to L: 1 when A is L; zero when the form gives no rate

    // A journal line in `currency` (B or A; B when both): its amount and rate.
    struct Line {
        money::Amount amount;
        money::Rate rate;
    };
    Line in(const QString& currency, const QString& box) const;
};
// `rate` runs from B to A; `boxToLocal` is read only for case 4 (the rate
// from B to L; zero when none is known). Case 4 without that rate has no
// local value: none.
std::optional<CurrencyCase> currencyCase(const QString& box, const QString& account, const QString& local,
                                         const money::Amount& amount, const money::Rate& rate,
                                         const money::Amount& equivalent, const money::Rate& boxToLocal,
                                         int places);

// The rate that turns `amount` into `equivalent`, at six decimals rounded
// half away from zero: typing the equivalent fixes the rate. `amount` is not
// zero.
money::Rate rateOf(const money::Amount& amount, const money::Amount& equivalent);

// The confirmation the voucher forms show after a save.
QString savedMessage();

// Why a voucher's amounts cannot be written, and the box to put the focus
// on (the amount "EE4", the rate "Edit8", the equivalent "Edit9").
struct AmountRefusal {
    QString message;
    QString focus;
};
// The checks every save and modification of a voucher makes of its amounts
// before anything is written: the amount and its equivalent positive
// (`noAmount` is the form's message of an amount not given), each amount
// the voucher writes within its column, and a voucher whose two currencies
// are the same at rate 1 with the amount as its equivalent (a rate left
// from another account currency would post another amount).
std::optional<AmountRefusal> amountRefusal(const QString& boxCurrency, const QString& accountCurrency,
                                           const money::Amount& amount, const money::Rate& rate,
                                           const money::Amount& equivalent, const CurrencyCase& values,
                                           const QString& noAmount);

// A box of blanks only is as empty as an empty one.
inline bool blank(const QString& text) { return text.trimmed().isEmpty(); }

// The first box a new voucher's save finds empty, in the form's order (its
// number, its party, its amount, its method, its statement, a cheque's
// number and bank): the message and the box to focus. `amountMessage` and
// `methodMessage` are the voucher's own words for its amount and method.
struct EmptyBox {
    QString message;
    QString focus;
};
template <class Voucher>
std::optional<EmptyBox> firstEmptyBox(const Voucher& n, const char* amountMessage, const char* methodMessage)
{
    const auto empty = [](const char* message, const char* focus) {
        return EmptyBox{QString::fromUtf8(message), QString::fromLatin1(focus)};
    };
    if (n.proposedNo.trimmed().isEmpty())
        return empty("يجب تحديد رقم الايصال", "L1");
    if (blank(n.partyName))
        return empty("يجب  تحديد جهة الدفع", "EE1");
    if (n.amountText.isEmpty())
        return empty(amountMessage, "EE4");
    if (n.paymentType == -1)
        return empty(methodMessage, "");
    if (blank(n.statement))
        return empty("يجب  تحديد البيــان", "EE5");
    if (n.paymentType == 1 && blank(n.chequeNo))
        return empty("يجب  تحديد رقم الصك", "EE9");
    if (n.paymentType == 1 && blank(n.bank))
        return empty("يجب  تحديد اسم المصرف", "EE8");
    return std::nullopt;
}

// Text joined from several boxes into one ledger column, cut to the
// column's width (the boxes' own columns keep each text whole).
QString joinedText(const QStringList& parts, int width);
inline constexpr int kPaxnameWidth = 150;  // agentmove.paxname
inline constexpr int kRoutexWidth = 100;   // agentmove.routex

inline constexpr int kChequeNoWidth = 50;           // receipt.chequeno, paidout.chequeno
inline constexpr int kClientBankAccountWidth = 50;  // receipt.clientbankaccno

// The texts a box voucher writes as typed: its statement (EE5), the person
// who paid or was paid (Edit5), the bank (EE8), the cheque number (EE9) and
// a customer receipt's bank account of the customer (Edit3).
struct VoucherTexts {
    QString statement{};
    QString person{};
    QString bank{};
    QString cheque{};
    QString clientBank{};
};
// The voucher's texts checked against every column its save writes them to
// (core::textTooLong): the voucher row of `table` ("receipt" or "paidout"),
// the journal lines, the party's ledger rows of `kind`, and any further
// columns of the statement (`statementAlso`) or of the person
// (`personAlso`) a save writes besides. The refusal names the box.
std::optional<core::Outcome<>> textsTooLong(const core::Context& ctx, const QString& table, PartyKind kind,
                                            const VoucherTexts& texts, const QStringList& statementAlso = {},
                                            const QStringList& personAlso = {});

// The places a currency keeps: the one lookup's.
using lookups::currencyPlaces;

} // namespace vouchers
