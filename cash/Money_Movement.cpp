/*
 * Shows the movement of a cash box over a period as a grid with totals, and prints, exports, opens
 * and repairs its lines. The filter widgets go through selection() into cash::showMovement; fill()
 * stores the result in lines_, showLines() turns it into the index list shown_, and the grid, the
 * print and the export reach the lines through shown_. Decimal places are frozen in linePlaces_
 * with each load, so a later change of currency on the form leaves the lines on screen as they
 * are. FormShow() fills the lists the filters choose from. A derived window adds the locking of a
 * period and its colours.
 */
#include "cash/Money_Movement.h"

#include "ledger/GLEntry.h"
#include "platform/report/ListReport.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/RowGrid.h"
#include "platform/ui/ShowOutcome.h"
#include "refdata/Search_Agency.h"
#include "refdata/TraceSEQ.h"
#include "refdata/core/Lookups.h"
#include "shell/MF.h"
#include "shell/core/AmountText.h"
#include "vouchers/CashFormParts.h"
#include "vouchers/GLModifyRecepit.h"
#include "vouchers/Modifypaidout.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

using money::Amount;
using cash::MovementLine;

vui::FormRef<TMoney_Movement> Money_Movement;
vui::FormRef<TMoney_MovementAdmin> Money_MovementAdmin;

namespace cash {

namespace {

// The day pattern of the print, shared by its period line, its print time and its rows so that
// they read alike.
const QString kDay = QStringLiteral("dd/MM/yyyy");

// Used by both the print and the export, so the same amount reads the same in each.
QString plain(const Amount& a, int places) { return money::shown(a, places, money::Shown::Plain); }

} // namespace

// Builds a landscape listing of fourteen cells a line, followed by a band with the five totals.
// The column widths, the headings and the cells of a row are matched by position only, so a column
// added, dropped or moved has to change in all three lists.
vrep::Report movementReport(const QVector<MovementLine>& lines, const MovementTotals& totals,
                            const MovementPrintHead& head)
{
    vrep::ListFrame f;
    f.office = head.office;
    f.title = QStringLiteral("حركة الخزينة");
    f.lines = {{head.boxLine, true},
               {reportui::periodLine(head.from, head.to, kDay), true},
               {vrep::printedAt(head.printedAt, QStringLiteral("التاريخ"), kDay, QStringLiteral("الوقت"))}};
    f.columns = vrep::Columns{{8, Qt::AlignHCenter},  {18, Qt::AlignHCenter}, {14, Qt::AlignHCenter},
                              {18, Qt::AlignHCenter}, {19, Qt::AlignHCenter}, {10, Qt::AlignHCenter},
                              {10, Qt::AlignHCenter}, {16, Qt::AlignHCenter}, {20, vrep::AlignAmount},
                              {20, vrep::AlignAmount},  {18},                   {30},
                              {44},                   {10, Qt::AlignHCenter}}
                    .fitted(277);
    f.headings = {"ر.م",   "التاريخ", "ر. الجهة", "من حساب", "رقم الايصال", "الحالة",
                  "العملة", "س.صرف",  "قبض",      "صرف",     "طريقة الدفع", "الجهة",
                  "البيــــــــــــــــــــــــان", "Sign"};
    const int places = head.places;
    // The report calls this once it has been handed back, so lines and places are captured by
    // value. A reference would dangle: B2Click() passes a temporary vector. The copy is cheap,
    // because QVector shares its data until one side is changed.
    vrep::Report r = vrep::listReport(f, int(lines.size()), [lines, places](int i) {
        const MovementLine& l = lines[i];
        // A zero amount is left blank.
        auto amount = [places](const Amount& a) { return a.isZero() ? QString() : vrep::ltr(plain(a, places)); };
        // The first cell is the position in the print, counted from 1; the document's own number
        // is the fifth cell.
        return QList<vrep::Cell>{QString::number(i + 1),
                                 vrep::ltr(l.date.toString(kDay)),
                                 l.agencyId,
                                 l.casaId,
                                 QString::number(l.docNo),
                                 l.status,
                                 l.currency,
                                 vrep::ltr(l.rate.toString()),
                                 amount(l.receipts),
                                 amount(l.payments),
                                 l.payTypeName,
                                 l.description1,
                                 l.description2,
                                 l.userSign};
    });
    r.setLandscape();
    const QList<std::pair<QString, Amount>> sums = {{QStringLiteral("رصيد ماقبلــــــه"), totals.opening},
                                                    {QStringLiteral("مقبوضات"), totals.receipts},
                                                    {QStringLiteral("مدفوعات"), totals.payments},
                                                    {QStringLiteral("الصافــــــــي"), totals.net},
                                                    {QStringLiteral("الرصيد النهائي"), totals.balance}};
    // Captures copies for the same reason as the row callback, since sums is a local of this
    // function. A total of zero is printed as a number here, unlike the zero amounts of the rows,
    // so an empty period still shows its five figures.
    r.summary = [sums, places](vrep::Band& b) {
        const vrep::Columns columns = vrep::Columns{{30}, {30, vrep::AlignAmount}};
        b.space(3);
        for (const auto& [caption, value] : sums)
            b.row(columns, {caption, vrep::ltr(plain(value, places))}, vrep::totalStyle());
    };
    return r;
}

// Gives eleven values a line, with the date as a value and not as formatted text. Their order is
// tied to BitBtn3Click(), which declares column 0 a date and columns 3 and 4, the receipts and the
// payments, numbers. Moving a value here means moving its kind there. Zero amounts are written
// out, not left blank as in the print.
QVector<QVariantList> movementExportRows(const QVector<MovementLine>& lines, int places)
{
    QVector<QVariantList> out;
    out.reserve(lines.size());
    for (const MovementLine& l : lines)
        out.append({l.date, l.agencyId, QString::number(l.docNo), plain(l.receipts, places),
                    plain(l.payments, places), l.payTypeName, l.chequeNo, l.description1, l.description2, l.opId,
                    l.status});
    return out;
}

} // namespace cash

namespace {

// The grid's colours: a column's own text colour, the column of the last
// re-sort in bold blue, and in the lock view the locked lines in blue on
// light pink with the focused cell on black.
class MovementCells : public vui::RowGridCells {
public:
    // The callbacks are asked again at each paint, so the colours follow a new sort or a reload as
    // soon as the grid is repainted, with no need for a new delegate.
    MovementCells(vui::RowGrid* grid, std::function<int()> sorted, std::function<int(int row)> locked)
        : vui::RowGridCells(grid), grid_(grid), sorted_(std::move(sorted)), locked_(std::move(locked))
    {
    }

protected:
    // Colours are settled in rising priority: the column's own, then the blue of the sorted
    // column, then those of the lock. The base call has to come first, because it fills the option
    // that the rest of the method overrides.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        vui::RowGridCells::initStyleOption(option, index);
        const auto& columns = grid_->gridModel()->columns();
        // Cells outside the present columns or rows keep the base look. The test also guards the
        // column lookup below and keeps such a row away from the lock callback.
        if (index.column() >= columns.size() || index.row() >= grid_->rowCount())
            return;
        const QString& name = columns[index.column()].name;
        QColor text;
        if (name == QLatin1String("casaID"))
            text = Qt::blue;
        else if (name == QLatin1String("RECEIPTS"))
            text = QColor(0, 128, 0);
        else if (name == QLatin1String("RRETURNS"))
            text = Qt::red;
        else if (name == QLatin1String("xcurr") || name == QLatin1String("OpID"))
            text = Qt::black;
        if (index.column() == sorted_()) {
            text = Qt::blue;
            option->font.setBold(true);
        }
        // The focused look needs both the cell to be the one with focus and the grid itself to
        // hold the keyboard focus.
        const bool focused = (option->state & QStyle::State_HasFocus) && grid_->hasFocus();
        const int lock = locked_ ? locked_(index.row()) : -1;  // -1: no lock colours
        // With lock 1 and no focus a cell is blue on pink, and with lock 1 and focus it turns
        // black and leaves its text to the palette. With lock 0 and focus it is yellow on black,
        // and with lock 0 and no focus it keeps the column's colours and the usual selection.
        if (lock >= 0) {
            // The lock's colours show through the selection of the current line.
            if (lock || focused)
                option->state &= ~QStyle::State_Selected;
            if (focused) {
                option->backgroundBrush = Qt::black;
                text = lock ? QColor() : QColor(255, 255, 0);
            } else if (lock) {
                option->backgroundBrush = QColor(255, 204, 204);
                text = Qt::blue;
            }
        }
        // Set for both roles, because a selected cell is drawn with HighlightedText and would
        // otherwise lose its colour. An invalid colour means that no rule applied, and the palette
        // stays untouched.
        if (text.isValid()) {
            option->palette.setColor(QPalette::Text, text);
            option->palette.setColor(QPalette::HighlightedText, text);
        }
    }

private:
    vui::RowGrid* grid_;
    std::function<int()> sorted_;
    // Gives 1 for a locked row and 0 for an open one. An empty function switches the lock colours
    // off altogether.
    std::function<int(int row)> locked_;
};

// The grid's titles: the shaded ones of the movement, the black one of the
// currency, the yellow one of the column of the last re-sort.
class MovementTitles : public QHeaderView {
public:
    MovementTitles(vui::RowGrid* grid, std::function<int()> sorted)
        : QHeaderView(Qt::Horizontal, grid), grid_(grid), sorted_(std::move(sorted))
    {
        // A QHeaderView made by hand does not react to clicks by default, and the re-sort depends
        // on its sectionClicked signal.
        setSectionsClickable(true);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Paints the whole section without calling the base class, so anything the style would add,
    // such as a sort arrow, does not appear. An index past the column list gets an empty name and
    // with it the plain button colours.
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        const auto& columns = grid_->gridModel()->columns();
        const QString name = logicalIndex < columns.size() ? columns[logicalIndex].name : QString();
        static const QStringList shaded = {"XDATE", "casaID", "DocNo", "RECEIPTS", "RRETURNS",
                                           "MTYPE", "DESCRIPTION1", "DESCRIPTION2", "OpID"};
        QColor back = palette().color(QPalette::Button), fore = palette().color(QPalette::ButtonText);
        if (shaded.contains(name))
            back = QColor(205, 220, 230);
        if (name == QLatin1String("xcurr")) {
            back = Qt::black;
            fore = Qt::white;
        }
        // Tested last so that it wins: a re-sort by the currency turns that title from white on
        // black to blue on yellow.
        if (logicalIndex == sorted_()) {
            back = Qt::yellow;
            fore = Qt::blue;
        }
        painter->save();
        painter->fillRect(rect, back);
        painter->setPen(palette().color(QPalette::Mid));
        // A one pixel outline drawn by drawRect reaches one pixel past the given width and height.
        // In a section 100 wide starting at 0 the pixels run from 0 to 99, so a width of 99 puts
        // the right edge on pixel 99, inside the section.
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
        painter->setPen(fore);
        QFont f = font();
        f.setBold(logicalIndex == sorted_());
        painter->setFont(f);
        painter->drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignCenter,
                          model()->headerData(logicalIndex, Qt::Horizontal).toString());
        painter->restore();
    }

private:
    vui::RowGrid* grid_;
    std::function<int()> sorted_;
};

QCheckBox* check(QWidget* parent, const char* name, const QString& caption, bool checked = false)
{
    return vouchers::form::check(parent, name, caption, checked);
}

QComboBox* list(QWidget* parent, const char* name, bool editable = false)
{
    return vouchers::form::combo(parent, name, editable);
}

// A width of 0 leaves the field's size to the layout instead of fixing it.
QLineEdit* edit(QWidget* parent, const char* name, int width = 0)
{
    QLineEdit* e = vouchers::form::edit(parent, name);
    if (width)
        e->setFixedWidth(width);
    return e;
}

} // namespace

// Builds the widgets, the layout, the columns, the menu and the connections, but reads no data:
// boxes, branches and currencies are missing until FormShow() loads them. The widgets have to
// exist before they are laid out and connected, since both steps use the member pointers directly.
TMoney_Movement::TMoney_Movement(QWidget* parent) : reportui::ReportWindow(parent)
{
    setObjectName(QStringLiteral("Money_Movement"));
    setWindowTitle(QStringLiteral("حركة الخزينة"));
    setLayoutDirection(Qt::RightToLeft);
    resize(1200, 680);

    DTP1 = makeDateBox("DTP1");
    DTP2 = makeDateBox("DTP2");
    EE6 = list(this, "EE6", true);
    EE7 = list(this, "EE7", true);
    XE7 = list(this, "XE7", true);
    EE6->setToolTip(QStringLiteral("الشركة أو الوكالة"));
    EE7->setToolTip(QStringLiteral("الشركة أو الوكالة"));
    EE6->setMinimumWidth(110);
    EE7->setMinimumWidth(200);
    XE7->setFixedWidth(70);
    // Hidden companion of EE6 and EE7 that holds the currency of each box at the box's own
    // position, so choosing a box by code or by name also gives its currency.
    cbbBoxCurr = list(this, "cbbBoxCurr");
    cbbBoxCurr->setVisible(false);
    CheckBox3 = check(this, "CheckBox3", QStringLiteral("خزينة"), true);
    // Locked in its checked state until FormShow() decides by the operator's level whether it may
    // be changed.
    CheckBox3->setEnabled(false);
    B1 = makeButton("B1", QStringLiteral("عرض"));
    B1->setToolTip(QStringLiteral("عرض حسب العملة"));
    B2 = makeButton("B2", QStringLiteral("طباعة"));
    BitBtn3 = makeButton("BitBtn3", QStringLiteral("الى الاكسل"));
    B3 = makeButton("B3", QStringLiteral("اغلاق"));

    CB4 = check(this, "CB4", QStringLiteral("حسب المشغل"));
    Edit1 = edit(this, "Edit1", 50);
    Edit2 = edit(this, "Edit2", 140);
    Edit2->setReadOnly(true);
    CheckBox2 = check(this, "CheckBox2", QStringLiteral("الفرع"));
    CB66 = list(this, "CB66");
    CB66->setMinimumWidth(130);
    // Holds the branch ids at the same positions as the names in CB66. The two must be filled and
    // cleared together, because selection() takes the id from here.
    CB77 = list(this, "CB77");
    CB77->setVisible(false);
    CheckBox1 = check(this, "CheckBox1", QStringLiteral("رقم الحساب"));
    Edit4 = edit(this, "Edit4", 100);
    Edit5 = edit(this, "Edit5", 200);
    RG3 = check(this, "RG3", QStringLiteral("طريقة الدفع"));
    CB1 = list(this, "CB1");
    // The position in this list is the payment type given to the query, from 0 for cash to 5 for a
    // bank deposit. Choosing the credit card, the third entry, gives 2. Reordering the entries or
    // inserting one would change what is asked for.
    CB1->addItems({QStringLiteral("نقداً"), QStringLiteral("صك"), QStringLiteral("بطاقة ائتمان"),
                   QStringLiteral("حوالة مصرفية"), QStringLiteral("أمر دفع"), QStringLiteral("ايداع مصرفي")});
    CB1->setCurrentIndex(-1);
    chk1 = check(this, "chk1", QStringLiteral("عملة الحساب"));
    cbb1 = list(this, "cbb1");
    cbb1->setFixedWidth(70);
    // Hidden list of decimal places, parallel to the currency codes in cbb1. takePlaces() finds a
    // code there and reads its places here at the same position.
    cbbXE73 = list(this, "cbbXE73");
    cbbXE73->setVisible(false);
    // Radio buttons with the same parent exclude one another in Qt, so no button group is needed
    // and selection() has to test just two of the three.
    rbRB1 = new QRadioButton(QStringLiteral("الكل"), this);
    rbRB1->setObjectName(QStringLiteral("rbRB1"));
    rbRB1->setChecked(true);
    rbRB2 = new QRadioButton(QStringLiteral("المقبوضات"), this);
    rbRB2->setObjectName(QStringLiteral("rbRB2"));
    rbRB3 = new QRadioButton(QStringLiteral("المصروفات"), this);
    rbRB3->setObjectName(QStringLiteral("rbRB3"));
    Edit3 = edit(this, "Edit3", 110);
    SB5 = vouchers::form::tool(this, "SB5");
    SB5->setText(QStringLiteral("..."));
    SB5->setToolTip(QStringLiteral("تصفية حسب رقم الصك"));
    CB6 = check(this, "CB6", QStringLiteral("اسم المستلم"));
    Edit8 = edit(this, "Edit8", 40);
    Edit8->setMaxLength(2);
    Edit9 = edit(this, "Edit9", 140);
    Edit9->setReadOnly(true);
    for (QWidget* w : {static_cast<QWidget*>(CB6), static_cast<QWidget*>(Edit8), static_cast<QWidget*>(Edit9)})
        w->setToolTip(QStringLiteral("حسب امين الخزينة أو الصراف"));

    DB2 = makeGrid("DB2");
    lblBeforeB = makeTotalBox("lblBeforeB");
    lblCurrR = makeTotalBox("lblCurrR");
    lblCurrP = makeTotalBox("lblCurrP");
    lblCurrB = makeTotalBox("lblCurrB");
    lblBalance = makeTotalBox("lblBalance");
    lblBalance->setToolTip(QStringLiteral("اجمالي المقبوضات - المدفوعات النقدية"));
    for (QLineEdit* t : {lblBeforeB, lblCurrR, lblCurrP, lblCurrB, lblBalance})
        t->setText(QStringLiteral("0.000"));

    // The filters in three rows over the grid.
    auto* top = new QGridLayout;
    auto label = [this](const QString& text) { return new QLabel(text, this); };
    auto row = [&](int r, const QList<QWidget*>& widgets) {
        auto* line = new QHBoxLayout;
        for (QWidget* w : widgets)
            line->addWidget(w);
        // The stretch takes up the spare width, so each row stays packed at its starting side, the
        // right one in this layout direction.
        line->addStretch();
        top->addLayout(line, r, 0);
    };
    row(0, {label(QStringLiteral("من")), DTP1, label(QStringLiteral("الى")), DTP2, EE6, EE7, XE7, CheckBox3, B1, B2,
            BitBtn3, B3});
    row(1, {CB4, Edit1, Edit2, CheckBox2, CB66, CheckBox1, Edit4, Edit5, chk1, cbb1});
    row(2, {RG3, CB1, rbRB1, rbRB2, rbRB3, label(QStringLiteral("رقم الصك")), Edit3, SB5, CB6, Edit8, Edit9});
    column()->addLayout(top);
    addBody(DB2);
    addTotals({{QStringLiteral("رصيد ماقبله"), lblBeforeB},
               {QStringLiteral("مقبوضات نقدية"), lblCurrR},
               {QStringLiteral("مدفوعات نقدية"), lblCurrP},
               {QString(), lblCurrB},
               {QStringLiteral("الرصيد  النهائي"), lblBalance}});

    // The grid, right to left in this order; its titles re-sort.
    auto at = [this](int r) -> const MovementLine& { return lines_[shown_[r]]; };
    // Reads linePlaces_ when a cell is asked for, not when the columns are set, so one set of
    // columns serves each later load whatever its currency.
    auto amount = [this](const Amount& a) { return money::shown(a, linePlaces_, money::Shown::Plain); };
    // The column names work as keys: the cells and the titles pick their colours by them, and
    // DB2TitleClick() gives them to the query as the sort order. Renaming one here without the
    // others would lose a colour or change the order asked for. The getters go through shown_, so
    // a row number must be below its size, the count that showLines() gives the grid.
    DB2->gridModel()->setColumns({
        {QStringLiteral("XDATE"), QStringLiteral("التاريخ"), [at](int r) { return at(r).date.toString(QStringLiteral("dd/MM/yyyy")); }},
        {QStringLiteral("usersign"), QStringLiteral("المشغل"), [at](int r) { return at(r).userSign; }},
        {QStringLiteral("glaccno"), QStringLiteral("رقم الحساب"), [at](int r) { return at(r).account; }},
        {QStringLiteral("AgencyID"), QStringLiteral("ر. الجهة"), [at](int r) { return at(r).agencyId; }},
        {QStringLiteral("casaID"), QStringLiteral("من حساب"), [at](int r) { return at(r).casaId; }},
        {QStringLiteral("DocNo"), QStringLiteral("ر. المستند"), [at](int r) { return QString::number(at(r).docNo); }},
        {QStringLiteral("xcurr"), QStringLiteral("العملة"), [at](int r) { return at(r).currency; }},
        {QStringLiteral("toxcurr"), QStringLiteral("عملة الحساب"), [at](int r) { return at(r).accountCurrency; }},
        {QStringLiteral("xstatus"), QStringLiteral("الحالة"), [at](int r) { return at(r).status; }},
        {QStringLiteral("RECEIPTS"), QStringLiteral("قبض"), [at, amount](int r) { return amount(at(r).receipts); }, true},
        {QStringLiteral("RRETURNS"), QStringLiteral("صرف"), [at, amount](int r) { return amount(at(r).payments); }, true},
        {QStringLiteral("MTYPE"), QStringLiteral("طريقة الدفع"), [at](int r) { return at(r).payTypeName; }},
        {QStringLiteral("DESCRIPTION1"), QStringLiteral("البيان"), [at](int r) { return at(r).description1; }},
        {QStringLiteral("DESCRIPTION2"), QStringLiteral("البيان2"), [at](int r) { return at(r).description2; }},
        {QStringLiteral("chequeno"), QStringLiteral("رقم الصك"), [at](int r) { return at(r).chequeNo; }},
        {QStringLiteral("bank"), QStringLiteral("المصرف"), [at](int r) { return at(r).bank; }},
        {QStringLiteral("OpID"), QStringLiteral("رقم المشغل"), [at](int r) { return at(r).opId; }},
        {QStringLiteral("JourNO"), QStringLiteral("ر. القيد"), [at](int r) { return QString::number(at(r).journalNo); }},
        vui::RowGridModel::Column::ticks(QStringLiteral("CasaClosed"), QStringLiteral("مقفل"),
                                         [at](int r) { return at(r).closed; }),
    });
    // The titles and the cells share this one callback, so the yellow title and the bold column
    // cannot point at different columns.
    auto sorted = [this] { return sortedColumn_; };
    DB2->setHorizontalHeader(new MovementTitles(DB2, sorted));
    // No lock callback in the plain movement view; the lock view puts its own delegate in place
    // through drawLocks().
    DB2->setItemDelegate(new MovementCells(DB2, sorted, nullptr));

    PopupMenu1 = new QMenu(this);
    N13 = PopupMenu1->addAction(QStringLiteral("متابعة حركة"));
    N13->setObjectName(QStringLiteral("N13"));
    N10 = PopupMenu1->addAction(QStringLiteral("بحث عن جهة"));
    N10->setObjectName(QStringLiteral("N10"));
    N10->setShortcut(QKeySequence(Qt::Key_F3));
    // The repairs, each after a separator.
    auto repairItem = [this](const char* name, const QString& caption) {
        PopupMenu1->addSeparator();
        QAction* a = PopupMenu1->addAction(caption);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    N3 = repairItem("N3", QStringLiteral("ترحيل لحساب عميل"));
    N1 = repairItem("N1", QStringLiteral("ترحيل لحساب المزود"));
    N7 = repairItem("N7", QStringLiteral("ترحيل للحسابات العامة"));
    InvalidIntegerVlaue1 = repairItem("InvalidIntegerVlaue1", QStringLiteral("Invalid Integer Vlaue"));
    GenerateallEntryJournals1 = repairItem("GenerateallEntryJournals1", QStringLiteral("Generate all Entry Journals"));
    GenerateallEntryJournals1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F5));
    PopupMenu1->addSeparator();
    a1 = PopupMenu1->addAction(QStringLiteral("a"));
    a1->setObjectName(QStringLiteral("a1"));
    a1->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Z));
    a1->setVisible(false);
    N5 = PopupMenu1->addAction(QStringLiteral("اغلاق"));
    N5->setObjectName(QStringLiteral("N5"));
    N5->setShortcut(QKeySequence(Qt::Key_Escape));
    // The actions belong to the window as well as to the menu, so that keys such as F3 and Escape
    // work while the menu is closed, with the focus on the window or on a child of it.
    for (QAction* a : {N13, N10, N3, N1, N7, InvalidIntegerVlaue1, GenerateallEntryJournals1, a1, N5}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    setContextMenuPolicy(Qt::CustomContextMenu);
    DB2->setContextMenuPolicy(Qt::CustomContextMenu);
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(DB2)})
        vui::connect(w, &QWidget::customContextMenuRequested, this,
                     [this, w](const QPoint& pos) { PopupMenu1->popup(w->mapToGlobal(pos)); });
    vui::connect(N13, &QAction::triggered, this, [this] { N13Click(); });
    vui::connect(N10, &QAction::triggered, this, [this] { N10Click(); });
    vui::connect(a1, &QAction::triggered, this, [this] { a1Click(); });
    vui::connect(N3, &QAction::triggered, this, [this] { N3Click(); });
    vui::connect(N1, &QAction::triggered, this, [this] { N1Click(); });
    vui::connect(N7, &QAction::triggered, this, [this] { N7Click(); });
    vui::connect(InvalidIntegerVlaue1, &QAction::triggered, this, [this] { InvalidIntegerVlaue1Click(); });
    vui::connect(GenerateallEntryJournals1, &QAction::triggered, this, [this] { GenerateallEntryJournals1Click(); });
    vui::connect(N5, &QAction::triggered, this, [this] { Close(); });
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B2, &QPushButton::clicked, this, [this] { B2Click(); });
    vui::connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { Close(); });
    vui::connect(SB5, &QToolButton::clicked, this, [this] { SB5Click(); });
    vui::connect(DB2, &QAbstractItemView::doubleClicked, this, [this] { DB2DblClick(); });
    vui::connect(DB2->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { DB2TitleClick(c); });

    // The box, its name and its currency move together, and the places of
    // the amounts follow the currency however the box was chosen.
    vouchers::form::follow(EE6, {EE7, cbbBoxCurr}, syncing_);
    vouchers::form::follow(EE7, {EE6, cbbBoxCurr}, syncing_);
    // The currency list names each currency once, however many boxes keep
    // it: a chosen box shows its own there.
    vui::connect(cbbBoxCurr, &QComboBox::currentIndexChanged, this, [this](int i) {
        // The position in cbbBoxCurr is that of the box, not of the currency, so the currency is
        // looked up by its text. An index of -1, when no box is chosen, clears the currency too. A
        // change of XE7's text then leads on to takePlaces().
        XE7->setCurrentIndex(i < 0 ? -1 : XE7->findText(cbbBoxCurr->itemText(i)));
    });
    vouchers::form::follow(CB66, {CB77}, syncing_);
    vouchers::form::follow(cbb1, {cbbXE73}, syncing_);
    // Listens to the text and not to the index, so a currency typed into the editable list counts
    // as well as a chosen one.
    vui::connect(XE7, &QComboBox::currentTextChanged, this, [this] { takePlaces(); });
    vui::onExit(EE6, [this] { boxExit(EE6); });
    vui::onExit(EE7, [this] { boxExit(EE7); });
    // The old name goes as soon as the sign may change. selection() takes the operator filter only
    // while a name stands in Edit2, so a sign not yet looked up does not count.
    vui::onFocusIn(Edit1, [this] { Edit2->clear(); });
    vui::onExit(Edit1, [this] { Edit1Exit(); });
    vui::onExit(Edit4, [this] { Edit4Exit(); });
    // Enter leads through the form: from the first date to the second, on to the box, and from
    // there to the show button.
    vui::onEnter(DTP1, [this] { DTP2->setFocus(); });
    vui::onEnter(DTP2, [this] { EE6->setFocus(); });
    for (QWidget* w : {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Edit4), static_cast<QWidget*>(EE6),
                       static_cast<QWidget*>(EE7)})
        vui::onEnter(w, [this] { B1->setFocus(); });
    for (QCheckBox* c : {CB4, chk1})
        vui::connect(c, &QCheckBox::clicked, this, [this] {
            Edit1->clear();
            Edit1->setFocus();
        });
    vui::connect(CheckBox1, &QCheckBox::clicked, this, [this] { Edit4->setFocus(); });
    vui::connect(CheckBox3, &QCheckBox::clicked, this, [this] { EE6->setFocus(); });
    // Each click empties the payment type, so the filter takes effect only after a fresh choice;
    // selection() passes over an index of -1.
    vui::connect(RG3, &QCheckBox::clicked, this, [this] {
        CB1->setCurrentIndex(-1);
        CB1->setFocus();
    });
    vui::connect(CB6, &QCheckBox::clicked, this, [this] { Edit8->setFocus(); });
    vui::onExit(Edit8, [this] {
        Edit9->setText(Edit8->text().isEmpty()
                           ? QString()
                           : cash::operatorName(context(), Edit8->text().trimmed().toUpper()).toUpper());
    });
}

// Loads the lists and puts the choices in their opening state: no box, no branch, the first
// currency and today in both dates. Lists read by position, such as CB66 with CB77 and cbb1 with
// cbbXE73, are cleared together and filled in the same loop, so their positions stay in step.
void TMoney_Movement::FormShow()
{
    const core::Context& ctx = context();
    vouchers::form::loadCashBoxes(EE6, EE7, cbbBoxCurr, QStringLiteral("V"));
    XE7->clear();
    // Each currency is added at its first appearance only. Three boxes kept in USD, EUR and USD
    // give two entries, and the third box finds its currency at position 0.
    for (int i = 0; i < cbbBoxCurr->count(); ++i)
        if (XE7->findText(cbbBoxCurr->itemText(i)) < 0)
            XE7->addItem(cbbBoxCurr->itemText(i));
    vouchers::form::emptyAll({EE6, EE7, cbbBoxCurr, XE7});
    CB66->clear();
    CB77->clear();
    for (const lookups::Branch& b : lookups::branches(ctx.operators())) {
        CB66->addItem(b.bname);
        CB77->addItem(QString::number(b.bid));
    }
    // Qt makes the first item added to an empty combo box the current one, so without this line
    // the form would open with a branch already chosen.
    CB66->setCurrentIndex(-1);
    cbb1->clear();
    cbbXE73->clear();
    for (const lookups::Currency& c : lookups::currencies(company())) {
        cbb1->addItem(c.code);
        cbbXE73->addItem(QString::number(c.decimals));
    }
    cbb1->setCurrentIndex(cbb1->count() ? 0 : -1);
    // The places start as those of the first currency, or as 3 if the company has none, and hold
    // until XE7 names a currency that takePlaces() can find.
    CasaDecimalp = cbbXE73->count() ? cbbXE73->itemText(0).toInt() : 3;
    CasaDecimalFormat = money::formatOf(CasaDecimalp);
    // Level 4 may lift the restriction to the box. For the other levels the check set in the
    // constructor stays, and selection() keeps asking for the box only.
    CheckBox3->setEnabled(ctx.operatorLevel == 4);
    DTP1->setDate(reportui::today());
    DTP2->setDate(reportui::today());
    DTP1->setFocus();
}

// Takes the decimal places of the currency in XE7. A code that is empty, half typed or not among
// the company's currencies leaves the last places in force. The new places count from the next
// load on, since the lines on screen keep their own in linePlaces_.
void TMoney_Movement::takePlaces()
{
    const int at = cbb1->findText(XE7->currentText().trimmed());
    if (at < 0)
        return;
    // Held within 0 to 4: a stored 6 becomes 4 and a stored -1 becomes 0. Text that is not a
    // number gives 0 from toInt().
    CasaDecimalp = qBound(0, cbbXE73->itemText(at).toInt(), 4);
    CasaDecimalFormat = money::formatOf(CasaDecimalp);
}

// Runs when either box field is left. An empty field or a listed entry is accepted and handed to
// chooseTyped(). Anything else brings a message and empties both the code and the name, so that a
// box that is not on the list does not stay behind for selection().
void TMoney_Movement::boxExit(QComboBox* box)
{
    if (box->currentText().isEmpty() || vouchers::form::inList(box)) {
        vouchers::form::chooseTyped(box);
        return;
    }
    vui::messageDlg(QStringLiteral("ادخال غير موجود"), vui::MsgType::Error, vui::mbOK);
    vouchers::form::emptyAll({EE6, EE7});
}

// The sign is put in capitals before the lookup, and the name found is what makes the filter
// count: while Edit2 is empty, selection() leaves the operator out even if CB4 is checked.
void TMoney_Movement::Edit1Exit()
{
    if (Edit1->text().isEmpty()) {
        Edit2->clear();
        return;
    }
    Edit1->setText(Edit1->text().toUpper());
    Edit2->setText(cash::operatorName(context(), Edit1->text()));
}

// Replaces the account name only when the lookup finds one, so a name already in Edit5, such as
// one picked in the agency search, is not wiped by an empty result.
void TMoney_Movement::Edit4Exit()
{
    if (Edit4->text().isEmpty())
        return;
    const QString name = lookups::accountName(company(), Edit4->text().trimmed());
    if (!name.isEmpty())
        Edit5->setText(name);
}

// Gathers the filters into one value for the load, the cheque search and the lock, so the three
// read the form by the same rules. An optional filter is set only if its box is checked and its
// field holds something usable; otherwise the member keeps its default.
cash::MovementSelection TMoney_Movement::selection() const
{
    cash::MovementSelection s;
    s.from = DTP1->date();
    s.to = DTP2->date();
    s.currency = XE7->currentText().trimmed();
    s.box = EE6->currentText().trimmed();
    s.boxName = EE7->currentText().trimmed();
    s.boxOnly = CheckBox3->isChecked();
    if (CB4->isChecked() && !Edit2->text().isEmpty())
        s.operatorSign = Edit1->text().trimmed();
    // The name is what the operator sees, but the id comes from CB77, which may have no current
    // entry while no branch is chosen.
    if (CheckBox2->isChecked() && !CB66->currentText().isEmpty() && CB77->currentIndex() >= 0)
        s.branch = CB77->currentText().toInt();
    if (CheckBox1->isChecked() && !Edit5->text().isEmpty())
        s.account = Edit4->text().trimmed();
    if (RG3->isChecked() && CB1->currentIndex() >= 0)
        s.payType = CB1->currentIndex();
    if (chk1->isChecked() && !cbb1->currentText().isEmpty())
        s.accountCurrency = cbb1->currentText();
    s.lines = rbRB2->isChecked()   ? cash::MovementLines::Receipts
              : rbRB3->isChecked() ? cash::MovementLines::Payments
                                   : cash::MovementLines::All;
    return s;
}

// Runs the query with the filters on the form and returns true only when new lines and totals are
// in place. A non-empty orderBy is the name of the grid column to sort by. The button is disabled
// during the query so that it cannot be pressed again before the answer is there.
bool TMoney_Movement::fill(const QString& orderBy)
{
    const cash::MovementSelection s = selection();
    B1->setEnabled(false);
    // Wrapped in a lambda so that r can be initialised straight from the call while an exception
    // still passes through the catch block. Without that block a failed query would leave B1
    // disabled. The exception goes on to the caller, and the old lines stay.
    auto r = [&] {
        try {
            // The first option is on for any re-sort; for a plain load it is whatever
            // transferOwnColumns() answers.
            return cash::showMovement(context(), s, {transferOwnColumns() || !orderBy.isEmpty(), orderBy});
        } catch (...) {
            B1->setEnabled(true);
            throw;
        }
    }();
    B1->setEnabled(true);
    // Other refusals than NoRight leave both the lines and the totals as they were before the
    // query.
    if (r.refused()) {
        if (r.reasonAs<cash::MovementRefusal>() == cash::MovementRefusal::NoRight) {
            // The table was emptied: so is the grid; the totals stay.
            lines_.clear();
            showLines();
        }
        vui::showOutcome(this, r);
        return false;
    }
    lines_ = std::move(r.numbers.lines);
    totals_ = r.numbers.totals;
    // Kept with the lines, so that the grid, the totals, the print and the export go on using
    // these places even if another currency is chosen before the next load.
    linePlaces_ = CasaDecimalp;
    // Taken from the selection that was queried and not read again from the date boxes, so the
    // stored period belongs to the lines.
    from_ = s.from;
    to_ = s.to;
    // A new load lifts the cheque filter, so its lines are shown in full even if a number is still
    // standing in Edit3.
    chequeFilter_ = false;
    showLines();
    showTotals();
    return true;
}

void TMoney_Movement::showLines()
{
    shown_.clear();
    const QString cheque = Edit3->text();
    for (int i = 0; i < lines_.size(); ++i)
        if (!chequeFilter_ || lines_[i].chequeNo == cheque)
            shown_.append(i);
    reportui::showRows(DB2, shown_.size());
}

// Shows the totals as the query returned them. They are not summed from the grid, so narrowing the
// lines by a cheque does not change them.
void TMoney_Movement::showTotals()
{
    const int p = linePlaces_;
    lblBeforeB->setText(money::shown(totals_.opening, p, money::Shown::Plain));
    lblCurrR->setText(money::shown(totals_.receipts, p, money::Shown::Plain));
    lblCurrP->setText(money::shown(totals_.payments, p, money::Shown::Plain));
    lblCurrB->setText(money::shown(totals_.net, p, money::Shown::Plain));
    lblBalance->setText(money::shown(totals_.balance, p, money::Shown::Plain));
}

// Copies the lines in the grid's order, so the print, the export and the generation of all
// journals work on what the cheque filter has left.
QVector<MovementLine> TMoney_Movement::shownLines() const
{
    QVector<MovementLine> out;
    out.reserve(shown_.size());
    for (int i : shown_)
        out.append(lines_[i]);
    return out;
}

// Translates the grid's current row into an index of lines_, which differs from the row while a
// cheque filter is on. Gives -1 if no row is current, so callers have to test it before they
// index.
int TMoney_Movement::currentLine() const
{
    const int r = DB2->currentRow();
    return r >= 0 && r < shown_.size() ? shown_[r] : -1;
}

void TMoney_Movement::B1Click() { fill(QString()); }

// A click on a title asks the query again with that column as the order, instead of sorting the
// lines in memory, so filters changed since the last load take effect too. The marked column moves
// only if the load went through.
void TMoney_Movement::DB2TitleClick(int column)
{
    const auto& columns = DB2->gridModel()->columns();
    if (column < 0 || column >= columns.size())
        return;
    if (!fill(columns[column].name))
        return;
    PrevCoIndex = column;
    sortedColumn_ = column;
    // fill() has already refreshed the grid while the old column was still marked. Titles and
    // cells look at sortedColumn_ only when they paint, so both have to be repainted after it
    // changes.
    DB2->horizontalHeader()->viewport()->update();
    DB2->viewport()->update();
}

// With lines on screen the number in Edit3 narrows the ones already loaded; with none it goes to
// the cheque search. Narrowing starts again from lines_ each time, so another number can be tried
// without a new load. Once a number has left nothing on screen, the next click goes to the search.
void TMoney_Movement::SB5Click()
{
    if (!shown_.isEmpty()) {
        // The lines shown, narrowed to that cheque; nothing is read.
        chequeFilter_ = true;
        showLines();
        return;
    }
    auto r = cash::searchCheques(context(), selection(), Edit3->text().trimmed());
    if (!vui::showOutcome(this, r))
        return;
    lines_ = std::move(r.numbers);
    linePlaces_ = CasaDecimalp;
    // These lines come from the cheque search itself, so they are shown without being narrowed a
    // second time.
    chequeFilter_ = false;
    showLines();
}

// Opens the document behind the current line. A receipt needs both menu rights, V3 and AA6, while
// a payment needs just one of them: an operator with V3 alone can open a payment but is refused a
// receipt.
void TMoney_Movement::DB2DblClick()
{
    const int i = currentLine();
    if (i < 0)
        return;
    // A copy and not a reference, so the values stay valid even if lines_ is replaced while a
    // message or a document is open.
    const MovementLine l = lines_[i];
    // Without a main window both rights count as missing, and the operator gets the message about
    // rights.
    const bool v3 = MF && MF->menuItemEnabled(QStringLiteral("V3"));
    const bool aa6 = MF && MF->menuItemEnabled(QStringLiteral("AA6"));
    const QString noRight = QStringLiteral("لاتوجد لديك صلاحية");
    if (l.receipt) {
        if (!(v3 && aa6)) {
            vui::messageDlg(noRight, vui::MsgType::Error, vui::mbOK);
            return;
        }
        // The line's own box, branch and currencies, whatever the form's box.
        openReceipt({l.branchId, l.currency, l.casaId, l.docNo}, l.accountCurrency);
        return;
    }
    if (!v3 && !aa6) {
        vui::messageDlg(noRight, vui::MsgType::Error, vui::mbOK);
        return;
    }
    // The operator is told to modify the payment that produced this line instead, so the line
    // itself is not opened here.
    if (l.incomingTransfer()) {
        vui::messageDlg(QStringLiteral("يجب تعديل ايصال الصرف الذي انتج ايصال القبض هذا"), vui::MsgType::Error,
                        vui::mbOK);
        return;
    }
    openPayment({l.branchId, l.currency, l.casaId, l.docNo});
}

void TMoney_Movement::N13Click()
{
    const int i = currentLine();
    if (i >= 0)
        TTraceSEQ::openFor(this, lines_[i].seqsn);
}

void TMoney_Movement::N10Click()
{
    // The pick comes back to this form, whichever movement view was opened last.
    Search_Agency = new TSearch_Agency(this);
    Search_Agency->PLACE = 7;
    // The pointer turns null when this form is destroyed, so a pick that arrives later is dropped
    // instead of reaching a form that is gone.
    QPointer<TMoney_Movement> self(this);
    Search_Agency->onPick = [self](const QString&, const QString& name, const QString& account) {
        if (!self)
            return;
        // Number and name are set together, because selection() uses the account only if Edit5 has
        // text.
        self->Edit4->setText(account);
        self->Edit5->setText(name);
    };
    Search_Agency->showEmbedded();
}

// Returns without a message if the rights lack the admin flag, and nothing is created.
void TMoney_Movement::a1Click()
{
    if (!context().rights.IsVantoroAdmin)
        return;
    GLEntry = new TGLEntry(this);
    GLEntry->showEmbedded();
}

// Prints the lines on screen, as the cheque filter left them, under the totals of the load. With
// an empty grid nothing is printed and no message appears.
void TMoney_Movement::B2Click()
{
    if (shown_.isEmpty())
        return;
    const core::Context& ctx = context();
    cash::MovementPrintHead head;
    head.office = ctx.settings.PrnOfficeName;
    head.boxLine = EE6->currentText() + QLatin1Char(' ') + EE7->currentText() + QLatin1Char(' ') + XE7->currentText();
    head.from = DTP1->date();
    head.to = DTP2->date();
    head.printedAt = ctx.workstationNow();
    head.places = linePlaces_;
    print(cash::movementReport(shownLines(), totals_, head));
}

void TMoney_Movement::BitBtn3Click()
{
    if (shown_.isEmpty())
        return;
    vsheet::ExportOptions options;
    options.title = QStringLiteral("Money_Movement");
    options.headings = {QStringLiteral("التاريخ")};
    options.headingRow = 5;
    options.firstRow = 6;
    options.firstColumn = 2;
    // The day as a date and the receipts and payments as numbers, so that
    // the clerk can sum them.
    options.kinds = {vsheet::ColumnKind::Date};
    // Kinds for the eleven values of movementExportRows(): 0 is the date, 3 and 4 are numbers, and
    // 1, 2 and 5 to 10 are text, among them the document and cheque numbers. The upper limit of 11
    // has to follow the number of values in a row.
    for (int c = 1; c < 11; ++c)
        options.kinds.append(c == 3 || c == 4 ? vsheet::ColumnKind::Number : vsheet::ColumnKind::Text);
    exportRows(cash::movementExportRows(shownLines(), linePlaces_), options);
}

// ---------------------------------------------------------------- repairs

void TMoney_Movement::N3Click()
{
    // Like the other repairs of a single line, this one does nothing without a current row. The
    // outcome is shown but the lines are not read again, so the grid keeps the line as it was
    // loaded.
    const int i = currentLine();
    if (i < 0)
        return;
    auto r = cash::postCustomerRow(context(), lines_[i]);
    vui::showOutcome(this, r);
}

// Takes the same path as the customer posting, with the answer of repairView() handed along as
// well.
void TMoney_Movement::N1Click()
{
    const int i = currentLine();
    if (i < 0)
        return;
    auto r = cash::postVendorRow(context(), lines_[i], repairView());
    vui::showOutcome(this, r);
}

// Posts the journal of the current line only; GenerateallEntryJournals1Click() hands over all the
// lines on screen in one call.
void TMoney_Movement::N7Click()
{
    const int i = currentLine();
    if (i < 0)
        return;
    auto r = cash::postJournal(context(), lines_[i]);
    vui::showOutcome(this, r);
}

// Receives only the context, with neither the filters nor a line, so its reach does not depend on
// what the grid shows. It runs even when the grid is empty, and the completion message follows
// only a good outcome.
void TMoney_Movement::InvalidIntegerVlaue1Click()
{
    auto r = cash::fillEmptyAccounts(context());
    if (vui::showOutcome(this, r))
        vui::showCompletion(r);
}

// Works on the lines the cheque filter has left, so narrowing the grid first also narrows what is
// posted. After a good outcome each entry in found gets its own message, to be closed before the
// next one appears.
void TMoney_Movement::GenerateallEntryJournals1Click()
{
    if (shown_.isEmpty())
        return;
    auto r = cash::postAllJournals(context(), shownLines());
    if (!vui::showOutcome(this, r))
        return;
    for (const QString& found : r.numbers.found)
        vui::messageDlg(found, vui::MsgType::Error, vui::mbOK);
}

// Replaces the delegate set in the constructor with one that knows the locked lines. The row is
// checked against shown_ before it is used as an index, and a row beyond it counts as open. The
// callback reads the current lines at each paint, so one call is enough for later loads.
void TMoney_Movement::drawLocks()
{
    DB2->setItemDelegate(new MovementCells(
        DB2, [this] { return sortedColumn_; },
        [this](int row) { return row < shown_.size() && lines_[shown_[row]].closed ? 1 : 0; }));
}

// ---------------------------------------------------------------- the lock view

TMoney_MovementAdmin::TMoney_MovementAdmin(QWidget* parent) : TMoney_Movement(parent)
{
    // The base constructor has already run and set its own object name, which this one replaces.
    setObjectName(QStringLiteral("Money_MovementAdmin"));
    btnPost = makeButton("btnPost", QStringLiteral("اقفال"));
    btnUnLock = makeButton("btnUnLock", QStringLiteral("الغاء الاقفال"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnPost);
    buttons->addWidget(btnUnLock);
    buttons->addStretch();
    // Added after the base has placed its filters, grid and totals in the same column, so the two
    // buttons come last.
    column()->addLayout(buttons);
    drawLocks();
    vui::connect(btnPost, &QPushButton::clicked, this, [this] { btnPostClick(); });
    vui::connect(btnUnLock, &QPushButton::clicked, this, [this] { btnUnLockClick(); });
}

// Locks or unlocks by the filters as they stand on the form at this moment, which may differ from
// those of the lines on screen. The lines are not read again here, so the lock colours change with
// the next load. The completion message follows only a good outcome.
void TMoney_MovementAdmin::lockClick(bool lock)
{
    btnPost->setEnabled(false);
    // The destructor enables the button again on each way out, including an exception from the
    // call below, so no catch block is needed as in fill().
    struct Enable {
        QPushButton* b;
        ~Enable() { b->setEnabled(true); }
    } enable{btnPost};
    auto r = cash::lockPeriod(context(), selection(), lock);
    if (vui::showOutcome(this, r))
        vui::showCompletion(r);
}
