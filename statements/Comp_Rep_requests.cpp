/*
 * Lists one customer's claims over a period in a grid and prints them as a report. FormShow fills
 * three linked customer boxes and sets the dates; a Show then reads the claims into rows_, which
 * the grid columns, the closing figure and the print all share. The print therefore carries the
 * rows of the last Show, while the customer's number and name are taken from the boxes as they
 * stand when printing. F10 repairs the customer's stored balances and then runs the Show again.
 */
#include "statements/Comp_Rep_requests.h"

#include "cash/ListFormParts.h"
#include "platform/report/ListReport.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/RowGrid.h"
#include "refdata/Search_Agency.h"
#include "shell/MF.h"
#include "shell/core/AmountText.h"
#include "shell/core/Audit.h"
#include "shell/core/ScratchTables.h"
#include "tickets/TicketFormParts.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

using statements::ClaimsStatementRow;

vui::FormRef<TComp_Rep_requests> Comp_Rep_requests;

namespace statements {

// Works only from its arguments, without the window or the database. The opening, credit, debit
// and closing figures arrive as finished text; places affects just the row totals.
vrep::Report claimsStatementReport(const QList<ClaimsStatementRow>& rows, const QString& office, const QDate& printed,
                                   const QString& account, const QString& name, const QString& before,
                                   const QString& credit, const QString& debit, const QString& closing, int places)
{
    const QString day = QStringLiteral("dd/MM/yyyy");
    vrep::ListFrame f;
    f.office = office;
    f.title = QStringLiteral("كشف حساب شركات");
    f.lines = {{QStringLiteral("تاريخ الكشف  ") + vrep::ltr(printed.toString(day))},
               {QStringLiteral("رقم الحساب  ") + account + QStringLiteral("    اسم الجهة  ") + name},
               {QStringLiteral("رصيد ماقبله  ") + before}};
    // The claim's own columns: its number and date, the issue date of its
    // lines and their total.
    f.columns = vrep::Columns{{10, Qt::AlignHCenter}, {30, Qt::AlignHCenter}, {35, Qt::AlignHCenter},
                              {35, Qt::AlignHCenter}, {40, vrep::AlignAmount}}
                    .fitted(190);
    // Headings, column widths and the cells built for each row are matched by position, so a new
    // column has to be added to all three at the same place.
    f.headings = {"ر.م", "رقم المطالبة", "تاريخ المطالبة", "تاريخ الاصدار", "الاجمالي"};
    const vrep::Columns columns = f.columns;
    // The row list is captured by value, so the report keeps its own rows even if a later Show
    // replaces the window's list. Rows count from zero and the printed number is one higher: row 0
    // prints as 1.
    vrep::Report r = vrep::listReport(f, int(rows.size()), [rows, day, places](int i) {
        const ClaimsStatementRow& c = rows[i];
        return QList<vrep::Cell>{QString::number(i + 1), QString::number(c.requestNo),
                                 vrep::ltr(c.requestDate.toString(day)), vrep::ltr(c.issueDate.toString(day)),
                                 vrep::ltr(money::shown(c.total, places, money::Shown::Plain))};
    });
    const QString figures = QStringLiteral("دائن  %1    مدين  %2    الرصيد النهائي  %3").arg(credit, debit, vrep::ltr(closing));
    r.summary = [columns, figures](vrep::Band& b) {
        // A single cell holds the whole line of figures; its 5 equals the number of columns and
        // has to follow when a column is added.
        b.row(columns, {vrep::Cell(figures, 5)}, vrep::totalStyle());
    };
    return r;
}

} // namespace statements

// Builds the widgets and their wiring only; the customer lists and dates are filled later, in
// FormShow.
TComp_Rep_requests::TComp_Rep_requests(QWidget* parent) : reportui::ReportWindow(parent)
{
    setObjectName(QStringLiteral("Comp_Rep_requests"));
    setWindowTitle(QStringLiteral("كشف حساب جهة بالمطالبات"));
    setLayoutDirection(Qt::RightToLeft);
    resize(1000, 650);
    CB2 = new QComboBox(this);
    CB2->setObjectName(QStringLiteral("CB2"));
    CB2->setEditable(true);
    CB2->setMinimumWidth(90);
    CB1 = new QComboBox(this);
    CB1->setObjectName(QStringLiteral("CB1"));
    CB1->setEditable(true);
    CB1->setMinimumWidth(220);
    CB3 = new QComboBox(this);
    CB3->setObjectName(QStringLiteral("CB3"));
    // Hidden, yet still filled with the account numbers and linked to the other two boxes, so the
    // code may treat the three as one set.
    CB3->hide();
    DTP1 = makeDateBox("DTP1");
    DTP2 = makeDateBox("DTP2");
    RB2 = new QRadioButton(QStringLiteral("عرض الكل"), this);
    RB2->setObjectName(QStringLiteral("RB2"));
    RB2->setChecked(true);
    RB1 = new QRadioButton(QStringLiteral("عرض التذاكر الغير مسواة"), this);
    RB1->setObjectName(QStringLiteral("RB1"));
    RB3 = new QRadioButton(QStringLiteral("عرض التذاكر المسواة"), this);
    RB3->setObjectName(QStringLiteral("RB3"));
    BitBtn5 = makeButton("BitBtn5", QStringLiteral("عرض"));
    BitBtn2 = makeButton("BitBtn2", QStringLiteral("طباعة"));
    BitBtn3 = makeButton("BitBtn3", QStringLiteral("خروج"));
    DBGrid1 = makeGrid("DBGrid1");
    L01 = new QLabel(this);
    L01->setObjectName(QStringLiteral("L01"));
    L02 = new QLabel(this);
    L02->setObjectName(QStringLiteral("L02"));
    L03 = new QLabel(this);
    L03->setObjectName(QStringLiteral("L03"));
    addTopRow({{QStringLiteral("من"), DTP1}, {QStringLiteral("الى"), DTP2}, {QStringLiteral("رقم الجهة"), CB2},
               {QStringLiteral("اسم الجهة"), CB1}},
              {BitBtn5, BitBtn2, BitBtn3});
    addTopRow({{QString(), RB2}, {QString(), RB1}, {QString(), RB3}}, {});
    addBody(DBGrid1);
    addTopRow({{QStringLiteral("دائـن"), L01}, {QStringLiteral("مديـن"), L02}, {QStringLiteral("الرصيد النهائي"), L03}}, {});

    const QString day = QStringLiteral("dd/MM/yyyy");
    // Reads rows_ through the window at each call, so the columns are set up once and show
    // whatever the last Show loaded. The row index must stay below the count given to the grid's
    // reset.
    auto at = [this](int r) -> const ClaimsStatementRow& { return rows_[r]; };
    DBGrid1->gridModel()->setColumns({
        {QStringLiteral("requestno"), QStringLiteral("رقم المطالبة"), [at](int r) { return QString::number(at(r).requestNo); }},
        {QStringLiteral("requestdate"), QStringLiteral("تاريخ المطالبة"), [at, day](int r) { return at(r).requestDate.toString(day); }},
        {QStringLiteral("agentid"), QStringLiteral("رقم الجهة"), [at](int r) { return QString::number(at(r).customer); }},
        {QStringLiteral("issuedate"), QStringLiteral("تاريخ الاصدار"), [at, day](int r) { return at(r).issueDate.toString(day); }},
        {QStringLiteral("grandtot"), QStringLiteral("الاجمالي"),
         [at, this](int r) { return money::shown(at(r).total, places(), money::Shown::Plain); }, true},
    });
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);

    PopupMenu1 = new QMenu(this);
    qf1 = PopupMenu1->addAction(QStringLiteral("ضبط"));
    qf1->setObjectName(QStringLiteral("qf1"));
    qf1->setShortcut(QKeySequence(Qt::Key_F10));
    N6 = PopupMenu1->addAction(QStringLiteral("بحث عن جهة"));
    N6->setObjectName(QStringLiteral("N6"));
    N6->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F3));
    N10 = PopupMenu1->addAction(QStringLiteral("اغلاق"));
    N10->setObjectName(QStringLiteral("N10"));
    N10->setShortcut(QKeySequence(Qt::Key_Escape));
    cash::wirePopup(this, PopupMenu1, DBGrid1);
    vui::connect(qf1, &QAction::triggered, this, [this] { qf1Click(); });
    vui::connect(N6, &QAction::triggered, this, [this] { N6Click(); });
    vui::connect(N10, &QAction::triggered, this, [this] { Close(); });

    // The order number, name, account is the same here, in pickTyped and in fillLists, and it
    // follows the column order of the query in FormShow.
    tickets::keepInStep({CB2, CB1, CB3}, tickets::UnknownPick::Own);
    vui::onExit(CB1, [this] { nameExit(CB1); });
    vui::onExit(CB3, [this] { nameExit(CB3); });
    vui::onEnter(DTP1, [this] { DTP2->setFocus(); });
    vui::onEnter(DTP2, [this] { CB2->setFocus(); });
    // The typed number is resolved before the focus moves on, so the name box already has its
    // match when the clerk gets there. Enter then leads to the Show button.
    vui::onEnter(CB2, [this] {
        tickets::pickTyped(CB2, {CB2, CB1, CB3});
        CB1->setFocus();
    });
    vui::onEnter(CB1, [this] { BitBtn5->setFocus(); });
    vui::onEnter(CB3, [this] { BitBtn5->setFocus(); });
    vui::connect(BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(); });
    vui::connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    vui::connect(BitBtn3, &QPushButton::clicked, this, [this] { Close(); });
}

void TComp_Rep_requests::FormShow()
{
    const core::Context& ctx = context();
    SVS = core::scratchTableName(QStringLiteral("tempcompromise"), ctx.scratchSuffix);
    vdb::Query q(company());
    // The number is cast so that it sorts by value: 9 comes before 10, whereas text order would
    // put 10 first.
    q.add(QStringLiteral("SELECT CAST(AgencyID AS SIGNED), Agency, GenAccNo FROM agencies"));
    // Operators below level 2 do not get the entries marked as non-clients. An entry with NULL in
    // that column is left out too, since the comparison is then not true.
    if (ctx.operatorLevel < 2)
        q.add(QStringLiteral("WHERE isnotclient <> 1"));
    q.add(QStringLiteral("ORDER BY CAST(AgencyID AS SIGNED)"));
    q.open();
    tickets::fillLists({CB2, CB1, CB3}, q);
    DTP1->setDate(reportui::today());
    DTP2->setDate(reportui::today());
    DTP1->setFocus();
}

// Serves both the name and the account box, but the test always looks at the name: it must be
// non-empty and equal a list entry, ignoring case. Only then is the box that was left used to pick
// the customer.
void TComp_Rep_requests::nameExit(QComboBox* box)
{
    if (CB1->findText(CB1->currentText(), Qt::MatchFixedString) >= 0 && !CB1->currentText().isEmpty()) {
        tickets::pickTyped(box, {CB2, CB1, CB3});
        return;
    }
    vui::messageDlg(QStringLiteral("لا توجد جهة بهذا الاسم"), vui::MsgType::Error, vui::mbOK);
    // Signals are blocked so that emptying the number does not set off the link to the other
    // boxes. With the number empty, a Show returns at its first check until a customer is picked.
    QSignalBlocker block(CB2);
    CB2->setCurrentIndex(-1);
}

void TComp_Rep_requests::BitBtn5Click()
{
    const QString number = CB2->currentText().trimmed();
    if (number.isEmpty())
        return;
    const core::Context& ctx = context();
    rows_ = statements::claimsOfCustomer(ctx, number.toLongLong(), DTP1->date(), DTP2->date());
    // rows_ is replaced before the grid is told its new count, because the column functions index
    // rows_ directly. The last claim becomes the current row, and an empty list selects none.
    DBGrid1->gridModel()->reset(int(rows_.size()));
    if (!rows_.isEmpty())
        DBGrid1->setCurrentRow(int(rows_.size()) - 1);
    // The closing figure is the last row's total, not the period's sum.
    const money::Amount last = rows_.isEmpty() ? ctx.zero() : rows_.last().total;
    // Claims of 120, 80 and 45 give a closing figure of 45, not 245; no claims give zero. An empty
    // format setting falls back to three decimals.
    L03->setText(last.rounded(ctx.places).format(ctx.settings.GenDecimalplaces.isEmpty()
                                                     ? QStringLiteral("0.000")
                                                     : ctx.settings.GenDecimalplaces));
    // Credit and debit are left blank by a Show, and the print passes these label texts on as they
    // are.
    L01->clear();
    L02->clear();
    // Written for each Show that has a customer number, even when no claims were found.
    core::WriteTrace(ctx, QStringLiteral("كشف حساب"), CB1->currentText(), number, QStringLiteral("0"),
                     QStringLiteral("0"));
}

void TComp_Rep_requests::qf1Click()
{
    const QString number = CB2->currentText().trimmed();
    if (number.isEmpty())
        return;
    // The repair covers the customer without regard to the chosen dates and is told whether the
    // unsettled view is selected. It comes before the Show so that the claims are read after it.
    statements::repairCustomerBalances(context(), number.toLongLong(), RB1->isChecked());
    BitBtn5Click();
}

void TComp_Rep_requests::N6Click()
{
    Search_Agency = new TSearch_Agency;
    // The pick is written into this statement's own customer boxes.
    QPointer<TComp_Rep_requests> self(this);
    Search_Agency->onPick = [self](const QString& number, const QString& name, const QString&) {
        // The search window may outlive this one; the guarded pointer is then null and the pick is
        // dropped.
        if (!self)
            return;
        // A number missing from the list gives -1, which empties the box, so the picked number and
        // name must be written as text after that. This covers customers the list left out for the
        // operator's level.
        const int at = self->CB2->findText(number);
        self->CB2->setCurrentIndex(at);
        if (at < 0) {
            self->CB2->setEditText(number);
            self->CB1->setEditText(name);
        }
    };
    Search_Agency->showEmbedded();
}

// Prints without a new Show and without a check for rows, so an empty list still gives a report
// with its headings. The printed date comes from the server's clock.
void TComp_Rep_requests::BitBtn2Click()
{
    const core::Context& ctx = context();
    print(statements::claimsStatementReport(rows_, ctx.settings.PrnOfficeName, ctx.serverNow().date(),
                                            CB2->currentText(), CB1->currentText(), Before, L01->text(), L02->text(),
                                            L03->text(), places()));
}
