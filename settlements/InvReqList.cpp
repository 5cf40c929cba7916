/*
 * Lists the invoice claims of a period and prints them with their sum. Leaving the number box
 * looks the customer up and writes the name into E2; b1Click takes a filled E2 as the sign that
 * the number is valid and reads the claims into rows_. The grid and the printed list both draw on
 * rows_. The period used for the reading is kept in from_ and to_, so the printed heading matches
 * the rows even when the date boxes have been changed since.
 */
#include "settlements/InvReqList.h"

#include "cash/ListFormParts.h"
#include "platform/db/Db.h"
#include "platform/report/ListReport.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/RowGrid.h"
#include "refdata/core/Lookups.h"
#include "shell/core/AmountText.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

using claims::InvoiceClaimSummary;
using money::Amount;

vui::FormRef<TInvReqList> InvReqList;

namespace claims {

// Works from its arguments alone, without reading the database or the clock, so the same input
// gives the same list.
vrep::Report invoiceClaimsListReport(const QList<InvoiceClaimSummary>& rows, const QString& office, const QDate& from,
                                     const QDate& to, const QDateTime& printedAt, const QString& customerName,
                                     int places)
{
    const QString day = QStringLiteral("dd/MM/yyyy");
    vrep::ListFrame f;
    f.office = office;
    f.title = QStringLiteral("قائمة بارقام المطالبات ");
    f.lines = {{reportui::periodLine(from, to, day), true},
               {vrep::printedAt(printedAt, QStringLiteral("التاريخ"), day, QStringLiteral("الــوقت"))}};
    // Without a customer name the heading has no customer line.
    if (!customerName.isEmpty())
        f.lines.append({QStringLiteral("اسم الجهة  ") + customerName});
    // Six columns, in the order of the headings and of the cells below. The widths are
    // proportions: they add up to 160 before fitted(190).
    f.columns = vrep::Columns{{10, Qt::AlignHCenter}, {25, Qt::AlignHCenter}, {30, Qt::AlignHCenter},
                              {30, Qt::AlignHCenter}, {25, Qt::AlignHCenter}, {40, vrep::AlignAmount}}
                    .fitted(190);
    f.headings = {"ر. م", "رقم الجهة ", "التاريخ", "رقم المطالبة", "عدد الفواتير", "اجمالي المطالبة"};
    const vrep::Columns columns = f.columns;
    // rows is captured by value, so the report can still produce its lines after the caller's list
    // has changed or gone.
    vrep::Report r = vrep::listReport(f, int(rows.size()), [rows, day, places](int i) {
        const InvoiceClaimSummary& s = rows[i];
        return QList<vrep::Cell>{QString::number(i + 1), QString::number(s.customer), vrep::ltr(s.date.toString(day)),
                                 QString::number(s.number), QString::number(s.invoices),
                                 vrep::ltr(money::shown(s.total, places, money::Shown::Plain))};
    });
    // The sum is built from the amounts themselves, not from the texts shown in the lines. An
    // empty list gives 0.
    Amount sum = Amount::fromInt(0);
    for (const InvoiceClaimSummary& s : rows)
        sum += s.total;
    const QString total = vrep::ltr(sum.format(QStringLiteral("0.000")));
    r.summary = [columns, total](vrep::Band& b) {
        // One cell for each of the six columns: the first five stay empty and index 5 puts the sum
        // under the claim totals.
        QList<vrep::Cell> cells(6);
        cells[5] = total;
        b.row(columns, cells, vrep::totalStyle());
    };
    return r;
}

} // namespace claims

TInvReqList::TInvReqList(QWidget* parent) : reportui::ReportWindow(parent)
{
    setObjectName(QStringLiteral("InvReqList"));
    setWindowTitle(QStringLiteral("كشف بمطالبات جهة "));
    setLayoutDirection(Qt::RightToLeft);
    resize(800, 600);
    DTP1 = makeDateBox("DTP1");
    DTP2 = makeDateBox("DTP2");
    E1 = new QLineEdit(this);
    E1->setObjectName(QStringLiteral("E1"));
    E1->setMaximumWidth(90);
    E2 = new QLineEdit(this);
    E2->setObjectName(QStringLiteral("E2"));
    E2->setReadOnly(true);
    E2->setMinimumWidth(220);
    b1 = makeButton("b1", QStringLiteral("عرض"));
    BitBtn3 = makeButton("BitBtn3", QStringLiteral("طباعة"));
    BitBtn1 = makeButton("BitBtn1", QStringLiteral("اغلاق"));
    DBGrid1 = makeGrid("DBGrid1");
    addTopRow({{QStringLiteral("من تاريخ"), DTP1}, {QStringLiteral("الى تاريخ"), DTP2},
               {QStringLiteral("رقم العميل"), E1}, {QString(), E2}},
              {b1, BitBtn3, BitBtn1});
    addBody(DBGrid1);

    const QString day = QStringLiteral("dd/MM/yyyy");
    // Unchecked access, so the grid may not have more rows than rows_; b1Click replaces the list
    // and shows its new size together.
    auto at = [this](int r) -> const InvoiceClaimSummary& { return rows_[r]; };
    DBGrid1->gridModel()->setColumns({
        {QStringLiteral("requestno"), QStringLiteral("رقم المطالبة"), [at](int r) { return QString::number(at(r).number); }},
        {QStringLiteral("invcount"), QStringLiteral("عدد الفواتير"), [at](int r) { return QString::number(at(r).invoices); }},
        {QStringLiteral("total"), QStringLiteral("اجمالي الفواتير"),
         [at, this](int r) { return money::shown(at(r).total, places(), money::Shown::Plain); }, true},
        {QStringLiteral("requestdate"), QStringLiteral("تاريخ المطالبة"), [at, day](int r) { return at(r).date.toString(day); }},
    });

    // "اغلاق" of the pop-up has no action: Esc leaves the window as it is.
    PopupMenu1 = new QMenu(this);
    N1 = PopupMenu1->addAction(QStringLiteral("اغلاق"));
    N1->setObjectName(QStringLiteral("N1"));
    N1->setShortcut(QKeySequence(Qt::Key_Escape));
    cash::wirePopup(this, PopupMenu1, DBGrid1);

    vui::onExit(E1, [this] { E1Exit(); });
    vui::onEnter(DTP1, [this] { DTP2->setFocus(); });
    vui::onEnter(DTP2, [this] { E1->setFocus(); });
    // The name is looked up before the focus moves on, so b1Click finds E2 up to date.
    vui::onEnter(E1, [this] {
        E1Exit();
        b1->setFocus();
    });
    vui::connect(b1, &QPushButton::clicked, this, [this] { b1Click(); });
    vui::connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    vui::connect(BitBtn1, &QPushButton::clicked, this, [this] { Close(); });
}

void TInvReqList::FormShow()
{
    DTP1->setDate(reportui::today());
    DTP2->setDate(reportui::today());
    DTP1->setFocus();
}

// Keeps E2 in step with E1. An empty box or an unknown number leaves E2 empty, which b1Click reads
// as no customer chosen.
void TInvReqList::E1Exit()
{
    const QString t = E1->text().trimmed();
    if (t.isEmpty()) {
        E2->clear();
        return;
    }
    const auto customer = lookups::customerNumbered(context(), t);
    E2->setText(customer ? customer->name : QString());
}

// The period is stored along with the rows it produced, for BitBtn3Click.
void TInvReqList::b1Click()
{
    from_ = DTP1->date();
    to_ = DTP2->date();
    // The test is on the name, not the number: a number that was not found has left E2 empty, and
    // the list then covers the period without a customer filter.
    std::optional<qint64> customer;
    if (!E2->text().isEmpty())
        customer = E1->text().trimmed().toLongLong();
    rows_ = claims::invoiceClaimsOfPeriod(context(), from_, to_, customer);
    reportui::showRows(DBGrid1, rows_.size());
}

// Before the first b1Click from_ and to_ are invalid dates, so the boxes supply the period and the
// list prints without lines.
void TInvReqList::BitBtn3Click()
{
    const QDate from = from_.isValid() ? from_ : DTP1->date();
    const QDate to = to_.isValid() ? to_ : DTP2->date();
    const core::Context& ctx = context();
    print(claims::invoiceClaimsListReport(rows_, ctx.settings.PrnOfficeName, from, to, ctx.workstationNow(), E2->text(),
                                          places()));
}
