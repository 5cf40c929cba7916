/*
 * Builds, fills, wires and reads the boxes that several voucher forms have in common. A form
 * creates its boxes with the make functions and lays them out through FormRows. It then hands them
 * over as a FormBoxes, which the wiring functions copy into their handlers, so the boxes must
 * exist before anything is wired. The form's syncing flag keeps parallel lists from moving one
 * another while they are refilled. Typed amounts run from amount and rate to the equivalent and
 * then to the words, and the fill functions copy the result into a VoucherData for printing.
 */
#include "vouchers/VoucherFormParts.h"

#include "ledger/tvAcc_Chart.h"
#include "platform/db/Db.h"
#include "platform/report/DocumentReport.h"
#include "platform/report/Output.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Scrolling.h"
#include "refdata/core/Lookups.h"
#include "services/core/Pricing.h"
#include "shell/Lookups.h"
#include "shell/MF.h"
#include "shell/core/MoneyWords.h"
#include "shell/StatusBar.h"
#include "shell/core/Numbers.h"

#include <QAbstractItemView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vouchers::form {

using money::Amount;

// The three buttons exclude one another because they share a parent. None is checked here, and
// kindOf() reads that state as customers.
void makeKinds(QWidget* form, QRadioButton*& customers, QRadioButton*& vendors, QRadioButton*& others,
               const QString& othersCaption)
{
    customers = new QRadioButton(QStringLiteral("عمـلاء"), form);
    vendors = new QRadioButton(QStringLiteral("مزودون"), form);
    others = new QRadioButton(othersCaption, form);
    customers->setObjectName(QStringLiteral("RB1"));
    vendors->setObjectName(QStringLiteral("RB2"));
    others->setObjectName(QStringLiteral("RB3"));
}

void makeParty(QWidget* form, QComboBox*& code, QComboBox*& name, QComboBox*& account, QToolButton*& chart)
{
    code = combo(form, "EE1");
    name = nameList(combo(form, "EE2"));
    account = combo(form, "EE0");
    // The chart button starts disabled; loadKind() enables it only while the kind is other
    // accounts.
    chart = tool(form, "SpeedButton2");
    chart->setEnabled(false);
}

void makeKey(QWidget* form, QLineEdit*& number, QComboBox*& branch, QComboBox*& branchName, QComboBox*& cashNo,
             QComboBox*& cashName, QComboBox*& boxCurrency)
{
    number = edit(form, "L1");
    branch = combo(form, "ComboBox4");
    branchName = nameList(combo(form, "ComboBox5"));
    cashNo = combo(form, "EE6");
    cashName = nameList(combo(form, "EE7"));
    boxCurrency = combo(form, "XE7");
}

void makeAmounts(QWidget* form, QLineEdit*& amount, QLineEdit*& rate, QLineEdit*& equivalent, QLineEdit*& amountWords,
                 QLineEdit*& equivalentWords)
{
    amount = edit(form, "EE4");
    rate = edit(form, "Edit8");
    equivalent = edit(form, "Edit9");
    amountWords = edit(form, "Edit1");
    equivalentWords = edit(form, "Edit6");
}

// These boxes show stored values. Line boxes can be read-only and still be selected and copied,
// but a check box has no such mode, so it is disabled instead. Code can still set all three.
void makeSaved(QWidget* form, QLineEdit*& compromise, QCheckBox*& tagged, QLineEdit*& tag)
{
    compromise = edit(form, "edtCompromise");
    compromise->setReadOnly(true);
    tagged = check(form, "chk2", QStringLiteral("وسم رقم"));
    tagged->setEnabled(false);
    tag = edit(form, "edttag");
    tag->setReadOnly(true);
}

void makeChangeButtons(QWidget* form, QPushButton*& modify, QPushButton*& cancel, QPushButton*& print,
                       QPushButton*& close)
{
    modify = button(form, "B1", QStringLiteral("تعديل"));
    cancel = button(form, "B2", QStringLiteral("الغاء ايصال"));
    print = button(form, "B3", QStringLiteral("طباعة"));
    close = button(form, "B4", QStringLiteral("خروج"));
}

// Hidden lists that hold data beside the visible ones. A row here belongs to the same row of its
// visible partner, as methodOf() relies on for the method codes, so neither list may be sorted or
// filtered alone.
void makeSavedLists(QWidget* form, QComboBox*& name, QComboBox*& minor, QComboBox*& decimals, QComboBox*& code,
                    QComboBox*& accountDecimals, QComboBox*& methodCodes)
{
    name = combo(form, "XE71", false);
    minor = combo(form, "XE72", false);
    decimals = combo(form, "cbbXE73", false);
    code = combo(form, "XE77", false);
    accountDecimals = combo(form, "cbbxe83", false);
    methodCodes = combo(form, "cbb1", false);
    hideAll({name, minor, decimals, code, accountDecimals, methodCodes});
}

QLabel* makeVoidMark(QWidget* form)
{
    auto* mark = new QLabel(voidMarkText(), form);
    mark->setObjectName(QStringLiteral("LVoid"));
    mark->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    mark->hide();
    return mark;
}

// Returns with syncing still true, so that lists the caller goes on to fill do not move their
// partners. The caller has to set it back to false when it is done, or the paired lists stop
// following each other. The date comes from the server's clock.
void loadChangeLists(const core::Context& ctx, QDateEdit* date, bool& syncing, QComboBox* branch,
                     QComboBox* branchName, QComboBox* methodCodes, QComboBox* methodNames, QComboBox* cashNo,
                     QComboBox* cashName, const CurrencyLists& currencies)
{
    date->setDate(ctx.serverNow().date());
    syncing = true;
    loadBranches(branch, branchName);
    loadPaymentMethods(methodCodes, methodNames);
    loadCashBoxes(cashNo, cashName, nullptr, QStringLiteral("V"));
    loadCurrencies(currencies);
}

void onlyUsable(QWidget* form, const QList<QWidget*>& usable, bool buttonsToo)
{
    for (QWidget* w : form->findChildren<QWidget*>()) {
        const bool box = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QDateEdit*>(w) ||
                         qobject_cast<QCheckBox*>(w) ||
                         (buttonsToo && (qobject_cast<QRadioButton*>(w) || qobject_cast<QToolButton*>(w)));
        // An editable list or a date box contains a line edit of its own, which findChildren()
        // also returns. Checking the parent keeps that inner editor enabled when its box is in the
        // usable list; without it the box would look usable but take no typing.
        if (box && !usable.contains(w) && !usable.contains(w->parentWidget()))
            w->setEnabled(false);
    }
}

void hideAll(std::initializer_list<QWidget*> boxes, bool disable)
{
    for (QWidget* b : boxes) {
        b->hide();
        if (disable)
            b->setEnabled(false);
    }
}

// The grid has no parent until finish() places it in the form's layout, so every FormRows has to
// be finished, once.
FormRows::FormRows(QWidget* form) : form_(form), grid_(new QGridLayout) {}

// The caption takes column 0 and the boxes columns 1, 2 and so on, so boxes at the same position
// line up from row to row.
void FormRows::add(const QString& caption, std::initializer_list<QWidget*> boxes)
{
    grid_->addWidget(new QLabel(caption, form_), row_, 0);
    int col = 1;
    for (QWidget* w : boxes)
        grid_->addWidget(w, row_, col++);
    ++row_;
}

void FormRows::addWide(const QString& caption, QWidget* box)
{
    grid_->addWidget(new QLabel(caption, form_), row_, 0);
    // A column span of -1 stretches the box to the grid's last column, however many boxes the
    // widest row has.
    grid_->addWidget(box, row_, 1, 1, -1);
    ++row_;
}

void FormRows::finish(std::initializer_list<QWidget*> kinds, std::initializer_list<QWidget*> buttons)
{
    auto* kindRow = new QHBoxLayout;
    for (QWidget* k : kinds)
        kindRow->addWidget(k);
    auto* boxes = new QVBoxLayout;
    boxes->addLayout(kindRow);
    boxes->addLayout(grid_);
    auto* buttonRow = new QHBoxLayout;
    for (QWidget* b : buttons)
        buttonRow->addWidget(b);
    auto* layout = new QVBoxLayout(form_);
    // Only the boxes scroll. The button row is added outside the scrolling area, so it stays in
    // view on a small window, and the stretch of 1 gives the spare height to the boxes.
    layout->addWidget(vui::scrollingBoxes(form_, boxes), 1);
    layout->addLayout(buttonRow);
}

// clicked is emitted when the operator presses a button, not when code calls setChecked(), so
// showing a loaded voucher's kind does not run the handler.
void onKind(QWidget* form, const FormBoxes& b, std::function<void(PartyKind)> chosen)
{
    vui::connect(b.customers, &QRadioButton::clicked, form, [chosen] { chosen(PartyKind::Customer); });
    vui::connect(b.vendors, &QRadioButton::clicked, form, [chosen] { chosen(PartyKind::Vendor); });
    vui::connect(b.others, &QRadioButton::clicked, form, [chosen] { chosen(PartyKind::Other); });
}

PartyKind kindOf(const FormBoxes& b)
{
    return b.vendors->isChecked() ? PartyKind::Vendor : b.others->isChecked() ? PartyKind::Other : PartyKind::Customer;
}

// Each of the three lists drives the other two under one flag. Choosing row 4 of the names moves
// codes and accounts to row 4, and their own handlers return at once because the flag is up.
void followParty(const FormBoxes& b, bool& syncing)
{
    follow(b.partyCode, {b.partyName, b.partyAccount}, syncing);
    follow(b.partyName, {b.partyCode, b.partyAccount}, syncing);
    follow(b.partyAccount, {b.partyCode, b.partyName}, syncing);
}

void followPair(QComboBox* a, QComboBox* b, bool& syncing)
{
    follow(a, {b}, syncing);
    follow(b, {a}, syncing);
}

void onPartyExit(const FormBoxes& b, std::function<void(QComboBox*)> left)
{
    for (QComboBox* box : {b.partyCode, b.partyName, b.partyAccount})
        vui::onExit(box, [left, box] { left(box); });
}

// Gives the code on the same row as the chosen name. No chosen row gives -1, and a code that is
// not a number gives 0.
int methodOf(const FormBoxes& b)
{
    const int i = b.methodNames->currentIndex();
    return i >= 0 ? b.methodCodes->itemText(i).toInt() : -1;
}

// The index is written through a reference, so the variable has to live as long as the form. It
// also changes when code moves the list, and becomes -1 when the list is emptied.
void trackMethod(QWidget* form, const FormBoxes& b, int& index)
{
    vui::connect(b.methodNames, &QComboBox::currentIndexChanged, form, [b, &index] { index = methodOf(b); });
}

void chequeOnEnter(QWidget* from, const FormBoxes& b, QWidget* cheque)
{
    // The test is on the row of the method list, not on the method's code: row 1, the second
    // entry, leads to the cheque box and any other row to the statement. The row is read when
    // Enter is pressed, so a later choice counts.
    vui::onEnter(from, [b, cheque] { (b.methodNames->currentIndex() == 1 ? cheque : b.statement)->setFocus(); });
}

void numberKeys(const FormBoxes& b, const SavedBoxes& k)
{
    for (QLineEdit* box : {b.number, k.documentNo, k.entryNo, k.userSign})
        vui::allowDigitsOnly(box);
    vui::allowDigitsOnly(b.partyCode);
    for (QWidget* box : std::initializer_list<QWidget*>{b.number, k.documentNo, k.entryNo, k.userSign})
        moveOnEnter(box, b.partyCode);
}

void wireNewButtons(vui::Form* form, QToolButton* boxChart, int boxCode, QToolButton* otherChart, int otherCode,
                    QToolButton* nextNumber, std::function<void()> next, QPushButton* save,
                    std::function<void()> saving, QPushButton* exit, QMenu*& menu, QAction*& item)
{
    vui::connect(boxChart, &QToolButton::clicked, form, [form, boxCode] { TtvAcc_Chart::ShowPicker(boxCode, form); });
    vui::connect(otherChart, &QToolButton::clicked, form,
                 [form, otherCode] { TtvAcc_Chart::ShowPicker(otherCode, form); });
    vui::connect(nextNumber, &QToolButton::clicked, form, [next] { next(); });
    vui::connect(save, &QPushButton::clicked, form, [saving] { saving(); });
    vui::connect(exit, &QPushButton::clicked, form, [form] { form->Close(); });
    // Esc closes the voucher, not the program: the form takes the key before
    // the main window's exit item sees it.
    const vui::CloseMenu closing = vui::addCloseMenu(form);
    menu = closing.menu;
    item = closing.item;
}

// The form supplies what modify, void and print do; closing is the same everywhere. menu and item
// are outputs, filled from the close menu added last.
void wireChangeButtons(vui::Form* form, QPushButton* modify, std::function<void()> modifying, QPushButton* cancel,
                       std::function<void()> cancelling, QPushButton* print, std::function<void()> printing,
                       QPushButton* close, QMenu*& menu, QAction*& item)
{
    vui::connect(modify, &QPushButton::clicked, form, [modifying] { modifying(); });
    vui::connect(cancel, &QPushButton::clicked, form, [cancelling] { cancelling(); });
    vui::connect(print, &QPushButton::clicked, form, [printing] { printing(); });
    vui::connect(close, &QPushButton::clicked, form, [form] { form->Close(); });
    const vui::CloseMenu closing = vui::addCloseMenu(form);
    menu = closing.menu;
    item = closing.item;
}

bool escCloses(vui::Form* form, QKeyEvent* event)
{
    // Esc together with Ctrl or Alt is left to others, while Shift+Esc still closes. Returning
    // true tells the caller that the key has been used.
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        form->Close();
        return true;
    }
    return false;
}

// Both lists are filled in one loop, so a branch's id and name share a row. Filling changes the
// current index, which is why loadChangeLists() raises syncing first. The first branch ends up
// selected; with no branches the index stays -1.
void loadBranches(QComboBox* ids, QComboBox* names)
{
    ids->clear();
    names->clear();
    for (const lookups::Branch& b : lookups::branches(MF->MyConnection2)) {
        ids->addItem(QString::number(b.bid));
        names->addItem(b.bname);
    }
    ids->setCurrentIndex(0);
    names->setCurrentIndex(0);
}

// Refilling selects rows by itself, so the flag stays up until the lists have been emptied again.
// The form is left with the new kind's parties listed and none chosen.
void loadKind(const FormBoxes& b, QToolButton* chart, PartyKind kind, bool& syncing, const QString& withoutCustomer,
              PartyList list)
{
    chart->setEnabled(kind == PartyKind::Other);
    syncing = true;
    loadParties(kind, b.partyCode, b.partyName, b.partyAccount, withoutCustomer, list);
    emptyAll({b.partyCode, b.partyName, b.partyAccount});
    syncing = false;
}

// The flag is false afterwards whatever it was before, so a call inside a longer quiet stretch
// would end that stretch early. The same holds for loadKind(), emptyForm() and emptyVoucher().
void emptyQuietly(std::initializer_list<QComboBox*> boxes, bool& syncing)
{
    syncing = true;
    emptyAll(boxes);
    syncing = false;
}

// An account that is not in the list is still shown, as plain text with index -1, so a stored
// voucher keeps its box even when the operator's list lacks it.
void chooseBox(QComboBox* box, const QString& account)
{
    box->setCurrentIndex(box->findText(account.trimmed()));
    if (box->currentIndex() < 0)
        box->setEditText(account.trimmed());
}

// Unlike chooseBox(), an unlisted code changes nothing: the box keeps its present choice.
void chooseListed(QComboBox* box, const QString& code)
{
    const int i = box->findText(code.trimmed());
    if (i >= 0)
        box->setCurrentIndex(i);
}

QString inWords(const Amount& amount, const QString& currency)
{
    return money::Convert_Number_To_Money_Word(MF->MyConnection1, amount, currency);
}

// The words are built from the texts now in the boxes, so this has to run after the last change to
// an amount, an equivalent or a currency.
void setWords(const FormBoxes& b)
{
    b.amountWords->setText(inWords(b.typedAmount(), b.boxCurrency->currentText()));
    b.equivalentWords->setText(inWords(b.typedEquivalent(), b.accountCurrency->currentText()));
}

void zeroWhenEmpty(QLineEdit* box)
{
    if (box->text().trimmed().isEmpty())
        box->setText(QStringLiteral("0"));
}

// The text is read with `places` decimals and shown rounded to `shownPlaces`. Both are held to 0
// to 4, so 6 counts as 4 and -1 as 0.
void showAmount(QLineEdit* amount, int places, int shownPlaces)
{
    // A text that is no amount stays as typed: the save refuses it with its
    // message, instead of a zero taking its place.
    const std::optional<Amount> a = services::readAmount(amount->text(), qBound(0, places, 4));
    if (a)
        amount->setText(a->rounded(qBound(0, shownPlaces, 4)).toString());
}

// Works only when the rate is empty, and then sets rate and currency together: a rate of one goes
// with the local currency. A rate already there leaves both boxes alone. Without orTyped, a local
// currency missing from the list leaves the box with no selection.
void rateOrLocal(QLineEdit* rate, QComboBox* boxCurrency, bool orTyped)
{
    if (!rate->text().trimmed().isEmpty())
        return;
    rate->setText(kRateOne);
    const QString local = MF->context().localCurrency;
    if (orTyped)
        chooseText(boxCurrency, local);
    else
        boxCurrency->setCurrentIndex(boxCurrency->findText(local));
}

// Equal currencies need no lookup and get one. Only the rate changes here; the equivalent and the
// words stay as they were until followRate() and setWords() run.
void fetchRate(const FormBoxes& b)
{
    const QString from = b.boxCurrency->currentText(), to = b.accountCurrency->currentText();
    b.rate->setText(from != to ? GetExchangeRate(from, to).toString() : kRateOne);
}

void followRate(const FormBoxes& b, int places)
{
    // An amount of 100 at a rate of 0.71 with 2 places gives 71. The words are not touched, so a
    // caller that shows them calls setWords() next.
    b.equivalent->setText(b.typedAmount().times(b.typedRate(), qBound(0, places, 4)).toString());
}

void rateTyped(const FormBoxes& b)
{
    if (b.rate->text().trimmed().isEmpty())
        b.rate->setText(QStringLiteral("1"));
    // The typed rate is read and written back before it is used, so the multiplication starts from
    // the same figure the operator sees.
    b.rate->setText(b.typedRate().toString());
    // The equivalent follows the rate shown, so the voucher never keeps an
    // amount that another rate made.
    followRate(b);
    setWords(b);
}

// Runs on every change of either currency text, typed or set by code. When both name the same
// currency, ignoring case and outer spaces, the rate becomes one and the equivalent repeats the
// amount: 250 stays 250. Two empty boxes do not count as equal. With an empty or unreadable amount
// only the rate is set.
void sameCurrencyRateOne(QWidget* form, const FormBoxes& b)
{
    auto check = [b] {
        const QString from = b.boxCurrency->currentText().trimmed(), to = b.accountCurrency->currentText().trimmed();
        if (from.isEmpty() || from.compare(to, Qt::CaseInsensitive) != 0)
            return;
        b.rate->setText(kRateOne);
        if (b.amount->text().trimmed().isEmpty())
            return;
        // The decimals are read through a pointer at each change, so the places of the currency in
        // force at that moment apply.
        const std::optional<Amount> a = services::readAmount(b.amount->text(), qBound(0, *b.amountPlaces, 4));
        if (!a)
            return;
        b.equivalent->setText(a->toString());
        setWords(b);
    };
    vui::connect(b.boxCurrency, &QComboBox::currentTextChanged, form, check);
    vui::connect(b.accountCurrency, &QComboBox::currentTextChanged, form, check);
}

// A document that was only shown on screen counts as NoPrinter, since it did not reach paper. The
// switch has no default, so a compiler can warn when a new Printout value is not handled; the last
// return covers Failed.
PrintEnd printEnd(vrep::Printout p)
{
    switch (p) {
    case vrep::Printout::Printed: return PrintEnd::Printed;
    case vrep::Printout::Shown:
    case vrep::Printout::NoPrinter: return PrintEnd::NoPrinter;
    case vrep::Printout::Failed: break;
    }
    return PrintEnd::Failed;
}

void wirePrintAgain(QWidget* form, QPushButton* printAgain, std::function<PrintEnd()> print,
                    std::function<void()> reset)
{
    printAgain->hide();
    vui::connect(printAgain, &QPushButton::clicked, form, [printAgain, print, reset] {
        vrep::AskedPrint asked;
        const PrintEnd end = print();
        // After a failed print the button stays and reset() is not called, so the form keeps its
        // voucher and the operator can try again.
        if (end != PrintEnd::Printed && end != PrintEnd::NoPrinter)
            return;
        printAgain->hide();
        reset();
    });
}

void equivalentLeft(const FormBoxes& b)
{
    // The equivalent typed fixes the rate.
    if (equivalentTyped(b.amount, *b.amountPlaces, b.rate, b.equivalent, *b.equivalentPlaces))
        setWords(b);
}

// The form passes in the function that finds the next number; only the check of the two boxes is
// shared here.
void proposeNumber(const FormBoxes& b, QString (*next)(int officeId, const QString& currency, const QString& box))
{
    // Before a box and its currency are chosen no voucher is numbered under
    // them: the first number.
    if (b.cashNo->currentText().trimmed().isEmpty() || b.boxCurrency->currentText().isEmpty()) {
        b.number->setText(core::sixDigits(1));
        return;
    }
    b.number->setText(next(MF->GenOfficeID, b.boxCurrency->currentText(), b.cashNo->currentText().trimmed()));
}

// Takes the boxes as they stand. The words are copied from their boxes and not worked out again,
// so setWords() has to have run for the amounts shown.
void fillPrint(VoucherData& v, const FormBoxes& b)
{
    v.number = b.number->text();
    v.date = b.date->date();
    v.partyCode = b.partyCode->currentText();
    v.partyName = b.partyName->currentText();
    v.payer = b.payer->text();
    v.statement = b.statement->currentText();
    v.amount = b.typedAmount();
    v.currency = b.boxCurrency->currentText();
    v.method = b.methodNames->currentText();
    v.words = b.amountWords->text();
    v.equivalent = b.typedEquivalent();
    v.accountCurrency = b.accountCurrency->currentText();
    v.rate = b.rate->text();
    v.equivalentWords = b.equivalentWords->text();
    v.cheque = b.cheque->text();
    v.bank = b.bank->currentText();
    v.cashAccount = b.cashNo->currentText() + QStringLiteral(" - ") + b.cashName->currentText();
}

void fillNewPrint(VoucherData& v, const FormBoxes& b, const QString& entityNo, const QString& month, qint64 seqsn)
{
    fillPrint(v, b);
    TMF* mf = MF;
    // An entry number 15 in month 3 prints as "15 / 3".
    v.entry = entityNo + QStringLiteral(" / ") + month;
    v.cashier = mf->SB1->panelText(9) + QStringLiteral(" - ") + mf->SB1->panelText(6);
    v.branch = mf->GenBranchName;
    v.seqsn = seqsn;
}

// Starts from fillPrint() and then replaces the statement, so that order has to stay. A statement
// "Rent" with document number 42 prints as "Rent - 42", and the handed statement is the same text.
void fillSavedPrint(VoucherData& v, const FormBoxes& b, const SavedBoxes& k, bool withNumber, bool reprint)
{
    fillPrint(v, b);
    v.logo = vrep::logoFile({QStringLiteral("C:\\Vantoro\\logo.bmp")});
    v.statement = b.statement->currentText() + QStringLiteral(" - ") + k.documentNo->text();
    v.handedStatement = v.statement;
    v.entry = k.entryNo->text();
    vdb::Query q(MF->MyConnection2);
    // The cashier is the user whose sign the voucher carries, not the one who is printing now. An
    // unknown sign prints as N / A; with withNumber the user's number comes before the name.
    q.setSql(QStringLiteral("Select userid, username from login where usersign= :x1"));
    q.bind(QStringLiteral("x1"), k.userSign->text());
    q.open();
    if (q.eof())
        v.cashier = QStringLiteral("N / A");
    else
        v.cashier = withNumber ? q.field(0).asString() + QStringLiteral(" - ") + q.field(1).asString()
                               : q.field(1).asString();
    q.close();
    if (reprint)
        v.copyMark = QStringLiteral(" Copy     نسخة");
}

// Hands back `loaded` unchanged, so a caller can show the message and leave in a single condition.
bool loadedOrSay(bool loaded, const QString& message, vui::MsgType type)
{
    if (!loaded)
        vui::messageDlg(message, type, vui::mbOK);
    return loaded;
}

// Every check box under the form is cleared, even one listed in `keep`, which protects boxes from
// emptyBoxesExcept() only. The date goes back to the workstation's day.
void emptyForm(QWidget* form, QDateEdit* date, bool& syncing, const QList<QWidget*>& keep)
{
    date->setDate(MF->context().workstationNow().date());
    for (QCheckBox* c : form->findChildren<QCheckBox*>())
        c->setChecked(false);
    syncing = true;
    emptyBoxesExcept(form, keep);
    syncing = false;
}

// A reprint has nothing to edit, so it goes straight to the print button; otherwise work starts at
// the party.
void focusAfterLoad(QWidget* party, QWidget* print, bool reprint)
{
    QWidget* next = reprint ? print : party;
    if (vui::canFocus(next))
        next->setFocus();
}

// Lighter than emptyForm(): the date is not reset here, and of the check boxes only the tag mark
// is cleared.
void emptyVoucher(QWidget* form, const QList<QWidget*>& keep, QCheckBox* tagged, bool& syncing)
{
    syncing = true;
    emptyBoxesExcept(form, keep);
    syncing = false;
    tagged->setChecked(false);
}

// An empty box gives -1 and is left empty. Otherwise the number is returned and the box rewritten
// in its six-digit form. A text that is no whole number gives 0, the same as a typed zero.
qint64 typedNumber(QLineEdit* number)
{
    if (number->text().trimmed().isEmpty())
        return -1;
    const qint64 n = number->text().trimmed().toLongLong();
    number->setText(core::sixDigits(n));
    return n;
}

} // namespace vouchers::form
