/*
 * Lists the debit and credit notes of a period in a grid, and prints or exports what was listed.
 * B1Click turns the boxes into a filter and keeps the resulting lines together with the dates and
 * types they were read for. The grid, the printout and the export all work from those kept lines,
 * so none of them reads the ledger again. The read-only name boxes are part of the filtering: an
 * operator or party counts only once its number has been resolved to a name there.
 */
#include "settlements/crdebtlist.h"

#include "platform/report/ListReport.h"
#include "platform/ui/Boxes.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/RowGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using settlements::NoteParty;
using settlements::NoteTypes;
using settlements::RegisterLine;

vui::FormRef<Tcrdebtlist> crdebtlist;

namespace settlements {

// Lays the lines out as a printable list and reads nothing itself. The dates and types only feed
// the heading, so the caller must pass those the lines were selected with.
vrep::Report registerReport(const QList<RegisterLine>& lines, NoteTypes types, const QString& office,
                            const QDate& from, const QDate& to, const QDateTime& printedAt, const QString& zero)
{
    const QString day = QStringLiteral("dd/MM/yyyy");
    vrep::ListFrame f;
    f.office = office;
    f.title = registerTitle(types);
    f.lines = {{QStringLiteral("عن  الفترة من ") + vrep::ltr(from.toString(day)) + QStringLiteral(" الى ") +
                    QStringLiteral(" ") + vrep::ltr(to.toString(day)),
                true},
               {vrep::printedAt(printedAt, QStringLiteral("التاريخ"), day, QStringLiteral("الوقت"))}};
    // The widths add up to 198 before fitted(190) is applied. Columns, headings and the cells
    // built below match by position, nine of each, so a new column has to go into the same place
    // in all three.
    f.columns = vrep::Columns{{10, Qt::AlignHCenter}, {18, Qt::AlignHCenter}, {20, Qt::AlignHCenter},
                              {24, vrep::AlignAmount}, {16, Qt::AlignHCenter}, {16, Qt::AlignHCenter}, {40}, {40},
                              {14, Qt::AlignHCenter}}
                    .fitted(190);
    f.headings = {"ر.م", "رقم الاشعار", "التاريخ", "القيمة", "نوع الاشعار", "ر. الجهة", "الجهة", "البيــــــــان",
                  "موظف"};
    // The lines are captured by value, so the row callback stays valid even if the caller's list
    // is replaced before the report is drawn.
    return vrep::listReport(f, int(lines.size()), [lines, day, zero](int i) {
        const RegisterLine& l = lines[i];
        // Zero is recognised by its text, so `zero` must be written as this mask writes it:
        // "0.000" blanks an amount of 0, while "0.00" would leave it printed.
        const QString amount = l.amount.format(QStringLiteral("###,###,##0.000"));
        return QList<vrep::Cell>{QString::number(i + 1),
                                 QString::number(l.number),
                                 vrep::ltr(l.date.toString(day)),
                                 amount == zero ? QString() : vrep::ltr(amount),
                                 shownType(l.type),
                                 QString::number(l.party),
                                 l.accountName,
                                 l.statement,
                                 l.userSign};
    });
}

} // namespace settlements

// Builds the controls first, then the rows that hold them, then the grid's columns, and connects
// the signals last. That order matters because the handlers use several controls at once and must
// not run while some are still unset.
Tcrdebtlist::Tcrdebtlist(QWidget* parent) : reportui::ReportWindow(parent)
{
    setObjectName(QStringLiteral("crdebtlist"));
    setWindowTitle(QStringLiteral("قائمة بالاشعارات"));
    setLayoutDirection(Qt::RightToLeft);
    resize(1000, 600);
    DTP1 = makeDateBox("DTP1");
    DTP2 = makeDateBox("DTP2");
    B1 = makeButton("B1", QStringLiteral("عرض"));
    B2 = makeButton("B2", QStringLiteral("طباعة"));
    BitBtn1 = makeButton("BitBtn1", QStringLiteral("الى الاكسل"));
    B3 = makeButton("B3", QStringLiteral("خروج"));
    RB1 = vui::namedChoice<QRadioButton>(this, "RB1", QStringLiteral("كل الاشعارات"));
    RB2 = vui::namedChoice<QRadioButton>(this, "RB2", QStringLiteral("اشعارات مدينة"));
    RB3 = vui::namedChoice<QRadioButton>(this, "RB3", QStringLiteral("اشعارات دائنة"));
    RB1->setChecked(true);
    CB4 = vui::namedChoice<QCheckBox>(this, "CB4", QStringLiteral("حسب المشغل"));
    Edit1 = vui::namedEdit(this, "Edit1", 20);
    Edit2 = vui::namedEdit(this, "Edit2");
    // Filled by Edit1Exit alone. B1Click takes a text here as proof that the operator's number is
    // known, so it must not be typed into.
    Edit2->setReadOnly(true);
    CB5 = vui::namedChoice<QCheckBox>(this, "CB5", QStringLiteral("الجهة"));
    cbbPartyKind = new QComboBox(this);
    cbbPartyKind->setObjectName(QStringLiteral("cbbPartyKind"));
    // partyKind() goes by position in this list, so the order here and its switch have to change
    // together.
    cbbPartyKind->addItems({QStringLiteral("عميل"), QStringLiteral("مزود"), QStringLiteral("حساب")});
    Edit4 = vui::namedEdit(this, "Edit4", 20);
    Edit5 = vui::namedEdit(this, "Edit5");
    Edit5->setReadOnly(true);
    DB2 = makeGrid("DB2");
    addTopRow({{QStringLiteral("من"), DTP1}, {QStringLiteral("الى"), DTP2}}, {B1, B2, BitBtn1, B3});
    // The type on a row of its own, the operator and party filters under it.
    auto* typesRow = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{RB1, RB2, RB3})
        typesRow->addWidget(w);
    typesRow->addStretch();
    column()->addLayout(typesRow);
    auto* filters = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{CB4, Edit1, Edit2, CB5, cbbPartyKind, Edit4, Edit5})
        filters->addWidget(w);
    filters->addStretch();
    column()->addLayout(filters);
    Edit1->setMaximumWidth(60);
    Edit4->setMaximumWidth(100);
    for (QLineEdit* e : {Edit2, Edit5})
        e->setMinimumWidth(160);
    cbbPartyKind->setMinimumWidth(80);
    addBody(DB2);

    const QString day = QStringLiteral("dd/MM/yyyy");
    // Cells read lines_ at the moment they are drawn and do not check the row, so the grid's row
    // count must not exceed the size of lines_.
    auto at = [this](int r) -> const RegisterLine& { return lines_[r]; };
    DB2->gridModel()->setColumns({
        {QStringLiteral("crddbtno"), QStringLiteral("رقم الاشعار"), [at](int r) { return QString::number(at(r).number); }},
        {QStringLiteral("XDATE"), QStringLiteral("التاريخ"), [at, day](int r) { return at(r).date.toString(day); }},
        {QStringLiteral("amount"), QStringLiteral("القيمة"),
         [at](int r) { return at(r).amount.format(QStringLiteral("###,###,##0.000")); }, true},
        {QStringLiteral("xtype"), QStringLiteral("نوع الاشعار"), [at](int r) { return settlements::shownType(at(r).type); }},
        {QStringLiteral("Agentid"), QStringLiteral("ر. الجهة"), [at](int r) { return QString::number(at(r).party); }},
        {QStringLiteral("aname"), QStringLiteral("الجهــــــة"), [at](int r) { return at(r).accountName; }},
        {QStringLiteral("description"), QStringLiteral("البيان"), [at](int r) { return at(r).statement; }},
        {QStringLiteral("usersign"), QStringLiteral("المشغل"), [at](int r) { return at(r).userSign; }},
        {QStringLiteral("cancelled"), QStringLiteral("الحالة"),
         [at](int r) { return at(r).cancelled ? settlements::cancelledWord() : QString(); }},
    });
    vui::addCloseMenu(this);

    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B2, &QPushButton::clicked, this, [this] { B2Click(); });
    vui::connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { Close(); });
    // clicked fires for the user's ticking and unticking alike, and both empty the operator's
    // number. Moving the focus to Edit1 then clears the name as well.
    vui::connect(CB4, &QCheckBox::clicked, this, [this] {
        Edit1->clear();
        Edit1->setFocus();
    });
    vui::connect(CB5, &QCheckBox::clicked, this, [this] { Edit4->setFocus(); });
    // The same number names a different party under another kind, so the name is looked up again.
    // Connected only now because addItems moves the index from -1 to 0, which would have called
    // Edit4Exit before Edit4 existed.
    vui::connect(cbbPartyKind, &QComboBox::currentIndexChanged, this, [this] { Edit4Exit(); });
    // Keeps an old name from standing beside a number that is being retyped. Leaving the field
    // looks the name up again, even when the number is unchanged.
    vui::onFocusIn(Edit1, [this] { Edit2->clear(); });
    vui::onExit(Edit1, [this] { Edit1Exit(); });
    vui::onExit(Edit4, [this] { Edit4Exit(); });
    vui::onEnter(DTP1, [this] { DTP2->setFocus(); });
    vui::onEnter(DTP2, [this] { B1->setFocus(); });
    // Enter moves on to the list button, and leaving the field this way runs its exit lookup, so
    // the name is in place before the button is pressed.
    vui::onEnter(Edit1, [this] { B1->setFocus(); });
    vui::onEnter(Edit4, [this] { B1->setFocus(); });
    vui::onKeyPress(DB2, [](QKeyEvent* e) {
        return e->key() == Qt::Key_Delete && (e->modifiers() & Qt::ControlModifier);
    });
}

// Sets the period back to today whenever it runs, but leaves the listed lines and the period kept
// with them alone.
void Tcrdebtlist::FormShow()
{
    DTP1->setDate(reportui::today());
    DTP2->setDate(reportui::today());
    DTP1->setFocus();
}

// All is the fallback, so it also covers the case where none of the three buttons is checked.
NoteTypes Tcrdebtlist::types() const
{
    if (RB2->isChecked())
        return NoteTypes::Debit;
    if (RB3->isChecked())
        return NoteTypes::Credit;
    return NoteTypes::All;
}

// The default branch takes index 0 and also -1, which a combo box reports when nothing is
// selected.
NoteParty Tcrdebtlist::partyKind() const
{
    switch (cbbPartyKind->currentIndex()) {
    case 1:
        return NoteParty::Vendor;
    case 2:
        return NoteParty::CashBox;
    default:
        return NoteParty::Customer;
    }
}

// A blank number empties the name without a lookup, which in turn keeps the operator out of the
// filter.
void Tcrdebtlist::Edit1Exit()
{
    Edit2->setText(Edit1->text().trimmed().isEmpty() ? QString()
                                                     : settlements::operatorName(context(), Edit1->text()));
}

void Tcrdebtlist::Edit4Exit()
{
    // The name of the party of the kind chosen, by the same number the
    // filter compares: an empty name when no such party exists.
    Edit5->setText(settlements::partyName(context(), partyKind(), Edit4->text()));
}

void Tcrdebtlist::B1Click()
{
    settlements::RegisterFilter f;
    // The dates and types are kept as well as passed on, so that a later printout is headed with
    // what was listed even if the boxes have been changed since.
    f.from = from_ = DTP1->date();
    f.to = to_ = DTP2->date();
    f.types = shownTypes_ = types();
    // Both the tick and a resolved name are needed. With the box ticked and a number that has no
    // name, the filter stays unset and the list is not narrowed by operator; the party below
    // follows the same rule.
    if (CB4->isChecked() && !Edit2->text().isEmpty())
        f.operatorSign = Edit1->text().trimmed();
    if (CB5->isChecked() && !Edit5->text().isEmpty())
        f.party = settlements::RegisterParty{partyKind(), Edit4->text().trimmed()};
    // Must come before showRows, since the grid's cells read straight from lines_.
    lines_ = settlements::registerLines(context(), f);
    // Set even when nothing was found; the export checks for an empty list separately.
    shown_ = true;
    reportui::showRows(DB2, lines_.size());
    lastMessage_ = settlements::foundMessage(lines_.size());
    vui::messageDlg(lastMessage_, vui::MsgType::Information, vui::mbOK);
}

// Prints the lines last listed and does not run the filter again. Until a first listing from_ and
// to_ are invalid, so the dates in the boxes head the page instead.
void Tcrdebtlist::B2Click()
{
    const core::Context& ctx = context();
    print(settlements::registerReport(lines_, shownTypes_, ctx.settings.PrnOfficeName,
                                      from_.isValid() ? from_ : DTP1->date(), to_.isValid() ? to_ : DTP2->date(),
                                      ctx.workstationNow(), reportui::zeroText()));
}

// Does nothing, and says nothing, until a listing has found lines. The sheet has eight headings,
// without the printout's running number, so counted from 0 the date is column 1 and the amount
// column 2. Those positions must be adjusted if a column is put in front of them.
void Tcrdebtlist::BitBtn1Click()
{
    if (!shown_ || lines_.isEmpty())
        return;
    // The day as a date and the amount as a number.
    exportRows(settlements::registerExportRows(lines_),
               reportui::listSheet(QStringLiteral("Notes"),
                                   {"رقم الاشعار", "التاريخ", "القيمة", "نوع الاشعار", "رقم الجهة", "اسم الجهة",
                                    "البيان", "الموظف"},
                                   2, {1}, {2}));
}
