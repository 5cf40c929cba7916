/*
 * Shows the refund account of one customer over a period and lets its rows be edited, cancelled,
 * printed, exported and paid out. B1Click loads the rows into rows_, and everything after works on
 * that list: the grid reads it directly, edit writes a change to the database before changing the
 * row in memory, and deleteCurrentRow cancels a row and lists again. N1Click turns the selected
 * rows into a payment and opens the TGLpurchasecash form already filled in. Several combo boxes
 * share an index, two of them hidden and holding the keys the code needs.
 */
#include "tickets/OldRF.h"

#include "invoicing/GLpurchasecash.h"
#include "platform/report/ListReport.h"
#include "platform/report/Output.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/RowGrid.h"
#include "platform/ui/ShowOutcome.h"
#include "refdata/Search_Agency.h"
#include "refdata/core/Lookups.h"
#include "services/core/MoveServices.h"
#include "shell/MF.h"
#include "shell/core/Lookups.h"
#include "shell/core/MoneyWords.h"
#include "shell/ReportWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

vui::FormRef<TOldRF> OldRF;

using money::Amount;
using tickets::RefundAccountColumn;
using tickets::RefundAccountRow;

namespace tickets {

// Lays the account out as a list with a totals line at the end. The lambda holds copies of the
// rows and sums, so the report does not depend on the caller's list afterwards.
vrep::Report refundAccountReport(const QList<RefundAccountRow>& rows, const QString& office,
                                 const QString& customer, const QDate& from, const QDate& to, const QDate& today)
{
    const QString day = QStringLiteral("dd/MM/yyyy");
    vrep::ListFrame f;
    f.office = office;
    f.title = QStringLiteral("كشف بالترجيعات ");
    f.lines = {{QStringLiteral("اســم الجهـــــة") + QStringLiteral("  ") + customer},
               {QStringLiteral("عن  الفترة من ") + vrep::ltr(from.toString(day)) + QStringLiteral(" الى ") +
                    QStringLiteral(" ") + vrep::ltr(to.toString(day)),
                true},
               {QStringLiteral("تاريخ الكشف") + QStringLiteral("  ") + vrep::ltr(today.toString(day))}};
    // 190 mm: the width of a portrait A4 page inside its margins.
    f.columns = vrep::Columns{{8}, {10}, {20}, {28}, {36}, {20}, {20}, {30}, {18}};
    f.headings = {"ر.م", "TR", "التاريخ", "رقم المستند", "الاســــــــــــم", "مدين", "دائن", "بيانات السداد",
                  "الجهة الاصلية"};
    // Both sums are made before the list is built, because the cells are asked for one row at a
    // time.
    Amount debit, credit;
    for (const RefundAccountRow& r : rows) {
        debit += r.debit;
        credit += r.credit;
    }
    const int count = int(rows.size());
    // The list is asked for one row more than there are refunds. With 3 refunds, rows 0 to 2 are
    // theirs and row 3, where i equals count, holds the totals.
    return vrep::listReport(f, count + 1, [rows, day, count, debit, credit](int i) {
        const QString mask = QStringLiteral("0.000");
        // The totals line has to fill the same nine columns: an empty cell over 5, the debit, the
        // credit and an empty cell over 2.
        if (i == count)
            return QList<vrep::Cell>{vrep::Cell(QString(), 5), vrep::ltr(debit.format(mask)),
                                     vrep::ltr(credit.format(mask)), vrep::Cell(QString(), 2)};
        const RefundAccountRow& r = rows[i];
        return QList<vrep::Cell>{QString::number(i + 1),
                                 QString::number(r.tr),
                                 vrep::ltr(r.xdate.toString(day)),
                                 vrep::ltr(r.docno),
                                 r.paxname,
                                 vrep::ltr(r.debit.format(mask)),
                                 vrep::ltr(r.credit.format(mask)),
                                 r.remarks,
                                 r.oldagentid};
    });
}

} // namespace tickets

namespace {

QComboBox* combo(QWidget* form, const char* name, bool editable = true)
{
    auto* c = new QComboBox(form);
    c->setObjectName(QLatin1String(name));
    c->setEditable(editable);
    return c;
}

// Lists kept on one index: choosing in one chooses the same in the others.
void keepTogether(QWidget* form, const QList<QComboBox*>& boxes)
{
    // activated comes only from the user's choice, so setting the others here does not call back.
    // For the same reason an index set from code is not passed on, and customerExit has to set all
    // three customer boxes itself.
    for (QComboBox* box : boxes)
        vui::connect(box, &QComboBox::activated, form, [boxes](int i) {
            for (QComboBox* other : boxes)
                other->setCurrentIndex(i);
        });
}

} // namespace

TOldRF::TOldRF(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("OldRF"));
    setWindowTitle(QStringLiteral("حساب الترجيعات"));
    resize(1000, 600);
    DTP1 = reportui::dateBox(this, "DTP1");
    DTP2 = reportui::dateBox(this, "DTP2");
    CB1 = combo(this, "CB1");
    CB2 = combo(this, "CB2");
    CB3 = combo(this, "CB3");
    // Holds the account of each customer in step with CB1 and CB2. It is not shown, but N1Click
    // takes the account for the payment from it.
    CB3->setVisible(false);
    CheckBox1 = new QCheckBox(QStringLiteral("الخطوط"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new QCheckBox(QStringLiteral("الفرع"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->setToolTip(QStringLiteral("حسب موظف الاصدار"));
    CheckBox3 = new QCheckBox(QStringLiteral("الجهة الاصلية"), this);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(3);
    E2 = new QLineEdit(this);
    E2->setObjectName(QStringLiteral("E2"));
    E2->setReadOnly(true);
    CB66 = combo(this, "CB66");
    CB77 = combo(this, "CB77", false);
    // Holds the branch numbers behind the names in CB66. B1Click filters by this number, not by
    // the name.
    CB77->setVisible(false);
    Edit3 = combo(this, "Edit3");
    Edit2 = combo(this, "Edit2");
    B1 = reportui::button(this, "B1", QStringLiteral("عرض"));
    B1->setToolTip(QStringLiteral("عرض الفواتير المغادرة فقط "));
    BitBtn2 = reportui::button(this, "BitBtn2", QStringLiteral("طباعة"));
    BitBtn4 = reportui::button(this, "BitBtn4", QStringLiteral("الى الاكسل"));
    BitBtn3 = reportui::button(this, "BitBtn3", QStringLiteral("خروج"));
    DBGrid1 = reportui::grid(this, "DBGrid1");
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);

    auto* layout = new QVBoxLayout(this);
    reportui::addTopRow(this, layout,
                        {{QStringLiteral("من"), DTP1}, {QStringLiteral("الى"), DTP2},
                         {QStringLiteral("اسم الجهة"), CB1}, {QString(), CB2}},
                        {B1, BitBtn2, BitBtn4, BitBtn3});
    auto* filters = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox1, Edit1, E2, CheckBox2, CB66, CheckBox3, Edit3, Edit2})
        filters->addWidget(w);
    filters->addStretch();
    layout->addLayout(filters);
    layout->addWidget(DBGrid1, 1);

    const QString day = QStringLiteral("dd/MM/yyyy");
    // Reads rows_ through the window at each call, so the columns defined once here show the new
    // rows after every listing.
    auto at = [this](int r) -> const RefundAccountRow& { return rows_[r]; };
    const int places = reportui::places();
    // Makes the edit handler of one column: it ties the column to edit(), whose result tells the
    // grid whether the value was taken. Columns given no such handler have no way into edit().
    auto editable = [this](RefundAccountColumn c) {
        return [this, c](int r, const QString& v) { return edit(r, c, v); };
    };
    vui::RowGridModel::Column oldAgent(QStringLiteral("oldagentid"), QStringLiteral("الجهة الاصلية"),
                                       [at](int r) { return at(r).oldagentid; });
    oldAgent.edit = editable(RefundAccountColumn::OldAgent);
    vui::RowGridModel::Column remarks(QStringLiteral("remarks"), QStringLiteral("بيانات السداد"),
                                      [at](int r) { return at(r).remarks; });
    remarks.edit = editable(RefundAccountColumn::Remarks);
    vui::RowGridModel::Column applyx =
        vui::RowGridModel::Column::ticks(QStringLiteral("applyx"), QStringLiteral("applyx"), [at](int r) { return at(r).applyx; });
    applyx.edit = editable(RefundAccountColumn::Settled);
    vui::RowGridModel::Column compromise(QStringLiteral("compromise"), QStringLiteral("ر. التسوية"),
                                         [at](int r) { return at(r).compromise; });
    compromise.edit = editable(RefundAccountColumn::Settlement);
    DBGrid1->gridModel()->setColumns({
        {QStringLiteral("xdate"), QStringLiteral("التاريخ"), [at, day](int r) { return at(r).xdate.toString(day); }},
        {QStringLiteral("tr"), QStringLiteral("TR"), [at](int r) { return QString::number(at(r).tr); }},
        {QStringLiteral("docno"), QStringLiteral("ر. المستند"), [at](int r) { return at(r).docno; }},
        {QStringLiteral("paxname"), QStringLiteral("البيـــــــــــــــــان"), [at](int r) { return at(r).paxname; }},
        {QStringLiteral("debit"), QStringLiteral("مدين"), [at, places](int r) { return money::shown(at(r).debit, places); },
         true},
        {QStringLiteral("credit"), QStringLiteral("دائن"),
         [at, places](int r) { return money::shown(at(r).credit, places); }, true},
        oldAgent,
        remarks,
        applyx,
        compromise,
    });
    // Settled rows stand out.
    DBGrid1->gridModel()->highlighted = [this](int r) { return rows_[r].applyx; };

    PopupMenu1 = new QMenu(this);
    N1 = PopupMenu1->addAction(QStringLiteral("ايصال صرف"));
    N2 = PopupMenu1->addAction(QStringLiteral("الى الاكسل"));
    N2->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F12));
    // Hidden because BitBtn4 does the same work. FormKeyDown takes Ctrl+F12 as well.
    N2->setVisible(false);
    N3 = PopupMenu1->addAction(QStringLiteral("بحث عن جهة"));
    N3->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F3));
    N4 = PopupMenu1->addAction(QStringLiteral("اغلاق"));
    N4->setShortcut(QKeySequence(Qt::Key_Escape));
    // The default shortcut context covers the whole top-level window, where another embedded form
    // may use the same keys. Narrowed to this form and its children, the shortcuts need the
    // actions added to the form itself, not just to the menu.
    for (QAction* a : {N1, N2, N3, N4}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    setContextMenuPolicy(Qt::CustomContextMenu);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Each widget reports the position in its own coordinates, so the one that sent the signal has
    // to do the mapping to the screen.
    for (QWidget* w : std::initializer_list<QWidget*>{this, DBGrid1})
        vui::connect(w, &QWidget::customContextMenuRequested, this,
                     [this, w](const QPoint& p) { PopupMenu1->popup(w->mapToGlobal(p)); });
    vui::connect(N1, &QAction::triggered, this, [this] { N1Click(); });
    vui::connect(N2, &QAction::triggered, this, [this] { BitBtn4Click(); });
    vui::connect(N3, &QAction::triggered, this, [this] { N3Click(); });
    vui::connect(N4, &QAction::triggered, this, [this] { Close(); });
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    vui::connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
    vui::connect(BitBtn3, &QPushButton::clicked, this, [this] { Close(); });

    keepTogether(this, {CB1, CB2, CB3});
    keepTogether(this, {Edit2, Edit3});
    keepTogether(this, {CB66, CB77});
    vui::onExit(CB1, [this] { customerExit(CB1); });
    vui::onExit(CB3, [this] { customerExit(CB3); });
    // An emptied number also empties the name, which turns the airline filter off in B1Click even
    // if its box is still ticked.
    vui::onExit(Edit1, [this] {
        const QString code = Edit1->text().trimmed();
        E2->setText(code.isEmpty() ? QString() : services::vendorNameOfCode(reportui::context(), code));
    });
    vui::connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            Edit1->setFocus();
    });
    vui::connect(CheckBox3, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            Edit3->setFocus();
    });
    vui::onEnter(DTP1, [this] { DTP2->setFocus(); });
    vui::onEnter(DTP2, [this] { CB2->setFocus(); });
    vui::onEnter(CB2, [this] { CB1->setFocus(); });
    for (QWidget* w : std::initializer_list<QWidget*>{CB1, CB3, Edit1, Edit2, Edit3})
        vui::onEnter(w, [this] { B1->setFocus(); });
}

TOldRF::~TOldRF() = default;

void TOldRF::FormShow()
{
    const core::Context& ctx = reportui::context();
    for (QComboBox* c : {CB1, CB2, CB3, Edit2, Edit3, CB66, CB77})
        c->clear();
    // One customer adds one item to each of five lists, so an index is the same customer in all of
    // them. The filter pair Edit2 and Edit3 offers the same customers as CB1 and CB2.
    for (const services::CustomerChoice& c : services::moveCustomers(ctx)) {
        CB1->addItem(c.name);
        Edit2->addItem(c.name);
        CB2->addItem(c.number);
        Edit3->addItem(c.number);
        CB3->addItem(c.account);
    }
    for (const lookups::Branch& b : lookups::branches(ctx.operators())) {
        CB66->addItem(b.bname);
        CB77->addItem(QString::number(b.bid));
    }
    // Adding the first item to an empty box selects it, so the choice is dropped here. Without
    // this the first customer would already be chosen on opening, and B1Click would not see an
    // empty number.
    for (QComboBox* c : {CB1, CB2, CB3, Edit2, Edit3, CB66, CB77}) {
        c->setCurrentIndex(-1);
        if (c->isEditable())
            c->setEditText(QString());
    }
    DTP1->setDate(reportui::today());
    DTP2->setDate(reportui::today());
    DTP1->setFocus();
}

// Returns true for a key it has dealt with. Ctrl+Delete is taken wherever the focus is, but
// cancels a row only when the grid has it, so pressing it in a text box does nothing to the
// account.
bool TOldRF::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier)) {
        if (DBGrid1->hasFocus())
            deleteCurrentRow();
        return true;
    }
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        Close();
        return true;
    }
    // The menu's keys: a box keeps its keys from the shortcuts themselves.
    const auto mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    // Shift is part of mods, so these keys must come with Ctrl alone: Ctrl+Shift+F3 is left to
    // others.
    if (event->key() == Qt::Key_F3 && mods == Qt::ControlModifier) {
        N3Click();
        return true;
    }
    if (event->key() == Qt::Key_F12 && mods == Qt::ControlModifier) {
        BitBtn4Click();
        return true;
    }
    return false;
}

// Looks the text up among the names in CB1 and moves name, number and account to the index found.
// Unknown text gets a message and empties CB2 only, so the text stays for correction while
// B1Click, which needs a number, lists nothing. Empty text changes nothing.
void TOldRF::customerExit(QComboBox* box)
{
    const QString text = box->currentText();
    if (text.isEmpty())
        return;
    const int i = CB1->findText(text, Qt::MatchExactly);
    if (i < 0) {
        vui::messageDlg(QStringLiteral("لا توجد جهة بهذا الاسم"), vui::MsgType::Error, vui::mbOK);
        CB2->setCurrentIndex(-1);
        CB2->setEditText(QString());
        return;
    }
    for (QComboBox* c : {CB1, CB2, CB3})
        c->setCurrentIndex(i);
}

// Builds the filter from the boxes and replaces rows_ with the result. Without a customer number
// it returns and the earlier list stays. Filters that do not apply keep their defaults in
// RefundAccountFilter.
void TOldRF::B1Click()
{
    if (CB2->currentText().trimmed().isEmpty())
        return;
    tickets::RefundAccountFilter f;
    f.from = DTP1->date();
    f.to = DTP2->date();
    f.customerNo = CB2->currentText().trimmed();
    f.customerName = CB1->currentText();
    // A filter applies when it is ticked and its name was found.
    if (CheckBox1->isChecked() && !E2->text().isEmpty())
        f.carrier = Edit1->text().trimmed().toInt();
    if (CheckBox2->isChecked() && !CB66->currentText().isEmpty() && !CB77->currentText().isEmpty())
        f.branch = CB77->currentText().toInt();
    // Edit2 holds the name and Edit3 the number of the former customer: the name decides whether
    // the filter applies, the number is what is sent.
    if (CheckBox3->isChecked() && !Edit2->currentText().isEmpty())
        f.oldAgent = Edit3->currentText().trimmed();
    rows_ = tickets::refundAccountRows(reportui::context(), f);
    reportui::showRows(DBGrid1, rows_.size());
    // The last row becomes the current one. An empty list has no such row, hence the test.
    if (!rows_.isEmpty())
        DBGrid1->setCurrentRow(int(rows_.size()) - 1);
}

// Writes one cell to the database by the row's sn and copies it into rows_ only if that succeeded.
// On failure it returns false and the row in memory keeps its old value, so the list does not run
// ahead of what is stored. The rows are not read again after an edit.
bool TOldRF::edit(int row, RefundAccountColumn column, const QString& value)
{
    if (row < 0 || row >= rows_.size())
        return false;
    RefundAccountRow& r = rows_[row];
    core::Outcome<> done = tickets::editRefundAccountRow(reportui::context(), r.sn, column, value);
    if (!vui::showOutcome(this, done))
        return false;
    switch (column) {
    case RefundAccountColumn::OldAgent:
        r.oldagentid = value;
        break;
    case RefundAccountColumn::Remarks:
        r.remarks = value;
        break;
    case RefundAccountColumn::Settled:
        // The tick arrives as text: "1" or "true" in any case sets it, so "TRUE" is on, while "0"
        // or an empty text is off.
        r.applyx = value == QLatin1String("1") || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        break;
    case RefundAccountColumn::Settlement:
        r.compromise = value;
        break;
    }
    return true;
}

// Cancels the refund on the current row, found by its sn, not by its position. The rows are then
// listed again, which also moves the current row to the last one.
void TOldRF::deleteCurrentRow()
{
    const int current = DBGrid1->currentRow();
    // The grid gives a negative row when none is current.
    if (current < 0 || current >= rows_.size())
        return;
    core::Outcome<> r = tickets::cancelRefundRow(reportui::context(), rows_[current].sn);
    // The function passed here ignores its text and answers Confirmation each time, so what
    // showOutcome asks appears as a confirmation. A false result leaves the list as it is.
    if (!vui::showOutcome(this, r, {[](const QString&) { return vui::MsgType::Confirmation; }}))
        return;
    vui::showCompletion(r);
    B1Click();
}

// Returns copies of the selected rows in the order of the list. Qt does not promise an order for
// selectedRows, so the positions are sorted first: rows picked as 7, 2, 4 come back as 2, 4, 7.
// Only rows selected across all columns are counted.
QList<RefundAccountRow> TOldRF::chosen() const
{
    QList<int> picked;
    for (const QModelIndex& i : DBGrid1->selectionModel()->selectedRows())
        if (i.row() < rows_.size())
            picked << i.row();
    std::sort(picked.begin(), picked.end());
    QList<RefundAccountRow> out;
    for (int r : picked)
        out << rows_[r];
    return out;
}

// Has tickets::prepareRefundPayment work out the sums for the selected rows, then fills a new
// payment form with them. The user completes and saves the payment there; nothing is paid by this
// method itself.
void TOldRF::N1Click()
{
    if (rows_.isEmpty())
        return;
    const core::Context& ctx = reportui::context();
    core::Outcome<tickets::RefundPayment> r =
        tickets::prepareRefundPayment(ctx, chosen(), CB2->currentText().trimmed().toInt(), CB1->currentText());
    if (!vui::showOutcome(this, r))
        return;
    // A second stop after a successful outcome: when open is not set, no payment form is made.
    if (!r.numbers.open)
        return;
    const tickets::RefundPayment& p = r.numbers;
    // The refunds are paid in their own currency at their own rate, so that
    // the payment settles them in the currency they are owed in.
    const bool local = p.currency.compare(ctx.localCurrency.trimmed(), Qt::CaseInsensitive) == 0;
    // The sum in the refunds' own currency is formatted with that currency's number of places. The
    // local currency takes its places from the context without a lookup.
    const QString figure =
        p.ownSum.format(money::formatOf(local ? ctx.places : lookups::currencyPlaces(ctx, p.currency)));
    auto* f = new TGLpurchasecash;
    GLpurchasecash = f;
    f->GenOldFT = p.last.oldagentid;
    f->EE1->setText(CB2->currentText().trimmed());
    f->EE2->setText(CB1->currentText());
    f->EE0->setText(CB3->currentText());
    f->EE4->setText(figure);
    // This sum uses the local places whatever the currency, unlike the figure in EE4.
    f->Edit9->setText(p.creditSum.format(money::formatOf(ctx.places)));
    f->XE7->setCurrentText(p.currency);
    f->Genxcurr = p.currency;
    // The local currency is paid at a rate of one; another keeps the rate prepared with the
    // refunds.
    f->Edit8->setText(local ? QStringLiteral("1.000") : p.rate.toString());
    // Currency and rate are locked because the figures in the form were worked out for them.
    f->XE7->setEnabled(false);
    f->Edit8->setEnabled(false);
    f->Edit5->setText(p.last.paxname);
    f->GenSn = int(p.last.sn);
    // The refund rows keep their amounts negative; what is paid is their size.
    f->Moneytobepaid = p.amountSum.abs();
    // The words are made from the same sum as the figure in EE4, so the two have to change
    // together.
    f->Edit1->setText(money::Convert_Number_To_Money_Word(ctx.company(), p.ownSum, p.currency));
    f->EE5->setEditText(QStringLiteral("سداد قيمة تذكرة"));
    f->WhoCallme = 3;
    // Shown last, when all the fields above are set, so the form opens complete.
    f->showEmbedded();
}

// Needs a customer number for the heading. An empty list still gives a page, with the totals line
// alone.
void TOldRF::BitBtn2Click()
{
    if (CB2->currentText().trimmed().isEmpty())
        return;
    const core::Context& ctx = reportui::context();
    vrep::preview(vrep::render(tickets::refundAccountReport(
                      rows_, ctx.settings.PrnOfficeName, CB2->currentText().trimmed() + QStringLiteral(" - ") + CB1->currentText(),
                      DTP1->date(), DTP2->date(), reportui::today())),
                  this);
}

void TOldRF::BitBtn4Click()
{
    if (rows_.isEmpty())
        return;
    // Eight cells a row, matched by position to the headings below. The settled tick and the
    // settlement number are not exported.
    QVector<QVariantList> out;
    for (const RefundAccountRow& r : rows_)
        out.append({r.xdate.toString(QStringLiteral("dd/MM/yyyy")), QString::number(r.tr), r.docno, r.paxname,
                    r.debit.toString(), r.credit.toString(), r.remarks, r.oldagentid});
    vsheet::ExportOptions o;
    o.title = QStringLiteral("OldRF");
    o.headings = {"Date", "TR", "DocNo", "Pax Name", "Debit", "Credit", "Remarks", "Old AgentID"};
    o.firstColumn = 2;
    // Every column goes out as text, the amounts too, so a document number keeps its leading
    // zeros. The 8 has to follow the number of cells.
    o.kinds = QVector<vsheet::ColumnKind>(8, vsheet::ColumnKind::Text);
    reportui::exportRows(out, o, lastExport);
}

void TOldRF::N3Click()
{
    Search_Agency = new TSearch_Agency;
    Search_Agency->showEmbedded();
}
