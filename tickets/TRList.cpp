/*
 * Lists the issue requests printed in a period, on screen and on paper. B1Click reads them into
 * rows_, and both the grid and the print work from that one copy, so printing does not read the
 * data again. The grid's columns fetch their text from rows_ when asked, which means rows_ has to
 * be replaced before the grid is told its new number of rows.
 */
#include "tickets/TRList.h"

#include "platform/report/ListReport.h"
#include "platform/report/Output.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/RowGrid.h"
#include "shell/MF.h"
#include "shell/ReportWindow.h"

#include <QPushButton>
#include <QVBoxLayout>

vui::FormRef<TTRList> TRList;

namespace tickets {

vrep::Report trListReport(const QVector<TrPrintout>& rows, const QString& office, const QDate& from,
                          const QDate& to, const QDateTime& printedAt)
{
    const QString day = QStringLiteral("dd/MM/yyyy");
    vrep::ListFrame f;
    f.office = office;
    f.title = QStringLiteral("قائمة بارقام طلبات الاصدار ");
    f.lines = {{QStringLiteral("عن  الفترة من ") + vrep::ltr(from.toString(day)) + QStringLiteral(" الى ") +
                    QStringLiteral(" ") + vrep::ltr(to.toString(day)),
                true},
               {vrep::printedAt(printedAt, QStringLiteral("التاريخ"), day, QStringLiteral("الوقت"))}};
    // Widths, headings and the cells returned below belong together by position, eight of each, so
    // a column is added or moved in all three. The widths add up to 190.
    f.columns = vrep::Columns{{10}, {22}, {18}, {18}, {25}, {40}, {40}, {17}};
    f.headings = {"م", "التاريخ", "TR No", "عدد التذاكر", "نوع الخدمة", "المزود", "العميل", "الموظف"};
    // The rows are captured by value, so the report keeps its own list even if the form loads
    // another period. Rows count from 0 and are numbered from 1 on paper: row 0 prints as 1.
    return vrep::listReport(f, int(rows.size()), [rows, day](int r) {
        const TrPrintout& p = rows[r];
        return QList<vrep::Cell>{QString::number(r + 1), vrep::ltr(p.date.toString(day)), p.trNo,
                                 QString::number(p.tickets), p.serviceType, p.vendor, p.customer, p.userSign};
    });
}

} // namespace tickets

TTRList::TTRList(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("TRList"));
    setWindowTitle(QStringLiteral("كشف طلبات الاصدار"));
    resize(900, 550);
    DTP1 = reportui::dateBox(this, "DTP1");
    DTP2 = reportui::dateBox(this, "DTP2");
    B1 = reportui::button(this, "B1", QStringLiteral("عرض"));
    B2 = reportui::button(this, "B2", QStringLiteral("طباعة"));
    B3 = reportui::button(this, "B3", QStringLiteral("اغلاق"));
    DBGrid1 = reportui::grid(this, "DBGrid1");
    auto* layout = new QVBoxLayout(this);
    reportui::addTopRow(this, layout, {{QStringLiteral("من"), DTP1}, {QStringLiteral("الى"), DTP2}}, {B1, B2, B3});
    layout->addWidget(DBGrid1, 1);

    const QString day = QStringLiteral("dd/MM/yyyy");
    // Looks into rows_ at the moment of the call, so the columns are set up once and show whatever
    // was loaded last. The row must lie within rows_, as nothing checks it here.
    auto at = [this](int r) -> const tickets::TrPrintout& { return rows_[r]; };
    // The order differs from the printed list: the grid has no running number and shows the
    // employee before the vendor and the customer.
    DBGrid1->gridModel()->setColumns({
        {QStringLiteral("xdate"), QStringLiteral("التاريخ"), [at, day](int r) { return at(r).date.toString(day); }},
        {QStringLiteral("trno"), QStringLiteral("TR No"), [at](int r) { return at(r).trNo; }},
        {QStringLiteral("tktcount"), QStringLiteral("عدد التذاكر"), [at](int r) { return QString::number(at(r).tickets); }},
        {QStringLiteral("servtype"), QStringLiteral("نوع الخدمة"), [at](int r) { return at(r).serviceType; }},
        {QStringLiteral("usersign"), QStringLiteral("الموظف"), [at](int r) { return at(r).userSign; }},
        {QStringLiteral("vendor"), QStringLiteral("المزود"), [at](int r) { return at(r).vendor; }},
        {QStringLiteral("customer"), QStringLiteral("العميل"), [at](int r) { return at(r).customer; }},
    });

    vui::onEnter(DTP1, [this] { DTP2->setFocus(); });
    vui::onEnter(DTP2, [this] { B1->setFocus(); });
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B2, &QPushButton::clicked, this, [this] { B2Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { Close(); });
}

// Only the dates are set; nothing is read until the show button is pressed.
void TTRList::FormShow()
{
    DTP1->setDate(reportui::today());
    DTP2->setDate(reportui::today());
}

void TTRList::B1Click()
{
    from_ = DTP1->date();
    to_ = DTP2->date();
    // The new rows must be in place before showRows gives the grid their count, because the
    // columns index rows_ directly. A period without requests gives a count of 0.
    rows_ = tickets::trPrintouts(reportui::context(), from_, to_);
    reportui::showRows(DBGrid1, rows_.size());
}

// Prints the rows of the last B1Click; before any show, that is an empty list. The trace is
// written before the report is built, so it records the request to print even if the user then
// closes the preview.
void TTRList::B2Click()
{
    const core::Context& ctx = reportui::context();
    tickets::traceTrList(ctx, QStringLiteral("طباعة"));
    vrep::preview(vrep::render(tickets::trListReport(rows_, ctx.settings.PrnOfficeName, DTP1->date(), DTP2->date(),
                                                     ctx.workstationNow())),
                  this);
}
