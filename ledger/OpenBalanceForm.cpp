/*
 * Runs the entry of one opening balance, from choosing a party to the save. FormShow loads the
 * currencies and has the derived window fill the party lists, which listChanged then keeps on the
 * same index. Choosing a currency brings up its rate, and either save button gathers the boxes
 * into an openbal::Input for openbal::save, which decides whether the entry is accepted. The flag
 * syncing_ is set while the code itself moves the lists, so that their signals do not start
 * another round.
 */
#include "ledger/OpenBalanceForm.h"

#include "platform/clock/Clock.h"
#include "platform/db/Db.h"
#include "platform/ui/Boxes.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/ShowOutcome.h"
#include "platform/ui/Handlers.h"
#include "shell/MF.h"
#include "refdata/core/Lookups.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The operator may type in the list to find an item. NoInsert stops Enter from adding the typed
// text as a new item, which would put the parallel lists out of step.
QComboBox* list(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

QLineEdit* edit(QWidget* parent, const QString& name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    return box;
}

// The amount box: digits, backspace, Enter and one decimal point.
void amountKeys(QLineEdit* box) { vui::applyKeyFilter(box, vui::KeyFilter::Decimal); }

// The target is tested when Enter is pressed and not when the connection is made, so a box
// disabled or hidden later is not given the focus.
void moveOnEnter(QWidget* from, QWidget* to)
{
    vui::onEnter(from, [to] {
        if (to->isEnabled() && to->isVisible())
            to->setFocus();
    });
}

} // namespace

// The lists are made here but filled in FormShow, because fillParties is virtual and the derived
// part does not exist yet while this constructor runs.
OpenBalanceForm::OpenBalanceForm(openbal::Party party, const Labels& labels, QWidget* parent)
    : vui::Form(parent), party_(party), labels_(labels)
{
    setObjectName(labels.objectName);
    setWindowTitle(labels.caption);

    EE1 = list(this, "EE1");
    EE2 = list(this, "EE2");
    // EE3 is null in a window without an account list, so code that uses it has to test it first
    // or go through lists().
    EE3 = labels.hasAccountList ? list(this, "EE3") : nullptr;
    auto* date = new vui::DateEdit(this);
    date->setObjectName(QStringLiteral("DTP1"));
    date->setDocumentDate(true);
    DTP1 = date;
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    edtRate = edit(this, QStringLiteral("edtRate"));
    E2 = edit(this, QStringLiteral("E2"));
    // Made in the order they stand, which is Tab's: the statement before
    // the offset account, so that Tab from the amount does not land in the
    // offset account and the statement typed there replace it.
    description = edit(this, labels.descriptionName);
    edtOffset = edit(this, QStringLiteral("edtOffset"));

    auto* grid = new QGridLayout;
    int row = 0;
    auto add = [&](const QString& label, QWidget* w) {
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(w, row++, 1);
    };
    add(labels.numberLabel, EE1);
    add(QStringLiteral("الاسم"), EE2);
    if (EE3)
        add(QStringLiteral("الحساب"), EE3);
    add(QStringLiteral("التاريخ"), DTP1);
    add(QStringLiteral("العملة"), ComboBox1);
    add(QStringLiteral("سعر الصرف"), edtRate);
    add(QStringLiteral("القيمة"), E2);
    add(QStringLiteral("البيــــان"), description);
    add(QStringLiteral("الحساب المقابل"), edtOffset);

    auto button = [this](const QString& name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        return b;
    };
    debitButton = button(labels.debitName, labels.debitText);
    creditButton = button(labels.creditName, labels.creditText);
    B3 = button(QStringLiteral("B3"), QStringLiteral("خروج"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {debitButton, creditButton, B3})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    for (QComboBox* l : lists()) {
        vui::connect(l, &QComboBox::currentIndexChanged, this, [this, l] { listChanged(l); });
        vui::onExit(l, [this] { listExit(); });
        // From the number Enter goes on to the date; from the name or the account it goes straight
        // to the amount.
        moveOnEnter(l, l == EE1 ? static_cast<QWidget*>(DTP1) : E2);
    }
    moveOnEnter(DTP1, ComboBox1);
    moveOnEnter(ComboBox1, E2);
    moveOnEnter(E2, description);
    moveOnEnter(description, debitButton);
    amountKeys(E2);
    amountKeys(edtRate);
    vui::connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { currencyChanged(); });
    vui::connect(debitButton, &QPushButton::clicked, this, [this] { saveDebit(); });
    vui::connect(creditButton, &QPushButton::clicked, this, [this] { saveCredit(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { B3Click(); });
}

QList<QComboBox*> OpenBalanceForm::lists() const
{
    QList<QComboBox*> l{EE1, EE2};
    if (EE3)
        l << EE3;
    return l;
}

void OpenBalanceForm::FormShow()
{
    DTP1->setDate(vclock::nowLocal().date());
    ComboBox1->clear();
    ComboBox1->addItems(lookups::currencyCodes(MF->MyConnection1));
    // Filling an empty combo box makes Qt select its first item, so the choice is taken back here.
    // The party lists get the same treatment after fillParties.
    ComboBox1->setCurrentIndex(-1);
    edtRate->clear();
    for (QComboBox* l : lists())
        l->clear();
    fillParties();
    for (QComboBox* l : lists())
        l->setCurrentIndex(-1);
    edtOffset->setText(openbal::offsetAccount(MF->context()));
    EE1->setFocus();
}

void OpenBalanceForm::listChanged(QComboBox* changed)
{
    if (syncing_)
        return;
    // Setting another list's index emits its own change signal, which comes back into this method;
    // the flag makes that inner call return at once. Choosing item 3 by name thus sets the number
    // and the account to item 3 and stops there.
    syncing_ = true;
    const int index = changed->currentIndex();
    for (QComboBox* l : lists()) {
        if (l == changed)
            continue;
        l->setCurrentIndex(index);
        if (index < 0)
            l->setEditText(QString());
    }
    syncing_ = false;
}

void OpenBalanceForm::listExit()
{
    // Runs on leaving any of the lists, but the number in EE1 alone decides. An empty number is
    // left as it is.
    const QString text = EE1->currentText();
    if (text.isEmpty() || EE1->findText(text) >= 0)
        return;
    syncing_ = true;
    for (QComboBox* l : lists()) {
        l->setCurrentIndex(-1);
        l->setEditText(QString());
    }
    syncing_ = false;
}

void OpenBalanceForm::currencyChanged()
{
    const QString xcurr = ComboBox1->currentText();
    if (xcurr.isEmpty()) {
        edtRate->clear();
        return;
    }
    const core::Context& ctx = MF->context();
    const money::Rate rate = openbal::rateOf(ctx, xcurr);
    // A currency without a rate leaves the box blank for the operator to fill in, so that no 0 is
    // shown as if it were a rate.
    edtRate->setText(rate.isZero() ? QString() : rate.toString());
    // The local currency is always at 1.
    edtRate->setReadOnly(rate == money::Rate::one() && xcurr.compare(ctx.localCurrency, Qt::CaseInsensitive) == 0);
}

QString OpenBalanceForm::doneMessage(ledger::Side) const
{
    return QStringLiteral("تم ضبط الرصيد الافتتاحي لهذه الجهة بنجاح");
}

void OpenBalanceForm::saveSide(ledger::Side side)
{
    const core::Context& ctx = MF->context();
    openbal::Input in;
    in.party = party_;
    // Text typed without an item being selected is not passed on as a party; the number then goes
    // to the save empty.
    in.partyNo = EE1->currentIndex() >= 0 ? EE1->currentText() : QString();
    in.date = DTP1->date();
    in.xcurr = ComboBox1->currentText();
    // A rate that cannot be read becomes a default Rate, and judging it is left to openbal::save.
    // The amount is handed over as typed.
    in.rate = money::Rate::parse(edtRate->text().trimmed()).value_or(money::Rate());
    in.amountText = E2->text();
    in.side = side;
    in.description = description->text();
    in.offsetAccno = edtOffset->text();

    // Cheap checks first, so the question comes only for a save that can go through.
    if (labels_.confirm && !in.partyNo.trimmed().isEmpty() && !E2->text().trimmed().isEmpty()
        && !in.xcurr.isEmpty()) {
        // When the party, amount or currency is missing the question is skipped, and the save is
        // called at once to report what is wrong.
        const QString question = QStringLiteral("هل ترغب فعلاً باضافة رصيد افتتاحي بتاريخ  ") +
                                 vui::formatDate(in.date) + QStringLiteral(" ") + QStringLiteral("وقيمة اجمالية") +
                                 E2->text();
        if (vui::messageDlg(question, vui::MsgType::Warning, vui::mbYesNo) != vui::mrYes)
            return;
    }
    auto r = openbal::save(ctx, in);
    if (!vui::showOutcome(this, r)) {
        // The outcome may name the box at fault. When it names none, or one this window does not
        // have, the focus goes to the party number. The search goes by object name, so the names
        // set in the constructor matter here.
        if (r.focus.isEmpty() || !findChild<QWidget*>(r.focus))
            EE1->setFocus();
        return;
    }
    // Set only after a successful save, so a refused one leaves the numbers of the entry before.
    GenEntityNo = QString::number(r.numbers.key.entityNo);
    GenEntityMonth = r.numbers.key.mon;
    vui::messageDlg(doneMessage(side), vui::MsgType::Confirmation, vui::mbOK);

    syncing_ = true;
    for (QComboBox* l : lists()) {
        l->setCurrentIndex(-1);
        l->setEditText(QString());
    }
    syncing_ = false;
    E2->clear();
    // The window that asks before saving starts afresh, while the others keep currency and
    // description for the next party. The date and the offset account stay in both cases.
    if (labels_.confirm) {
        ComboBox1->setCurrentIndex(-1);
        description->clear();
    }
    EE1->setFocus();
}
