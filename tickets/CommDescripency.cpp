/*
 * Lists commission faults for a period, and prints or exports them. B1Click runs the query and
 * keeps the result in rows_; the grid, B2Click and B3Click all read that one list, so printing and
 * exporting run no query of their own and need a listing first. commissionFaultsReport builds the
 * printed page from its arguments alone and can be called without the window.
 */
#include "tickets/CommDescripency.h"

#include "platform/report/ListReport.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/RowGrid.h"
#include "services/core/MoveServices.h"
#include "shell/MF.h"
#include "tickets/TicketFormParts.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

vui::FormRef<TCommDescripency> CommDescripency;

namespace tickets {

namespace {
const QString kDay = QStringLiteral("dd/MM/yyyy");
}

// Columns, headings and cells are three separate lists of eleven entries matched by position, so a
// new column has to go into all three at the same place.
vrep::Report commissionFaultsReport(const QVector<CommissionFault>& rows, const QString& office,
                                    const QString& airlineName, const QDate& from, const QDate& to,
                                    const QDateTime& printedAt)
{
    vrep::ListFrame f;
    f.office = office;
    f.title = QStringLiteral("تقرير تصحيح العمولة ") +
              (airlineName.isEmpty() ? QStringLiteral("لكل شركات الخطوط") : airlineName);
    f.lines = {{reportui::periodLine(from, to, kDay), true},
               {vrep::printedAt(printedAt, QStringLiteral("التاريخ"), kDay, QStringLiteral("الوقت"))}};
    const vrep::Column amount{20, vrep::AlignAmount};
    // The widths add up to 190: 130 for the first eight columns and 3 times 20 for the amounts. A
    // column made wider needs another made narrower.
    f.columns = vrep::Columns{{7, Qt::AlignCenter}, {17}, {12}, {21}, {11}, {28}, {22}, {12}, amount, amount, amount};
    f.headings = {"ر.م",      "التاريخ", "الخطوط",      "رقم التذكرة", "الحالة",   "اسم المسافر",
                  "خط السبر", "موظف",    "عمولة خاطئة", "عمولة صحيحة", "فرق القيمة"};
    // rows is captured by value, so the report keeps its own list and stays valid after the
    // caller's has changed or gone. The row number printed is r + 1, counting from 1.
    vrep::Report report = vrep::listReport(f, int(rows.size()), [rows](int r) {
        const CommissionFault& c = rows[r];
        return QList<vrep::Cell>{QString::number(r + 1),
                                 vrep::ltr(c.date.toString(kDay)),
                                 c.carrier,
                                 c.ticket,
                                 c.status,
                                 c.paxName,
                                 c.route,
                                 c.userSign,
                                 vrep::ltr(money::shown(c.recorded, 3)),
                                 vrep::ltr(money::shown(c.correct, 3)),
                                 vrep::ltr(money::shown(c.difference(), 3))};
    });
    // Eleven columns across a portrait page.
    report.fontSize = 8.5;
    return report;
}

} // namespace tickets

TCommDescripency::TCommDescripency(QWidget* parent) : reportui::ReportWindow(parent)
{
    setObjectName(QStringLiteral("CommDescripency"));
    setWindowTitle(QStringLiteral("تقرير تصحيح العمولة"));
    resize(1000, 600);

    DTP1 = makeDateBox("DTP1");
    DTP2 = makeDateBox("DTP2");
    CheckBox1 = new QCheckBox(QStringLiteral("حسب الخطوط"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(3);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setReadOnly(true);
    B1 = makeButton("B1", QStringLiteral("عرض"));
    B2 = makeButton("B2", QStringLiteral("طباعة"));
    B3 = makeButton("B3", QStringLiteral("الى الاكسل"));
    B4 = makeButton("B4", QStringLiteral("خروج"));
    DBGrid1 = makeGrid("DBGrid1");
    addTopRow({{QStringLiteral("من تاريخ"), DTP1},
               {QStringLiteral("الى تاريخ"), DTP2},
               {QString(), CheckBox1},
               {QStringLiteral("الخطوط"), Edit1},
               {QString(), Edit2}},
              {B1, B2, B3, B4});
    addBody(DBGrid1);

    using Col = vui::RowGridModel::Column;
    using Row = tickets::CommissionFault;
    // The column functions refer to the member rows_ itself, not to a copy. B1Click assigns a new
    // list to the same member, so they read the new rows without being set up again.
    const auto& rows = rows_;
    // The grid has nine columns: it leaves out the row number and the difference of the printed
    // list, and puts the correct commission before the recorded one where the print has them the
    // other way round.
    DBGrid1->gridModel()->setColumns({
        Col{"xdate", "التاريخ", [&rows](int r) { return rows[r].date.toString(QStringLiteral("dd/MM/yyyy")); }},
        Col{"carrier", "الخطوط", [&rows](int r) { return rows[r].carrier; }},
        Col{"docno", "التذكرة", [&rows](int r) { return rows[r].ticket; }},
        Col{"status", "الحالة", [&rows](int r) { return rows[r].status; }},
        Col{"paxname", "اسم المسافر", [&rows](int r) { return rows[r].paxName; }},
        Col{"route", "المسار", [&rows](int r) { return rows[r].route; }},
        Col{"usersign", "الموظف", [&rows](int r) { return rows[r].userSign; }},
        reportui::amountColumn("vdiscount", "ع. صحيحة", rows, &Row::correct),
        reportui::amountColumn("fmcomm", "ع. خاطئة", rows, &Row::recorded),
    });

    vui::allowDigitsOnly(Edit1);
    vui::onEnter(DTP1, [this] { DTP2->setFocus(); });
    vui::onEnter(DTP2, [this] { B1->setFocus(); });
    vui::onEnter(Edit1, [this] { B1->setFocus(); });
    vui::onExit(Edit1, [this] { Edit1Exit(); });
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B2, &QPushButton::clicked, this, [this] { B2Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { B3Click(); });
    vui::connect(B4, &QPushButton::clicked, this, [this] { Close(); });
}

void TCommDescripency::FormShow()
{
    DTP1->setDate(reportui::today());
    DTP2->setDate(reportui::today());
    DTP1->setFocus();
}

bool TCommDescripency::FormKeyDown(QKeyEvent* event) { return tickets::closeOnEsc(this, event); }

// Turns the airline number into a name. B1Click takes a name in Edit2 as the sign that an airline
// was found.
void TCommDescripency::Edit1Exit()
{
    if (!Edit1->text().isEmpty())
        Edit2->setText(services::vendorNameOfCode(context(), Edit1->text()));
}

void TCommDescripency::B1Click()
{
    from_ = DTP1->date();
    to_ = DTP2->date();
    std::optional<QString> airline;
    // The airline narrows the list only when the box is ticked and Edit2 holds a name. Otherwise
    // airline stays without a value, so a tick with no name beside it lists without this filter.
    if (CheckBox1->isChecked() && !Edit2->text().isEmpty())
        airline = Edit1->text();
    rows_ = tickets::commissionFaults(context(), from_, to_, airline);
    // Has to follow the assignment to rows_, since the grid's column functions index into that
    // list.
    reportui::showRows(DBGrid1, rows_.size());
}

// Prints the rows of the last listing as they stand in rows_.
void TCommDescripency::B2Click()
{
    const core::Context& ctx = context();
    print(tickets::commissionFaultsReport(rows_, ctx.settings.PrnOfficeName, Edit2->text(), DTP1->date(),
                                          DTP2->date(), ctx.workstationNow()));
}

// With nothing listed no workbook is made.
void TCommDescripency::B3Click()
{
    if (rows_.isEmpty())
        return;
    QVector<QVariantList> rows;
    // The cells follow the order of the grid, correct commission before recorded, and not that of
    // the printed page.
    for (const tickets::CommissionFault& c : rows_)
        rows.append({c.date, c.carrier, c.ticket, c.status, c.paxName, c.route, c.userSign, c.correct.toString(),
                     c.recorded.toString()});
    vsheet::ExportOptions options;
    options.title = QStringLiteral("CommDescripency");
    options.headingRow = 0;
    options.firstRow = 6;
    options.firstColumn = 2;
    using K = vsheet::ColumnKind;
    // One kind for each cell above, by position: a date, six texts and two numbers. A cell added
    // or moved there needs the same change here.
    options.kinds = {K::Date, K::Text, K::Text, K::Text, K::Text, K::Text, K::Text, K::Number, K::Number};
    exportRows(rows, options);
}
