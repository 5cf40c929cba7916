/*
 * Lists customers' receipts for a period and marks or unmarks the current one as approved, with
 * the reading and both changes done by functions in cash. B1Click turns the boxes into a selection
 * and stores the answer in rows_; the grid's columns, its colouring, the approval, the withdrawal
 * and the export then take their receipt from that one vector by row number. A change that
 * succeeds runs B1Click again, so the colours follow what was stored. The customer lists, like the
 * two box lists, are parallel: one index must mean the same entry in each.
 */
#include "cash/OnHold.h"

#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/RowGrid.h"
#include "platform/ui/ShowOutcome.h"
#include "refdata/Search_Agency.h"
#include "shell/core/Audit.h"
#include "vouchers/CashFormParts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

vui::FormRef<TOnHold> OnHold;

namespace {

// Capital MM is the month in a Qt format, where mm would be minutes: 5 March 2024 shows as
// 05/03/2024. An invalid date gives an empty text, so a receipt without a due date leaves its cell
// blank.
const QString kDay = QStringLiteral("dd/MM/yyyy");

// Approved rows in blue on light green, the focused cell of one on black.
class HeldCells : public QStyledItemDelegate {
public:
    // Keeps a reference to the window's vector, not a copy. B1Click assigns into that same vector,
    // so the colours follow each new list without the delegate being told.
    HeldCells(vui::RowGrid* grid, const QVector<cash::HeldCheque>& rows)
        : QStyledItemDelegate(grid), grid_(grid), rows_(rows)
    {
    }

protected:
    // The base call comes first because it fills the option from the model and would overwrite
    // colours set before it.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The row is checked against the vector because the grid learns its new row count only
        // after the vector has been replaced; a paint in between could ask for a row that is gone.
        // Held rows leave here with the ordinary look.
        if (index.row() >= rows_.size() || rows_[index.row()].held)
            return;
        // The cell's focus state alone is not enough: the black background also needs the grid
        // itself to hold the keyboard focus.
        const bool focused = (option->state & QStyle::State_HasFocus) && grid_->hasFocus();
        // With the selected state left on, the style would paint its highlight over the brush set
        // below, and a selected approved row would lose its green.
        option->state &= ~QStyle::State_Selected;
        option->backgroundBrush = focused ? QBrush(Qt::black) : QBrush(QColor(0xCC, 0xFF, 0xCC));
        // Both text roles are set, so the text is blue whichever of the two the style picks.
        option->palette.setColor(QPalette::Text, Qt::blue);
        option->palette.setColor(QPalette::HighlightedText, Qt::blue);
    }

private:
    vui::RowGrid* grid_;
    const QVector<cash::HeldCheque>& rows_;
};

// The parent decides the grouping: Qt makes radio buttons under one parent exclude each other.
// Buttons for a separate choice need a parent of their own.
QRadioButton* radio(QWidget* parent, const char* name, const QString& caption, bool checked = false)
{
    auto* r = new QRadioButton(caption, parent);
    r->setObjectName(QLatin1String(name));
    r->setChecked(checked);
    return r;
}

} // namespace

TOnHold::TOnHold(QWidget* parent) : reportui::ReportWindow(parent)
{
    setObjectName(QStringLiteral("OnHold"));
    setWindowTitle(QStringLiteral("اعتماد المعاملات المصرفية المعلقة"));
    setLayoutDirection(Qt::RightToLeft);
    resize(1183, 472);

    DTP1 = makeDateBox("DTP1");
    DTP2 = makeDateBox("DTP2");
    rb4 = radio(this, "rb4", QStringLiteral("تاريخ المعاملة"), true);
    rb5 = radio(this, "rb5", QStringLiteral("تاريخ الاستحقاق"));
    chk1 = vouchers::form::check(this, "chk1", QStringLiteral("العميل"));
    CB1 = vouchers::form::combo(this, "CB1");
    CB2 = vouchers::form::combo(this, "CB2");
    CB3 = vouchers::form::combo(this, "CB3");
    CB1->setFixedWidth(80);
    CB2->setMinimumWidth(200);
    CB3->setFixedWidth(110);
    chk2 = vouchers::form::check(this, "chk2", QStringLiteral("الحساب"));
    EE1 = vouchers::form::combo(this, "EE1");
    EE2 = vouchers::form::combo(this, "EE2");
    EE1->setFixedWidth(100);
    EE2->setMinimumWidth(180);
    B1 = makeButton("B1", QStringLiteral("عرض"));
    btnB4 = makeButton("btnB4", QStringLiteral("الى الاكسل"));
    B3 = makeButton("B3", QStringLiteral("خروج - ESC  "));
    // The shown rows are a group of their own, apart from the dates' pair.
    auto* shown = new QWidget(this);
    auto* shownRow = new QHBoxLayout(shown);
    shownRow->setContentsMargins(0, 0, 0, 0);
    RB1 = radio(shown, "RB1", QStringLiteral("عرض الكل"), true);
    RB2 = radio(shown, "RB2", QStringLiteral("المعاملات المعتمدة"));
    RB3 = radio(shown, "RB3", QStringLiteral("المعاملات غير المعتمدة"));
    for (QRadioButton* r : {RB1, RB2, RB3})
        shownRow->addWidget(r);
    DBGrid1 = makeGrid("DBGrid1");

    // Adds one row of widgets to the window's column. The stretch at the end takes the spare
    // width, so the boxes gather at the leading side, which is the right in this right-to-left
    // window.
    auto line = [this](const QList<QWidget*>& widgets) {
        auto* row = new QHBoxLayout;
        for (QWidget* w : widgets)
            row->addWidget(w);
        row->addStretch();
        column()->addLayout(row);
    };
    line({new QLabel(QStringLiteral("من"), this), DTP1, new QLabel(QStringLiteral("الى"), this), DTP2, rb4, rb5, shown,
          B1, btnB4, B3});
    line({chk1, CB1, CB2, CB3, chk2, EE1, EE2});
    addBody(DBGrid1);

    // The columns outlive this constructor. Capturing r by reference is still valid, since it
    // refers to the member rows_ and not to a local; each cell is read when it is asked for, so a
    // new list needs no new columns.
    const QVector<cash::HeldCheque>& r = rows_;
    auto text = [&r](QString (*f)(const cash::HeldCheque&)) { return [&r, f](int i) { return f(r[i]); }; };
    DBGrid1->gridModel()->setColumns({
        {QStringLiteral("xdate"), QStringLiteral("التاريخ"), text([](const cash::HeldCheque& h) { return h.date.toString(kDay); })},
        {QStringLiteral("duedate"), QStringLiteral("تاريخ الاستحقاق"), text([](const cash::HeldCheque& h) { return h.dueDate.toString(kDay); })},
        {QStringLiteral("Receiptno"), QStringLiteral("رقم الايصال"), text([](const cash::HeldCheque& h) { return QString::number(h.receiptNo); })},
        {QStringLiteral("toacc"), QStringLiteral("المصرف"), text([](const cash::HeldCheque& h) { return h.toacc; })},
        {QStringLiteral("glaccno"), QStringLiteral("رقم الحساب"), text([](const cash::HeldCheque& h) { return h.glaccno; })},
        {QStringLiteral("xmoney"), QStringLiteral("القيمة"), [this](int i) { return money::shown(rows_[i].xmoney, places()); }, true},
        {QStringLiteral("Bank"), QStringLiteral("المصرف"), text([](const cash::HeldCheque& h) { return h.bank; })},
        {QStringLiteral("Chequeno"), QStringLiteral("رقم الصك"), text([](const cash::HeldCheque& h) { return h.chequeNo; })},
        {QStringLiteral("clientBankAccno"), QStringLiteral("ر. ح. العميل"), text([](const cash::HeldCheque& h) { return h.clientBankAccno; })},
        {QStringLiteral("Name"), QStringLiteral("الاسم"), text([](const cash::HeldCheque& h) { return h.name; })},
        {QStringLiteral("xcurr"), QStringLiteral("العملة"), text([](const cash::HeldCheque& h) { return h.currency; })},
        {QStringLiteral("description"), QStringLiteral("البيــان"), text([](const cash::HeldCheque& h) { return h.description; })},
        {QStringLiteral("officeid"), QStringLiteral("الفرع"), text([](const cash::HeldCheque& h) { return QString::number(h.officeId); })},
    });
    // setItemDelegate takes no ownership; the delegate is freed with the grid because the grid is
    // its parent.
    DBGrid1->setItemDelegate(new HeldCells(DBGrid1, rows_));

    PopupMenu1 = new QMenu(this);
    N5 = PopupMenu1->addAction(QStringLiteral("الغاء اعتماد تذكرة"));
    N5->setObjectName(QStringLiteral("N5"));
    N1 = PopupMenu1->addAction(QStringLiteral("بحث عن جهة"));
    N1->setObjectName(QStringLiteral("N1"));
    N1->setShortcut(QKeySequence(Qt::Key_F3));
    N3 = PopupMenu1->addAction(QStringLiteral("تصدير للاكسل"));
    N3->setObjectName(QStringLiteral("N3"));
    N3->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F12));
    N7 = PopupMenu1->addAction(QStringLiteral("خروج"));
    N7->setObjectName(QStringLiteral("N7"));
    N7->setShortcut(QKeySequence(Qt::Key_Escape));
    // Adding the actions to the window as well lets their shortcuts work while the menu is closed.
    // The context limits them to when the focus is in this window or its children, so Escape
    // elsewhere does not close it.
    for (QAction* a : {N5, N1, N3, N7}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    // The requested position of a scroll area's menu is in viewport coordinates, hence the mapping
    // through the viewport and not the grid, whose header would shift it.
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    vui::connect(DBGrid1, &QWidget::customContextMenuRequested, this,
                 [this](const QPoint& pos) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(pos)); });
    vui::connect(N5, &QAction::triggered, this, [this] { N5Click(); });
    vui::connect(N1, &QAction::triggered, this, [this] { N1Click(); });
    vui::connect(N3, &QAction::triggered, this, [this] { btnB4Click(); });
    vui::connect(N7, &QAction::triggered, this, [this] { Close(); });
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(btnB4, &QPushButton::clicked, this, [this] { btnB4Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { Close(); });
    vui::connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(); });

    // Each list drives the others of its group, so a choice made by number, name or account moves
    // all of them. The same syncing_ flag is handed to every link.
    vouchers::form::follow(CB1, {CB2, CB3}, syncing_);
    vouchers::form::follow(CB2, {CB1, CB3}, syncing_);
    vouchers::form::follow(CB3, {CB1, CB2}, syncing_);
    vouchers::form::follow(EE1, {EE2}, syncing_);
    vouchers::form::follow(EE2, {EE1}, syncing_);
    // Enter leads from the first date to the second, on to the customer number and then to the
    // show button; from the box number it goes straight to the button.
    vouchers::form::moveOnEnter(DTP1, DTP2);
    vouchers::form::moveOnEnter(DTP2, CB1);
    vouchers::form::moveOnEnter(CB1, B1);
    vouchers::form::moveOnEnter(EE1, B1);
}

// The lists are loaded first and emptied of their choice afterwards, so no customer or box stands
// chosen at the start. Both dates begin at today.
void TOnHold::FormShow()
{
    vouchers::form::loadParties(vouchers::PartyKind::Customer, CB1, CB2, CB3);
    vouchers::form::loadCashBoxes(EE1, EE2, nullptr, QStringLiteral("V"));
    vouchers::form::emptyAll({CB1, CB2, CB3, EE1, EE2});
    DTP1->setDate(reportui::today());
    DTP2->setDate(reportui::today());
    DTP1->setFocus();
}

cash::HeldSelection TOnHold::selection() const
{
    cash::HeldSelection s;
    s.from = DTP1->date();
    s.to = DTP2->date();
    s.by = rb5->isChecked() ? cash::HeldDates::Due : cash::HeldDates::Receipt;
    // A tick alone does not filter: the name must also be filled. With chk1 ticked and CB2 empty,
    // customerAccount keeps its default. The value sent is the account from CB3, not the name that
    // was tested.
    if (chk1->isChecked() && !CB2->currentText().isEmpty())
        s.customerAccount = CB3->currentText().trimmed();
    if (chk2->isChecked() && !EE2->currentText().isEmpty())
        s.box = EE1->currentText().trimmed();
    s.shown = RB2->isChecked() ? cash::HeldShown::Approved : RB3->isChecked() ? cash::HeldShown::Held : cash::HeldShown::All;
    // Set whether or not chk2 is ticked, and untrimmed, unlike box above.
    s.boxText = EE1->currentText();
    return s;
}

void TOnHold::B1Click()
{
    // The vector must be replaced before the grid is told the count, because the cells are read
    // from it by row number.
    rows_ = cash::listHeldCheques(context(), selection());
    reportui::showRows(DBGrid1, rows_.size());
}

void TOnHold::DBGrid1DblClick()
{
    const int i = DBGrid1->currentRow();
    // The current row is -1 when there is none, for example in an empty list.
    if (i < 0 || i >= rows_.size())
        return;
    auto r = cash::approveCheque(context(), rows_[i]);
    // A refusal or failure ends here, leaving the list as it was.
    if (!vui::showOutcome(this, r))
        return;
    vui::showCompletion(r);
    // The boxes are read afresh, so the receipt just approved drops out of the list when only held
    // ones are chosen.
    B1Click();
}

// The reverse of DBGrid1DblClick, with the same steps: check the row, change it, report, then list
// again.
void TOnHold::N5Click()
{
    const int i = DBGrid1->currentRow();
    if (i < 0 || i >= rows_.size())
        return;
    auto r = cash::withdrawApproval(context(), rows_[i]);
    if (!vui::showOutcome(this, r))
        return;
    vui::showCompletion(r);
    B1Click();
}

void TOnHold::pickCustomer(const QString& number)
{
    // findText matches the whole text by default, so 12 does not find 123. An unknown number
    // changes nothing, not even the tick.
    const int at = CB1->findText(number.trimmed());
    if (at < 0)
        return;
    CB1->setCurrentIndex(at);
    CB2->setCurrentIndex(at);
    CB3->setCurrentIndex(at);
    // Without the tick selection() would ignore the customer. The list itself is not refreshed
    // until the show button is pressed.
    chk1->setChecked(true);
}

void TOnHold::N1Click()
{
    core::WriteTrace(context(), QStringLiteral("بحث وكالة"), QString(), QStringLiteral("0"), QStringLiteral("0"),
                     QStringLiteral("0"));
    // The pick comes back to this list.
    Search_Agency = new TSearch_Agency(this);
    Search_Agency->PLACE = 2;
    // The pick arrives after this method has returned; the guarded pointer turns null if the list
    // has been destroyed by then, and the pick is dropped.
    QPointer<TOnHold> self(this);
    Search_Agency->onPick = [self](const QString& number, const QString&, const QString&) {
        if (self)
            self->pickCustomer(number);
    };
    Search_Agency->showEmbedded();
}

void TOnHold::btnB4Click()
{
    // What is exported is the list last shown, not a new reading by the boxes, so nothing happens
    // before a first show.
    if (rows_.isEmpty())
        return;
    vsheet::ExportOptions options;
    options.title = QStringLiteral("Sheet1");
    options.headings = cash::heldExportHeaders();
    // Headings in row 5 and data from row 6: three receipts fill rows 6 to 8.
    options.headingRow = 5;
    options.firstRow = 6;
    options.firstColumn = 2;
    // One kind per heading keeps the two lists equally long when a heading is added; heldExportRow
    // must then give its values in the same order.
    for (int c = 0; c < options.headings.size(); ++c)
        options.kinds.append(vsheet::ColumnKind::Text);
    QVector<QVariantList> out;
    for (const cash::HeldCheque& h : std::as_const(rows_))
        out.append(cash::heldExportRow(h, places()));
    exportRows(out, options);
}
