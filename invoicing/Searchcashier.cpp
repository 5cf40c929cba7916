/*
 * Runs a search of the cashier file and hands the chosen items back to the form that opened it.
 * openCashierPicker fills in the currency and the opener's handler before showing the form,
 * because FormShow and BitBtn1Click rely on them. B1Click turns the boxes into a filter and loads
 * rows_, the one list that the grid, the selection, the marking and the pick all index by row
 * number. The name boxes filled by the exit handlers also decide whether a carrier, customer or
 * staff filter counts at all. BitBtn1Click appends the selection to the invoice, then tells the
 * opener, then closes if it was asked to.
 */
#include "invoicing/Searchcashier.h"

#include "platform/db/Db.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Guard.h"
#include "platform/ui/RowGrid.h"
#include "platform/ui/ShowOutcome.h"
#include "refdata/core/Lookups.h"
#include "shell/MF.h"
#include "shell/core/AmountText.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

vui::FormRef<TSearchcashier> SearchCashier;

using invoicing::CashierRow;

namespace {

// A maxLength of 0 leaves the box at Qt's own limit. The parent owns the box, so nothing here
// deletes it.
QLineEdit* edit(QWidget* parent, const char* name, int maxLength = 0, bool readOnly = false)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    if (maxLength > 0)
        box->setMaxLength(maxLength);
    box->setReadOnly(readOnly);
    // A box that only shows a looked-up name is skipped by Tab and by the mouse.
    if (readOnly)
        box->setFocusPolicy(Qt::NoFocus);
    return box;
}

QCheckBox* check(QWidget* parent, const char* name, const QString& caption)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

} // namespace

namespace invoicing {

TSearchcashier* openCashierPicker(QWidget* opener, const QString& currency, CashierPickHandler onPick,
                                  AfterPick after)
{
    auto* form = new TSearchcashier;
    SearchCashier = form;
    // Set before the form is shown, since FormShow copies it into the currency box.
    form->Servicexcurr = currency;
    form->setOpener(opener, std::move(onPick), after);
    form->showEmbedded();
    return form;
}

} // namespace invoicing

TSearchcashier::TSearchcashier(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("Searchcashier"));
    setWindowTitle(QStringLiteral("بحث عن خدمة"));
    resize(1000, 600);

    DTP1 = new vui::DateEdit(this);
    DTP1->setObjectName(QStringLiteral("DTP1"));
    DTP2 = new vui::DateEdit(this);
    DTP2->setObjectName(QStringLiteral("DTP2"));
    cbbE8 = new QComboBox(this);
    cbbE8->setObjectName(QStringLiteral("cbbE8"));
    cbbE8->setEditable(true);
    cbbE8->setInsertPolicy(QComboBox::NoInsert);
    cbbE8->lineEdit()->setMaxLength(3);
    CheckBox7 = check(this, "CheckBox7", QStringLiteral("عرض كل الفروع"));
    CB1 = check(this, "CB1", QStringLiteral("حسب الخطوط"));
    E1 = edit(this, "E1", 3);
    E2 = edit(this, "E2", 0, true);
    CB2 = check(this, "CB2", QStringLiteral("حسب العميــل"));
    E3 = edit(this, "E3");
    E4 = edit(this, "E4", 0, true);
    CB3 = check(this, "CB3", QStringLiteral("رمز الموظف"));
    E5 = edit(this, "E5", 2);
    E6 = edit(this, "E6", 0, true);
    CB4 = check(this, "CB4", QStringLiteral("نوع الخدمة"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Each entry carries its service code as item data, and filter() reads that code, not the
    // caption.
    for (const invoicing::ServiceKind& k : invoicing::pickerServiceKinds())
        ComboBox1->addItem(k.name, k.servcode);
    // No kind is chosen at first, so ticking CB4 alone does not narrow the search: filter() wants
    // an index of 0 or more.
    ComboBox1->setCurrentIndex(-1);
    chk1 = check(this, "chk1", QStringLiteral("الملاحظات"));
    edt1 = edit(this, "edt1");
    RB1 = new QRadioButton(QStringLiteral("الفاتورة بالقيمة"), this);
    RB1->setObjectName(QStringLiteral("RB1"));
    RB1->setChecked(true);
    RB2 = new QRadioButton(QStringLiteral("الفاتورة بالمعادل"), this);
    RB2->setObjectName(QStringLiteral("RB2"));
    B1 = new QPushButton(QStringLiteral("عرض"), this);
    B1->setObjectName(QStringLiteral("B1"));
    BitBtn1 = new QPushButton(QStringLiteral("اضافة"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    B3 = new QPushButton(QStringLiteral("خروج"), this);
    B3->setObjectName(QStringLiteral("B3"));

    DBGrid1 = new vui::RowGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // Several rows can be added in one go, while marking with N2 or N4 works on the current row
    // only.
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    using Col = vui::RowGridModel::Column;
    // The columns and the row colouring read rows_ itself, not a copy, so a grid row number is an
    // index into rows_. Whoever replaces rows_ must reset the grid model straight after, as
    // B1Click does, or the grid would ask for rows the list no longer has.
    const auto& R = rows_;
    const int places = 3;
    DBGrid1->gridModel()->setColumns({
        Col{"xdate", "التاريخ", [&R](int r) { return vui::formatDate(R[r].xdate); }},
        Col{"servname", "الخدمة", [&R](int r) { return R[r].servname; }},
        Col{"fulldoc", "رقم التذكرة", [&R](int r) { return R[r].fulldoc(); }},
        Col{"DocStatus", "الحالة", [&R](int r) { return R[r].docStatus; }},
        Col{"custid", "الجهة", [&R](int r) { return QString::number(R[r].custid); }},
        Col{"agentname", "اسم الجهة", [&R](int r) { return R[r].agentname; }},
        Col{"paxname", "اسم المسافر", [&R](int r) { return R[r].paxname; }},
        Col{"remarks", "ملاحظات", [&R](int r) { return R[r].remarks; }},
        Col{"total", "القيمة", [&R, places](int r) { return money::shown(R[r].total, places); }, true},
        Col{"amount", "المعادل", [&R, places](int r) { return money::shown(R[r].amount, places); }, true},
        Col{"description", "البيان", [&R](int r) { return R[r].description; }},
    });
    // Items already invoiced stand out.
    DBGrid1->gridModel()->rowKind = [&R](int r) {
        return R[r].invoiced ? vui::RowGridModel::RowKind::Invoiced : vui::RowGridModel::RowKind::Plain;
    };

    auto* filters = new QGridLayout;
    int row = 0;
    filters->addWidget(new QLabel(QStringLiteral("من تاريخ"), this), row, 0);
    filters->addWidget(DTP1, row, 1);
    filters->addWidget(new QLabel(QStringLiteral("الى تاريخ"), this), row, 2);
    filters->addWidget(DTP2, row, 3);
    filters->addWidget(new QLabel(QStringLiteral("العملة"), this), row, 4);
    filters->addWidget(cbbE8, row, 5);
    filters->addWidget(CheckBox7, row, 6);
    ++row;
    filters->addWidget(CB1, row, 0);
    filters->addWidget(E1, row, 1);
    filters->addWidget(E2, row, 2, 1, 2);
    filters->addWidget(CB2, row, 4);
    filters->addWidget(E3, row, 5);
    filters->addWidget(E4, row, 6, 1, 2);
    ++row;
    filters->addWidget(CB3, row, 0);
    filters->addWidget(E5, row, 1);
    filters->addWidget(E6, row, 2, 1, 2);
    filters->addWidget(CB4, row, 4);
    filters->addWidget(ComboBox1, row, 5, 1, 3);
    ++row;
    filters->addWidget(chk1, row, 0);
    filters->addWidget(edt1, row, 1, 1, 3);
    filters->addWidget(RB1, row, 4);
    filters->addWidget(RB2, row, 5);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(B1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(B3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addLayout(buttons);
    layout->addWidget(DBGrid1, 1);

    const vui::CloseMenu closing = vui::addCloseMenu(this);
    PopupMenu1 = closing.menu;
    Esc1 = closing.item;
    // The marks come before the close item, with their short cuts.
    const auto item = [this](const char* name, const QString& caption, Qt::Key key) {
        // Each item goes in just before Esc1, so the order of creation is the order in the menu:
        // N4, N2, then close. The menu is the parent and deletes the items with itself.
        auto* a = new QAction(caption, PopupMenu1);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(QKeySequence(key));
        PopupMenu1->insertAction(Esc1, a);
        return a;
    };
    N4 = item("N4", QStringLiteral("الغاء الفوترة"), Qt::Key_F9);
    N2 = item("N2", QStringLiteral("تظليل الفوترة"), Qt::Key_F8);
    vui::connect(N2, &QAction::triggered, this, [this] { N2Click(); });
    vui::connect(N4, &QAction::triggered, this, [this] { N4Click(); });

    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { Close(); });

    // Ticking a filter takes the operator to its input. The clicked signal comes from the
    // operator's own action and not from setChecked, so a box ticked by code would not move the
    // focus.
    const std::pair<QCheckBox*, QWidget*> inputs[] = {{CB1, E1}, {CB2, E3}, {CB3, E5}, {CB4, ComboBox1}, {chk1, edt1}};
    for (const auto& [box, input] : inputs)
        vui::connect(box, &QCheckBox::clicked, this, [box, input] {
            if (box->isChecked() && vui::canFocus(input))
                input->setFocus();
        });
    vui::onExit(E1, [this] { E1Exit(); });
    vui::onExit(E3, [this] { E3Exit(); });
    vui::onExit(E5, [this] { E5Exit(); });
    for (QLineEdit* e : {E1, E3, E5}) {
        vui::allowDigitsOnly(e);
        // Enter goes to the search button instead of searching at once, so the box is left first
        // and its exit handler can look up the name that filter() asks for.
        vui::onEnter(e, [this] { B1->setFocus(); });
    }
    vui::onEnter(DTP1, [this] { DTP2->setFocus(); });
    vui::onEnter(DTP2, [this] { B1->setFocus(); });
}

void TSearchcashier::setOpener(QWidget* opener, invoicing::CashierPickHandler onPick, invoicing::AfterPick after)
{
    // Held as a QPointer, which turns null when the opener is destroyed; BitBtn1Click tests it
    // before calling the handler.
    opener_ = opener;
    onPick_ = std::move(onPick);
    after_ = after;
    // The picker belongs to its opener: it closes when the opener goes.
    if (opener)
        vui::connect(opener, &QObject::destroyed, this, [this] { Close(); });
}

void TSearchcashier::FormShow()
{
    cbbE8->clear();
    cbbE8->addItems(lookups::currencyCodes(MF->MyConnection1));
    cbbE8->setCurrentIndex(0);
    cbbE8->setEditText(QStringLiteral("LYD"));
    // The range starts as the single day of the server's date, so a wrong workstation clock does
    // not shift it.
    const QDate today = MF->context().serverNow().date();
    DTP1->setDate(today);
    DTP2->setDate(today);
    DTP1->setFocus();
    // The opener's currency replaces the text set above. The box stays editable, so the operator
    // can still search in another one.
    cbbE8->setEditText(Servicexcurr);
}

bool TSearchcashier::FormKeyDown(QKeyEvent* event)
{
    // Escape together with Ctrl or Alt is left alone; with Shift it still closes the form.
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        Close();
        return true;
    }
    if (event->key() == Qt::Key_F8) {
        N2Click();
        return true;
    }
    if (event->key() == Qt::Key_F9) {
        N4Click();
        return true;
    }
    // Rows are never deleted from the grid.
    if (event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier))
        return true;
    return false;
}

// Currency, dates and the branch choice go into every search. The other filters need both their
// tick and a usable value, otherwise their field keeps its default.
invoicing::CashierFilter TSearchcashier::filter() const
{
    invoicing::CashierFilter f;
    f.currency = cbbE8->currentText();
    f.from = DTP1->date();
    f.to = DTP2->date();
    f.allBranches = CheckBox7->isChecked();
    // A filter whose name was not found is not applied.
    if (CB1->isChecked() && !E2->text().isEmpty())
        f.airline = E1->text().toInt();
    // The name box is the proof that the number exists. If 125 is typed and no agency has it,
    // E3Exit empties E4, and the search runs for all customers although CB2 is ticked.
    if (CB2->isChecked() && !E4->text().isEmpty())
        f.customer = E3->text().toLongLong();
    if (CB3->isChecked() && !E6->text().isEmpty())
        f.staff = E5->text();
    if (CB4->isChecked() && ComboBox1->currentIndex() >= 0)
        f.servcode = ComboBox1->currentData().toInt();
    if (chk1->isChecked())
        f.remarks = edt1->text();
    return f;
}

void TSearchcashier::B1Click()
{
    // Read before the reset so that the same position can be chosen again. It is a position, not
    // an item: with row 7 current and only 5 rows found, qBound gives row 4, and with no current
    // row (-1) it gives row 0.
    const int current = DBGrid1->currentRow();
    rows_ = invoicing::searchCashier(MF->context(), filter());
    DBGrid1->gridModel()->reset(int(rows_.size()));
    if (!rows_.isEmpty())
        DBGrid1->setCurrentRow(qBound(0, current, int(rows_.size()) - 1));
}

// The selection model gives rows in no promised order, so the row numbers are sorted before the
// items are copied: 5, 2, 3 comes out as 2, 3, 5. A row number beyond the end of rows_ is skipped.
QList<CashierRow> TSearchcashier::selectedRows() const
{
    QList<int> picked;
    for (const QModelIndex& i : DBGrid1->selectionModel()->selectedRows())
        if (i.row() < rows_.size())
            picked << i.row();
    std::sort(picked.begin(), picked.end());
    QList<CashierRow> out;
    for (int r : picked)
        out << rows_[r];
    return out;
}

// Appends the selected rows first and calls the opener only once that has succeeded, so the opener
// never hears of a refused pick. After a refusal the picker stays open with its rows and
// selection, ready for another try.
void TSearchcashier::BitBtn1Click()
{
    if (rows_.isEmpty())
        return;
    const int current = DBGrid1->currentRow();
    // One choice covers the whole pick: the selected rows all go in by value or all by equivalent.
    const invoicing::InvoiceAmount which =
        RB1->isChecked() ? invoicing::InvoiceAmount::Value : invoicing::InvoiceAmount::Equivalent;
    core::Outcome<invoicing::Appended> r = invoicing::appendToInvoice(MF->context(), selectedRows(), which);
    if (!vui::showOutcome(this, r))
        return;
    invoicing::CashierPick pick;
    pick.appended = r.numbers;
    // This is the grid's current row, which need not be among the selected ones; without a current
    // row the first row stands in. The list is known to hold at least one row here.
    pick.current = rows_.value(current >= 0 ? current : 0);
    if (opener_ && onPick_)
        onPick_(pick);
    // With another setting the picker stays open for further picks, and the grid keeps showing the
    // last search.
    if (after_ == invoicing::AfterPick::Close)
        Close();
}

// Changes the item under the cursor, found by its sn, whatever else is selected. The search is
// then run again with the boxes as they stand now, so the new state and row colour come from the
// database, and the cursor returns to the same position.
void TSearchcashier::mark(bool invoiced)
{
    const int current = DBGrid1->currentRow();
    if (current < 0 || current >= rows_.size())
        return;
    invoicing::markInvoiced(MF->context(), rows_[current].sn, invoiced);
    B1Click();
}

void TSearchcashier::E1Exit()
{
    if (E1->text().isEmpty())
        return;
    const auto vendor = lookups::vendorNumbered(MF->MyConnection1, E1->text());
    // An unknown code empties the name, which makes filter() leave the carrier out.
    E2->setText(vendor ? vendor->name : QString());
}

void TSearchcashier::E3Exit()
{
    if (E3->text().isEmpty())
        return;
    vdb::Query q(MF->MyConnection1);
    q.add(QStringLiteral("Select Agency From agencies Where AgencyID = :X1"));
    // Operators below level 2 find only agencies whose isnotclient is something other than 1. In
    // SQL a comparison with NULL is not true, so an agency with NULL there is not found either.
    // For these operators the name stays empty and the customer filter is not applied.
    if (MF->context().operatorLevel < 2)
        q.add(QStringLiteral(" and isnotclient <> 1"));
    q.bind(QStringLiteral("X1"), E3->text().toLongLong());
    q.open();
    E4->setText(q.isEmpty() ? QString() : q.field(0).asString());
}

void TSearchcashier::E5Exit()
{
    if (E5->text().isEmpty())
        return;
    // Put in capitals in the box itself, so the lookup below and the staff filter later use the
    // same text.
    E5->setText(E5->text().toUpper());
    // Operators are read through MyConnection2, unlike the carriers and agencies above, which come
    // through MyConnection1.
    vdb::Query q(MF->MyConnection2);
    q.setSql(QStringLiteral("select username from operators where usersign = :X1"));
    q.bind(QStringLiteral("X1"), E5->text());
    q.open();
    E6->setText(q.isEmpty() ? QString() : q.field(0).asString().toUpper());
}
