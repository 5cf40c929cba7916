// The pieces the receipt and payment voucher forms, new and saved, build
// from: the boxes every voucher has, made, laid out and wired the same way;
// the amount, rate and equivalent steps; the values a form gathers for its
// save and shows from a loaded voucher; the print's common values; and the
// steps around a save, a modification or a void. What differs between the
// forms (captions, lists, messages, which box follows which) comes in as
// arguments; the forms keep their own order of steps.
#pragma once

#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/ShowOutcome.h"
#include "shell/core/Money.h"
#include "shell/core/Outcome.h"
#include "vouchers/CashFormParts.h"
#include "vouchers/VoucherPrint.h"
#include "vouchers/core/VoucherPostings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>

#include <functional>
#include <initializer_list>

class QAction;
class QGridLayout;
class QMenu;
class QKeyEvent;
class QToolButton;
class QWidget;

namespace vui {
class Form;
}

namespace vouchers::form {

// The boxes every voucher form has, by what they hold.
struct FormBoxes {
    QRadioButton *customers, *vendors, *others;        // RB1, RB2, RB3
    QLineEdit* number;                                  // L1
    QDateEdit* date;                                    // DTP1
    QComboBox *cashNo, *cashName;                       // EE6, EE7
    QComboBox* boxCurrency;                             // the box currency's code
    QComboBox *partyCode, *partyName, *partyAccount;    // EE1, EE2, EE0
    QComboBox* accountCurrency;
    QLineEdit* payer;                                   // Edit5
    QLineEdit* amount;                                  // EE4, in the box currency
    const int* amountPlaces;                            // the form's, as they change
    QLineEdit* rate;                                    // Edit8
    QLineEdit* equivalent;                              // Edit9, in the account currency
    const int* equivalentPlaces;
    QLineEdit *amountWords, *equivalentWords;
    QComboBox *methodNames, *methodCodes;               // cbb2, cbb1 (paymethods.PType)
    QComboBox* bank;                                    // EE8
    QLineEdit* cheque;                                  // EE9
    QComboBox* statement;                               // EE5

    money::Amount typedAmount() const { return form::typedAmount(amount, *amountPlaces); }
    money::Amount typedEquivalent() const { return form::typedAmount(equivalent, *equivalentPlaces); }
    money::Rate typedRate() const { return form::typedRate(rate); }
};

// The boxes of a saved voucher beside those of a new one.
struct SavedBoxes {
    QLineEdit* documentNo;     // Edit2
    QLineEdit* entryNo;        // Edit3
    QLineEdit* userSign;       // Edit4
    QLineEdit* compromise;     // edtCompromise
    QCheckBox* tagged;         // chk2
    QLineEdit* tag;            // edttag
};

// ---- making and laying out ----------------------------------------------

// The three party kinds: "عمـلاء", "مزودون" and `othersCaption`.
void makeKinds(QWidget* form, QRadioButton*& customers, QRadioButton*& vendors, QRadioButton*& others,
               const QString& othersCaption = QStringLiteral("حسابات اخرى"));
// The party's code, name and account lists and the chart button for another
// account, disabled until that kind is chosen.
void makeParty(QWidget* form, QComboBox*& code, QComboBox*& name, QComboBox*& account, QToolButton*& chart);
// A saved voucher's key: its number, the branch's number and name, the
// box's number and name and the box currency.
void makeKey(QWidget* form, QLineEdit*& number, QComboBox*& branch, QComboBox*& branchName, QComboBox*& cashNo,
             QComboBox*& cashName, QComboBox*& boxCurrency);
// A saved voucher's amount, rate and equivalent, and both amounts in words.
void makeAmounts(QWidget* form, QLineEdit*& amount, QLineEdit*& rate, QLineEdit*& equivalent, QLineEdit*& amountWords,
                 QLineEdit*& equivalentWords);
// A saved voucher's settlement, tag mark and tag number (read-only).
void makeSaved(QWidget* form, QLineEdit*& compromise, QCheckBox*& tagged, QLineEdit*& tag);
// A saved voucher's buttons: modify, void, print, close.
void makeChangeButtons(QWidget* form, QPushButton*& modify, QPushButton*& cancel, QPushButton*& print,
                       QPushButton*& close);
// A saved voucher's hidden lists: the box currency's name, minor unit,
// decimals and code, the account currency's decimals, the method codes.
void makeSavedLists(QWidget* form, QComboBox*& name, QComboBox*& minor, QComboBox*& decimals, QComboBox*& code,
                    QComboBox*& accountDecimals, QComboBox*& methodCodes);
// A saved voucher's void mark, shown beside its number while the voucher
// loaded is void (hidden until then).
QLabel* makeVoidMark(QWidget* form);
// A saved voucher's form opened: today's date in `date`; then, `syncing`
// set (left so for the caller) to hold their followers still, the
// branches, the payment methods, the boxes the operator may view and the
// currency lists filled. A box viewed but not received into (paid from)
// is listed: its vouchers open and reprint, and their modification or
// void is refused at the button for want of that right.
void loadChangeLists(const core::Context& ctx, QDateEdit* date, bool& syncing, QComboBox* branch,
                     QComboBox* branchName, QComboBox* methodCodes, QComboBox* methodNames, QComboBox* cashNo,
                     QComboBox* cashName, const CurrencyLists& currencies);
// A reprint's form: every box (line, list, date and check box; with
// `buttonsToo` the kind and chart buttons as well) disabled but `usable`
// and the line boxes inside them.
void onlyUsable(QWidget* form, const QList<QWidget*>& usable, bool buttonsToo);
// Hides (and, when asked, disables) each of `boxes`.
void hideAll(std::initializer_list<QWidget*> boxes, bool disable = false);

// The form's rows: a caption and its boxes on each row, under the party
// kinds, over the buttons. The kinds and rows scroll where the room is short;
// the buttons stay in sight below them.
class FormRows {
public:
    explicit FormRows(QWidget* form);
    void add(const QString& caption, std::initializer_list<QWidget*> boxes);
    // A text alone on its row (a name, the amount in words, the statement)
    // across the row's whole width, not in the first column's.
    void addWide(const QString& caption, QWidget* box);
    // Puts the kinds, the rows and `buttons` (in their order) on the form.
    void finish(std::initializer_list<QWidget*> kinds, std::initializer_list<QWidget*> buttons);

private:
    QWidget* form_;
    QGridLayout* grid_;
    int row_ = 0;
};

// ---- wiring ---------------------------------------------------------------

// A click on a kind calls `chosen` with its kind.
void onKind(QWidget* form, const FormBoxes& b, std::function<void(PartyKind)> chosen);
PartyKind kindOf(const FormBoxes& b);
// The party's three lists keep one index.
void followParty(const FormBoxes& b, bool& syncing);
// Two parallel lists keep one index.
void followPair(QComboBox* a, QComboBox* b, bool& syncing);
// Leaving any of the party's lists calls `left` with it.
void onPartyExit(const FormBoxes& b, std::function<void(QComboBox*)> left);
// `index` follows the method chosen: its paymethods.PType, -1 for none.
void trackMethod(QWidget* form, const FormBoxes& b, int& index);
// The method chosen: its paymethods.PType, -1 for none.
int methodOf(const FormBoxes& b);
// Enter in `from` goes to the cheque's box (`cheque`) when the method is a
// cheque, else to the statement.
void chequeOnEnter(QWidget* from, const FormBoxes& b, QWidget* cheque);
// A saved voucher's number boxes and the party code take digits; Enter in
// the number boxes goes to the party.
void numberKeys(const FormBoxes& b, const SavedBoxes& k);
// Leaving a saved voucher's number, box currency, amount, rate and
// equivalent calls the form's steps of those names; leaving the account
// currency calls `accountLeft`.
template <class Form>
void onSavedExits(Form* f, QComboBox* accountCurrency, void (Form::*accountLeft)())
{
    vui::onExit(f->L1, [f] { f->L1Exit(); });
    vui::onExit(f->XE7, [f] { f->XE7Exit(); });
    vui::onExit(accountCurrency, [f, accountLeft] { (f->*accountLeft)(); });
    vui::onExit(f->EE4, [f] { f->EE4Exit(); });
    vui::onExit(f->Edit8, [f] { f->Edit8Exit(); });
    vui::onExit(f->Edit9, [f] { f->Edit9Exit(); });
}
// A new voucher's buttons: the chart of accounts for the box and for
// another account (each with its picker's code), the next number, save and
// exit; and the form's close menu (Esc), into `menu` and `item`.
void wireNewButtons(vui::Form* form, QToolButton* boxChart, int boxCode, QToolButton* otherChart, int otherCode,
                    QToolButton* nextNumber, std::function<void()> next, QPushButton* save,
                    std::function<void()> saving, QPushButton* exit, QMenu*& menu, QAction*& item);
// A saved voucher's buttons: modify, void, print and close; and the form's
// close menu (Esc), into `menu` and `item`.
void wireChangeButtons(vui::Form* form, QPushButton* modify, std::function<void()> modifying, QPushButton* cancel,
                       std::function<void()> cancelling, QPushButton* print, std::function<void()> printing,
                       QPushButton* close, QMenu*& menu, QAction*& item);
// Esc without Ctrl or Alt closes the form; true when it did.
bool escCloses(vui::Form* form, QKeyEvent* event);

// ---- lists ------------------------------------------------------------------

// The branches (`branches` of the operators database) into the parallel
// lists of their numbers and names, the first chosen.
void loadBranches(QComboBox* ids, QComboBox* names);
// The parties of `kind` into the party's lists, none chosen; the chart
// button only for other accounts.
void loadKind(const FormBoxes& b, QToolButton* chart, PartyKind kind, bool& syncing,
              const QString& withoutCustomer = {}, PartyList list = PartyList::Every);
// `boxes` emptied without their followers moving.
void emptyQuietly(std::initializer_list<QComboBox*> boxes, bool& syncing);
// The key's box chosen, or its number typed when the list lacks it.
void chooseBox(QComboBox* box, const QString& account);
// The currency chosen when it is in the list; otherwise the box stays.
void chooseListed(QComboBox* box, const QString& code);

// ---- amount, rate and equivalent ------------------------------------------

// The amount in words in `currency`.
QString inWords(const money::Amount& amount, const QString& currency);
// The amount and the equivalent in words.
void setWords(const FormBoxes& b);
// An empty box becomes "0".
void zeroWhenEmpty(QLineEdit* box);
// The amount shown at `shownPlaces` (typed at `places`).
void showAmount(QLineEdit* amount, int places, int shownPlaces);
inline void showAmount(QLineEdit* amount, int places) { showAmount(amount, places, places); }
// No rate typed: one, and the box currency becomes the local currency
// (`orTyped`: typed when not in its list).
void rateOrLocal(QLineEdit* rate, QComboBox* boxCurrency, bool orTyped);
// The rate from the box currency to the account currency (one when they
// are the same).
void fetchRate(const FormBoxes& b);
// The equivalent of the amount at the rate shown, at `places`.
void followRate(const FormBoxes& b, int places);
inline void followRate(const FormBoxes& b) { followRate(b, *b.equivalentPlaces); }
// A rate typed: an empty one is one, it is shown at its six decimals and the
// equivalent follows it.
void rateTyped(const FormBoxes& b);

// Leaving the equivalent: typed, it fixes the rate, and the words follow.
void equivalentLeft(const FormBoxes& b);
// The number a new voucher of the box and its currency would take (`next`:
// the receipts' or the payments' counter); before both are chosen, the first.
void proposeNumber(const FormBoxes& b, QString (*next)(int officeId, const QString& currency, const QString& box));

// ---- gathering and showing ------------------------------------------------

// The values of `b` into a voucher's typed input (NewReceipt, NewPayment,
// PaymentBoxes): the form adds its own (the number, the payer, the method's
// code and what it keeps apart).
template <class Voucher>
void gatherVoucher(Voucher& v, const FormBoxes& b)
{
    v.kind = kindOf(b);
    v.date = b.date->date();
    v.cashAccount = b.cashNo->currentText();
    if constexpr (requires { v.cashAccountName; })
        v.cashAccountName = b.cashName->currentText();
    v.boxCurrency = b.boxCurrency->currentText();
    v.partyCode = b.partyCode->currentText();
    v.partyName = b.partyName->currentText();
    v.partyAccount = b.partyAccount->currentText();
    v.accountCurrency = b.accountCurrency->currentText();
    if constexpr (requires { v.payer; })
        v.payer = b.payer->text();
    else
        v.payee = b.payer->text();
    v.amountText = b.amount->text();
    v.amount = b.typedAmount();
    v.rate = b.typedRate();
    v.equivalent = b.typedEquivalent();
    v.paymentName = b.methodNames->currentText();
    v.bank = b.bank->currentText();
    v.chequeNo = b.cheque->text();
    v.statement = b.statement->currentText();
}

// A saved voucher's own values (ReceiptBoxes, PaymentBoxes) from its boxes.
template <class Saved>
void gatherSaved(Saved& s, const FormBoxes& b, const SavedBoxes& k)
{
    s.rateText = b.rate->text();
    s.equivalentText = b.equivalent->text();
    s.documentNo = k.documentNo->text();
    s.entryNo = k.entryNo->text();
    s.userSign = k.userSign->text();
    s.compromise = k.compromise->text();
    s.tagged = k.tagged->isChecked();
    s.tag = k.tag->text();
}

// A loaded voucher's texts into its boxes (the lists are the form's).
template <class Voucher, class Saved>
void showLoaded(const FormBoxes& b, const SavedBoxes& k, const Voucher& v, const Saved& s)
{
    b.date->setDate(v.date);
    if constexpr (requires { v.payer; })
        b.payer->setText(v.payer);
    else
        b.payer->setText(v.payee);
    b.statement->setEditText(v.statement);
    b.amount->setText(v.amountText);
    b.rate->setText(s.rateText);
    b.equivalent->setText(s.equivalentText);
    b.methodNames->setCurrentIndex(b.methodCodes->findText(QString::number(v.paymentType), Qt::MatchExactly));
    b.bank->setEditText(v.bank);
    b.cheque->setText(v.chequeNo);
    k.documentNo->setText(s.documentNo);
    k.entryNo->setText(s.entryNo);
    k.userSign->setText(s.userSign);
    k.compromise->setText(s.compromise);
    k.tagged->setChecked(s.tagged);
    k.tag->setText(s.tag);
}

// ---- printing -------------------------------------------------------------

// The voucher's values from its boxes into the print.
void fillPrint(VoucherData& v, const FormBoxes& b);
// A new voucher's print: its values, the entry it was saved under, the
// operator of the status bar and his branch.
void fillNewPrint(VoucherData& v, const FormBoxes& b, const QString& entityNo, const QString& month, qint64 seqsn);
// A saved voucher's print: its values, the statement with its document
// number on both copies, the entry, the office logo, and the operator who
// entered it (by his sign; "N / A" when none has it; `withNumber`: his
// number before his name); `reprint`: both copies marked.
void fillSavedPrint(VoucherData& v, const FormBoxes& b, const SavedBoxes& k, bool withNumber, bool reprint);

// ---- a saved voucher's modification and void ------------------------------

// A button disabled while it writes and enabled again whatever the outcome
// (a refusal or a failure wrote nothing, so the operator may try again).
class DisabledWhile {
public:
    explicit DisabledWhile(QWidget* button) : button_(button) { button_->setEnabled(false); }
    ~DisabledWhile() { button_->setEnabled(true); }
    DisabledWhile(const DisabledWhile&) = delete;
    DisabledWhile& operator=(const DisabledWhile&) = delete;

private:
    QWidget* button_;
};

// Before a modification or a void: false, after `message`, when no voucher
// is loaded.
bool loadedOrSay(bool loaded, const QString& message, vui::MsgType type);
// A new voucher's save: false when refused, after its refusal is shown and
// the save button enabled again.
template <class Result>
bool savedOrShown(QWidget* form, QPushButton* save, Result& r)
{
    if (!r.refused())
        return true;
    save->setEnabled(true);
    return vui::showOutcome(form, r);
}

// How a voucher's print ended: printed; not printed for want of a printer
// (said once a run, or shown in the preview when asked for); stopped by its
// checks before anything was printed (a box the print needs is empty, or
// no voucher of that number is in the books), which ends the print alone;
// or failed at the printer.
enum class PrintEnd { Printed, NoPrinter, Checked, Failed };
// The end of a print of vrep::printDocument.
PrintEnd printEnd(vrep::Printout p);

// After a new voucher's save (`n`: its numbers, `savedNo` its number at six
// digits): the number and date it was saved under shown for the print, its
// entry and operation serial kept, `print`, the saved message, `reset`.
// The saved message follows every save, printed or not, so that a clerk
// who saw nothing never enters the voucher again; the form is then ready
// for the next voucher, printer or not. The print's checks end the print
// only. Only a print that fails at a printer leaves the voucher on the
// form after the message, its save button disabled, with `printAgain`
// offered (wirePrintAgain).
template <class Numbers>
void afterSave(const FormBoxes& b, const QString& savedNo, const Numbers& n, QString& entityNo, QString& month,
               qint64& seqsn, const std::function<PrintEnd()>& print, const std::function<void()>& reset,
               QPushButton* printAgain)
{
    b.number->setText(savedNo);
    b.date->setDate(n.date);
    entityNo = QString::number(n.entry.entityNo);
    month = n.entry.mon;
    seqsn = n.seqsn;
    const bool printed = print() != PrintEnd::Failed;
    vui::messageDlg(savedMessage(), vui::MsgType::Confirmation, vui::mbOK);
    if (!printed) {
        printAgain->show();
        printAgain->setEnabled(true);
        return;
    }
    reset();
}

// The print button of a saved voucher that did not print: hidden until a
// print fails; a click prints again and, once printed (or shown, the
// printer gone), hides itself and empties the form for the next voucher
// (`reset`): the save was confirmed when it was made.
void wirePrintAgain(QWidget* form, QPushButton* printAgain, std::function<PrintEnd()> print,
                    std::function<void()> reset);

// Whenever the box currency and the account currency become the same, by
// whichever path (a box chosen and Enter past the currency box, a currency
// typed, the form reset), the rate becomes one and the equivalent the
// amount: a rate fetched for another account currency never stays behind
// to be saved.
void sameCurrencyRateOne(QWidget* form, const FormBoxes& b);

// After a modification or a void: every box and check box empty but
// `keep` (the branch and the currency the next voucher is looked up under),
// the date today's.
void emptyForm(QWidget* form, QDateEdit* date, bool& syncing, const QList<QWidget*>& keep = {});
// After a saved voucher is shown: the focus on the party (`party`), or on
// the print button of a reprint, where the operator goes on.
void focusAfterLoad(QWidget* party, QWidget* print, bool reprint);
// A search that found nothing: the voucher's boxes empty, `keep` (the key)
// and the tag mark aside.
void emptyVoucher(QWidget* form, const QList<QWidget*>& keep, QCheckBox* tagged, bool& syncing);
// The number typed into `number` at six digits; -1 when none is typed.
qint64 typedNumber(QLineEdit* number);

} // namespace vouchers::form
