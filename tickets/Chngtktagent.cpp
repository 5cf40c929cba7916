/*
 * Looks a refund up when the ticket box is left, fills the form from it, and on saving builds a
 * request from the boxes for tickets::reassignRefund, then empties the form for the next one. The
 * customers stand in two pairs of number and name, EE1 with EE2 and CBB1 with CB22. All four lists
 * are filled in one pass from one source, so an index means the same customer in each, and
 * pairExit and E8Exit depend on that. The handlers for leaving a box do the checks and lookups,
 * and each returns early on an empty box.
 */
#include "tickets/Chngtktagent.h"

#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/ShowOutcome.h"
#include "services/core/MoveServices.h"
#include "shell/ReportWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

vui::FormRef<TChngtktagent> Chngtktagent;

using money::Amount;

namespace {

// A maxLength of 0 leaves Qt's own limit in place.
QLineEdit* line(QWidget* form, const char* name, int maxLength = 0)
{
    auto* e = new QLineEdit(form);
    e->setObjectName(QLatin1String(name));
    if (maxLength)
        e->setMaxLength(maxLength);
    return e;
}

// The box is editable so that a customer can be typed. NoInsert keeps Enter from adding the typed
// text to the list, which would put that list out of step with its twin.
QComboBox* combo(QWidget* form, const char* name)
{
    auto* c = new QComboBox(form);
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

// The pattern must match the whole text. The validator checks typing only: setText from code
// passes it by. It is a child of the box and is deleted with it.
void only(QLineEdit* e, const char* pattern)
{
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(pattern)), e));
}

} // namespace

TChngtktagent::TChngtktagent(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("Chngtktagent"));
    setWindowTitle(QStringLiteral("اضافة عمولة ترجيع "));
    resize(640, 360);
    T444 = line(this, "T444", 3);
    T4 = line(this, "T4");
    E8 = line(this, "E8", 13);
    Edit3 = line(this, "Edit3");
    Edit3->setToolTip(QStringLiteral("الجهة الاصلية للترجيع"));
    EE1 = combo(this, "EE1");
    EE2 = combo(this, "EE2");
    Edit1 = line(this, "Edit1");
    Edit1->setReadOnly(true);
    Edit2 = line(this, "Edit2");
    DTP1 = reportui::dateBox(this, "DTP1");
    DTP1->setDocumentDate(true);  // the refund's new date
    CheckBox1 = new QCheckBox(QStringLiteral("التاريخ"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CBB1 = combo(this, "CBB1");
    CB22 = combo(this, "CB22");
    B1 = reportui::button(this, "B1", QStringLiteral("حفظ  - F11   "));
    BitBtn1 = reportui::button(this, "BitBtn1", QStringLiteral("تراجع"));
    B3 = reportui::button(this, "B3", QStringLiteral("خروج - ESC  "));
    only(T444, "[0-9]*");
    only(E8, "[0-9-]*");
    only(Edit3, "[0-9]*");
    // Digits with at most one point, so a minus sign cannot be typed. An empty text and a lone "."
    // still get through, which is why B1Click parses the amount again.
    only(Edit2, "[0-9]*\\.?[0-9]*");

    auto* grid = new QGridLayout;
    auto label = [this](const QString& text) { return new QLabel(text, this); };
    grid->addWidget(label(QStringLiteral("الخطوط")), 0, 0);
    grid->addWidget(T444, 0, 1);
    grid->addWidget(T4, 0, 2, 1, 2);
    grid->addWidget(label(QStringLiteral("رقم التذكرة")), 1, 0);
    grid->addWidget(E8, 1, 1);
    grid->addWidget(label(QStringLiteral("الجهة الاصلية")), 1, 2);
    grid->addWidget(Edit3, 1, 3);
    grid->addWidget(label(QStringLiteral("الجهــة")), 2, 0);
    grid->addWidget(EE1, 2, 1);
    grid->addWidget(EE2, 2, 2, 1, 2);
    grid->addWidget(label(QStringLiteral("اسم المسافر")), 3, 0);
    grid->addWidget(Edit1, 3, 1, 1, 3);
    grid->addWidget(label(QStringLiteral("الجهة الجديدة")), 4, 0);
    grid->addWidget(CBB1, 4, 1);
    grid->addWidget(CB22, 4, 2, 1, 2);
    grid->addWidget(label(QStringLiteral("عمولة ترجيع")), 5, 0);
    grid->addWidget(Edit2, 5, 1);
    grid->addWidget(CheckBox1, 5, 2);
    grid->addWidget(DTP1, 5, 3);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {B1, BitBtn1, B3})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addStretch();

    // Number and name lists stay on one index.
    for (auto [number, name] : {std::pair{EE1, EE2}, std::pair{CBB1, CB22}}) {
        // activated comes from the user's choice and not from setCurrentIndex, so the two
        // connections do not set each other off.
        vui::connect(number, &QComboBox::activated, this, [name](int i) { name->setCurrentIndex(i); });
        vui::connect(name, &QComboBox::activated, this, [number](int i) { number->setCurrentIndex(i); });
        // The customer being left is tested by its number, the new one by
        // the box left.
        const bool current = number == EE1;
        vui::onExit(number, [this, number, name] { pairExit(number, number, name); });
        vui::onExit(name, [this, number, name, current] { pairExit(current ? number : name, number, name); });
    }
    // textEdited comes from typing only, so the name T444Exit writes here does not clear the
    // number. A name typed by hand does clear it, and E8Exit then looks nothing up until a number
    // is entered again.
    vui::connect(T4, &QLineEdit::textEdited, this, [this] { T444->clear(); });
    vui::onExit(T444, [this] { T444Exit(); });
    vui::onEnter(T444, [this] { E8->setFocus(); });
    for (QLineEdit* e : {E8, Edit1}) {
        vui::onExit(e, [this] { E8Exit(); });
        vui::onEnter(e, [this] { CBB1->setFocus(); });
    }
    vui::onEnter(CBB1, [this] { Edit2->setFocus(); });
    // The refund keeps its own date unless "التاريخ" is ticked: till then
    // the box is greyed, showing that date.
    DTP1->setEnabled(false);
    DTP1->setToolTip(QStringLiteral("يؤخذ هذا التاريخ عند تأشير «التاريخ»"));
    vui::connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        DTP1->setEnabled(on);
        if (on)
            DTP1->setFocus();
    });
    // The cast gives both branches one type, as a date box and a button have no common pointer
    // type the compiler would pick. Enter goes to the date only while CheckBox1 has opened it,
    // otherwise straight to saving.
    vui::onEnter(Edit2, [this] { (DTP1->isEnabled() ? static_cast<QWidget*>(DTP1) : B1)->setFocus(); });
    vui::onEnter(DTP1, [this] { B1->setFocus(); });
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { Close(); });
}

TChngtktagent::~TChngtktagent() = default;

void TChngtktagent::FormShow()
{
    DTP1->setDate(reportui::today());
    Edit2->setText(money::formatOf(reportui::places()));
    for (QComboBox* c : {EE1, EE2, CBB1, CB22})
        c->clear();
    // One customer adds one item to each of the four lists. Skipping or sorting one list alone
    // would pair numbers with the wrong names.
    for (const services::CustomerChoice& c : services::moveCustomers(reportui::context())) {
        EE1->addItem(c.number);
        CBB1->addItem(c.number);
        EE2->addItem(c.name);
        CB22->addItem(c.name);
    }
    // The first item added to an empty combo box becomes its current one, so without this the
    // first customer would look chosen. The edit text is cleared separately because
    // setCurrentIndex(-1) leaves typed text alone when the index is already -1.
    for (QComboBox* c : {EE1, EE2, CBB1, CB22}) {
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    // The current customer comes from the refund, so its boxes stay closed until a lookup in
    // E8Exit finds nothing.
    setCustomerBoxes(false);
    T444->setFocus();
}

bool TChngtktagent::FormKeyDown(QKeyEvent* event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    if (event->key() == Qt::Key_Escape) {
        Close();
        return true;
    }
    if (event->key() == Qt::Key_F11) {
        B1Click();
        return true;
    }
    return false;
}

void TChngtktagent::setCustomerBoxes(bool enabled)
{
    EE1->setEnabled(enabled);
    EE2->setEnabled(enabled);
}

// Looks the text of the tested box up in its own list and moves both boxes of the pair to the
// index found. With "12" and "15" in CBB1, leaving it with "15" gives index 1 and sets CBB1 and
// CB22 to 1. Leaving it with "1" matches nothing, since the whole text is compared, so a message
// is shown and both boxes are emptied.
void TChngtktagent::pairExit(QComboBox* tested, QComboBox* number, QComboBox* name)
{
    const QString text = tested->currentText();
    // An empty box is let through without a message, so that the user can pass over it.
    if (text.isEmpty() || tested->findText(text, Qt::MatchExactly) >= 0) {
        const int i = tested->findText(text, Qt::MatchExactly);
        if (i >= 0) {
            number->setCurrentIndex(i);
            name->setCurrentIndex(i);
        }
        return;
    }
    vui::messageDlg(QStringLiteral("هذا الرقم غير موجود"), vui::MsgType::Error, vui::mbOK);
    for (QComboBox* c : {number, name}) {
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
}

void TChngtktagent::T444Exit()
{
    const QString code = T444->text().trimmed();
    if (code.isEmpty())
        return;
    T4->setText(services::vendorNameOfCode(reportui::context(), code));
}

// Runs the lookup only when both the airline and the ticket number are there. If no refund is
// found, the current customer's boxes are opened and take the focus. If one is found, its data
// replaces what the boxes held and they are closed again.
void TChngtktagent::E8Exit()
{
    if (E8->text().trimmed().isEmpty() || T444->text().trimmed().isEmpty())
        return;
    const std::optional<tickets::FoundRefund> f =
        tickets::findRefund(reportui::context(), T444->text(), E8->text());
    if (!f) {
        vui::messageDlg(QStringLiteral("لا توجد تذكرة مرجعة بهذا الرقم لشركة الخطوط"), vui::MsgType::Error, vui::mbOK);
        setCustomerBoxes(true);
        EE1->setFocus();
        return;
    }
    Edit1->setText(f->paxname);
    // The commission is shown without its sign, so -12.5 is formatted as 12.5.
    Edit2->setText(f->extracomm.abs().format(money::formatOf(reportui::places())));
    // The list holds numbers as text, so the id is turned into plain decimal text before the exact
    // comparison.
    const int i = EE1->findText(QString::number(f->agentId), Qt::MatchExactly);
    for (QComboBox* c : {EE1, EE2, CBB1, CB22}) {
        // The new customer starts out as the present one, and the user then changes CBB1 or CB22.
        // An index of -1, for a customer not in the list, leaves all four without a choice.
        c->setCurrentIndex(i);
        if (i < 0)
            c->setEditText(QString());
    }
    // A customer missing from the list still shows by number, and B1Click reads the number from
    // this text. This has to follow the loop, which empties the box.
    if (i < 0)
        EE1->setEditText(QString::number(f->agentId));
    Edit3->setText(f->oldagentid);
    // A refund without a valid date leaves the date box as it was.
    if (f->xdate.isValid())
        DTP1->setDate(f->xdate);
    setCustomerBoxes(false);
    CBB1->setFocus();
}

void TChngtktagent::B1Click()
{
    const core::Context& ctx = reportui::context();
    // An empty commission is replaced by the form's starting text instead of being refused.
    if (Edit2->text().trimmed().isEmpty())
        Edit2->setText(money::formatOf(reportui::places()));
    const std::optional<Amount> commission =
        Amount::parse(Edit2->text(), reportui::places(), money::ParseOptions{.allowGrouping = true});
    if (!commission) {
        vui::messageDlg(QStringLiteral("عمولة الترجيع غير صحيحة"), vui::MsgType::Error, vui::mbOK);
        Edit2->setFocus();
        return;
    }
    tickets::RefundMoveRequest r;
    // The refund is looked up again from the boxes as they stand: the one
    // saved is the one they name.
    if (const auto f = tickets::findRefund(ctx, T444->text(), E8->text()))
        r.refund = *f;
    // Set after the copy above, which would otherwise overwrite it. If the lookup found nothing,
    // the rest of r.refund keeps its defaults and the request still goes to reassignRefund.
    r.refund.airline = T444->text().trimmed();
    r.ticketBox = E8->text().trimmed();
    r.oldAgent = Edit3->text();
    r.customerNo = EE1->currentText();
    r.customerName = EE2->currentText();
    r.newCustomerNo = CBB1->currentText();
    r.newCustomerName = CB22->currentText();
    r.commission = *commission;
    // Without the tick r.date keeps its default, so the date shown in the greyed box is not sent.
    if (CheckBox1->isChecked())
        r.date = DTP1->date();
    core::Outcome<> out = tickets::reassignRefund(ctx, r);
    // When the move does not go through, the boxes keep their contents so that the user can
    // correct them and save again.
    if (!vui::showOutcome(this, out))
        return;
    vui::showCompletion(out);
    BitBtn1Click();
}

void TChngtktagent::BitBtn1Click()
{
    // Unticking sets off the toggled handler, which also disables DTP1.
    CheckBox1->setChecked(false);
    for (QLineEdit* e : {T444, T4, E8, Edit3, Edit1, Edit2})
        e->clear();
    for (QComboBox* c : {EE1, EE2, CBB1, CB22}) {
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    Edit2->setText(money::formatOf(reportui::places()));
    DTP1->setDate(reportui::today());
    // The focus moves last. The box being left is empty by then, so its handler returns without a
    // lookup or a message.
    T444->setFocus();
}
