// The boxes every cash document's form shares (the receipt and payment
// vouchers, the cash sale and the paid refund): how they are made, the
// parallel lists that move together, the currencies, cash boxes and payment
// methods they list, and the amount and rate arithmetic behind them.
#pragma once

#include "shell/core/Money.h"
#include "shell/core/Outcome.h"
#include "vouchers/core/VoucherPostings.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <initializer_list>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QPushButton;
class QLineEdit;
class QToolButton;
class QWidget;

namespace vui {
class DateEdit;
}

namespace vouchers::form {


// The checks before a voucher prints, in their order: the party, the amount,
// the payment method (`paymentIndex` -1: none chosen), the statement, a
// cheque's bank. The first that fails shows its information message and
// puts the focus on its box; false then, and nothing prints. A reprint
// (`methodChecks` false) checks the party, the amount and the statement
// only: it prints what the books hold.
bool readyToPrint(QComboBox* party, QLineEdit* amount, int paymentIndex, QComboBox* statement, QComboBox* bank,
                  bool methodChecks = true);

QComboBox* combo(QWidget* parent, const char* name, bool editable = true);
// `box`, a list of names (a branch, a cash box, a party), made as wide as
// its longest name, from sixteen letters to three times as many: its list
// is filled as the form opens or as a kind is chosen, after the box first
// took its size, and a name the box cuts leaves the clerk unsure which box
// or party his document is for.
QComboBox* nameList(QComboBox* box);
QLineEdit* edit(QWidget* parent, const char* name, int maxLength = 0);
// `box` as a document's date: a date typed is read in this century's past
// or up to a year ahead, and one beyond is refused in words.
vui::DateEdit* documentDate(vui::DateEdit* box);
// A new document's date box shows the date its save will keep. The
// administrator chooses it (the box keeps the date it holds); anyone else's
// save keeps the server's day, which the box then shows and which cannot be
// changed there. `serverDayForAll`: the save keeps the server's day
// whoever saves (the paid refund). Called as the form opens and again
// before the save reads the box, so that a form left open past midnight
// saves the day it shows.
void showKeptDate(QDateEdit* box, bool serverDayForAll = false);
QToolButton* tool(QWidget* parent, const char* name);

QPushButton* button(QWidget* parent, const char* name, const QString& caption);
QCheckBox* check(QWidget* parent, const char* name, const QString& caption, bool checked = false);

// The currencies of `currnsz` in their order: the codes, names, minor-unit
// names and decimal places of the box currency, and the codes and decimals
// of the account currency, each list in step (none of them when null).
struct CurrencyLists {
    QComboBox *codes = nullptr, *names = nullptr, *minorNames = nullptr, *decimals = nullptr, *codesAgain = nullptr;
    QComboBox *accountCodes = nullptr, *accountDecimals = nullptr;
};
void loadCurrencies(const CurrencyLists& lists);

// Empties every line box and list of `form` except `keep` (and the line
// boxes inside a kept list).
void emptyBoxesExcept(QWidget* form, const QList<QWidget*>& keep);

// Enter in `from` moves to `to` when it can take the focus.
void moveOnEnter(QWidget* from, QWidget* to);

// Keeps parallel lists on one index: choosing in `from` moves the others.
void follow(QComboBox* from, const QList<QComboBox*>& others, bool& syncing);

// The entry `text` chosen, or, when the list has none, the text shown alone.
void chooseText(QComboBox* box, const QString& text);

// No entry chosen and no text.
void emptyAll(std::initializer_list<QComboBox*> boxes);
// The box's text is one of its entries.
bool inList(const QComboBox* box);
// A text typed into the box chooses the entry it names (the typing alone
// moves no index), so the lists that follow the box follow it.
void chooseTyped(QComboBox* box);

// The list drops down when the clerk enters it (Tab, his Enter from the box
// before, a click), not when the program puts the focus there (a form
// showing, a load, a save or a check sending him back to it), nor when it
// comes back from the list's own popup or from another window: a list that
// opened by itself took the next key or click.
void dropDownWhenEntered(QComboBox* list);

// The amount boxes take digits, one decimal point, and copy, cut and paste.
void amountKeys(QLineEdit* box);

// The cash boxes and bank accounts the operator may work on with the right
// `right` ("R" receipt, "P" payment, "V" view; empty: every box), as the
// save checks it (core::CasaBoxes), into the parallel lists of their
// numbers, names and currencies (when given); none chosen.
void loadCashBoxes(QComboBox* numbers, QComboBox* names, QComboBox* currencies, const QString& right);
// The payment methods into the parallel lists of their codes and names.
void loadPaymentMethods(QComboBox* types, QComboBox* names);
// Which parties a list offers: every one, or a payment's payees (neither
// the cash customer 998899 nor the returns customer 778877 nor a customer
// closed by `comp_Status` 1, and active vendors only).
enum class PartyList { Every, Payees };
// The parties of a kind into the parallel lists of their codes, names and
// accounts: customers (those hidden from the operator's level left out, and
// `withoutCustomer` when given), vendors, or the other accounts.
void loadParties(PartyKind kind, QComboBox* codes, QComboBox* names, QComboBox* accounts,
                 const QString& withoutCustomer = {}, PartyList list = PartyList::Every);
// The statements a receipt's (a payment's) statement box offers.
QStringList receiptStatements();
QStringList paymentStatements();

// A typed amount at `places` decimals, read as every form reads amounts
// (services::readAmount: Arabic-Indic digits as digits, "," only between
// groups of three); zero when it is not a number, for the arithmetic shown
// while the operator types. A save reads its amount with
// positiveAmountOrSay.
money::Amount typedAmount(const QLineEdit* box, int places);
// The amount of `box` for a save: a text that reads as a positive amount at
// `places` is returned, the box left as typed; anything else (no number, zero,
// negative, too large) shows `message` as an error, puts the focus on the
// box and returns nothing, so nothing is saved.
std::optional<money::Amount> positiveAmountOrSay(QLineEdit* box, int places, const QString& message);

// Runs a save with its button disabled. A save that throws (a database
// error) wrote nothing: the button is enabled again and the error goes on
// to the form's guard, the boxes keeping what the operator typed.
template <class Work>
auto whileSaving(QWidget* save, Work&& work) -> decltype(work())
{
    save->setEnabled(false);
    try {
        return work();
    } catch (...) {
        save->setEnabled(true);
        throw;
    }
}
money::Rate typedRate(const QLineEdit* box);

inline const QString kRateOne = QStringLiteral("1.000000");

// The boxes a modify form keeps a voucher's amount in.
struct AmountBoxes {
    QLineEdit* amount;          // EE4, in the box currency
    int amountPlaces;
    QLineEdit* rate;            // Edit8: box currency -> account currency
    QLineEdit* equivalent;      // Edit9, in the account currency
    int equivalentPlaces;
    QLineEdit* amountWords;     // Edit1: the amount in words
    QComboBox* boxCurrency;     // XE7
    QComboBox* boxCurrencyCode; // its hidden code list, emptied with it
};
// Leaving the amount box: an empty amount becomes "0"; an empty or zero
// amount has no words. Otherwise a box currency that is not in its list is
// refused with its message and emptied with the rate, the amount is shown at
// its places, an empty rate becomes one with the local currency as the box
// currency, and the equivalent follows the rate. True: the form sets its
// words.
bool amountLeft(const AmountBoxes& b);

// Leaving the equivalent box: with an amount and an equivalent typed, the
// equivalent fixes the rate (a zero amount keeps the rate shown, one when
// none is) and is shown at `equivalentPlaces`. False when either box is
// empty and nothing changed; the form then leaves its words alone.
bool equivalentTyped(QLineEdit* amount, int amountPlaces, QLineEdit* rate, QLineEdit* equivalent,
                     int equivalentPlaces);

} // namespace vouchers::form
