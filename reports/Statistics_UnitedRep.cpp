/*
 * Totals the sales of a period per customer and shows them as a grid and a pie. btnB1Click turns
 * the boxes into a request, runs it and keeps the answer in summary_; the grid's columns, the
 * print, the export and the double-click then read that one copy, so they work on the last
 * successful show and run no query for the totals themselves. FormShow must have filled the
 * currency and vendor lists before a request makes sense. The print draws its own pie off screen,
 * through the same fillSalesPie that feeds the chart in the window.
 */
#include "reports/Statistics_UnitedRep.h"

#include "ledger/Analysis_Acc_Move.h"
#include "platform/report/ListReport.h"
#include "platform/ui/Boxes.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/ShowOutcome.h"
#include "refdata/core/Lookups.h"
#include "reports/AirlineFormParts.h"
#include "reports/core/ServicesReport.h"
#include "shell/MF.h"
#include "shell/core/AmountText.h"
#include "statements/Comp_Rep.h"
#include "tickets/TicketFormParts.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QLegend>
#include <QLegendMarker>
#include <QMenu>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QSignalBlocker>

using money::Amount;
using reports::CustomerSales;

vui::FormRef<TStatistics_UnitedRep> Statistics_UnitedRep;

namespace {

// The statuses of the check-list, in its order.
const QStringList kStatuses = {"NW", "EX", "VO", "RF", "MD"};

} // namespace

namespace reportsui {

namespace {

// A pie chart: flat, its legend at the side, no title or background frame.
void shapeChart(QChart* chart)
{
    // With animation on, slices would grow into place over time, and a picture taken right after
    // filling, as in salesPieImage, would catch them half drawn.
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->setBackgroundBrush(Qt::white);
    chart->setBackgroundPen(Qt::NoPen);
    chart->setDropShadowEnabled(false);
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->setMargins(QMargins(4, 4, 4, 4));
}

} // namespace

// The series has to be in a chart before the call if the legend is to show amounts: the slices are
// appended either way, but the legend's markers belong to the chart. Both callers therefore run
// addSeries first.
void fillSalesPie(QPieSeries* series, const QVector<reports::PieSlice>& slices)
{
    // Clearing deletes the slices of the last show, and their legend markers go with them; without
    // it a second show would add its customers to the first one's.
    series->clear();
    for (const reports::PieSlice& s : slices)
        series->append(s.label, s.value.toDouble());  // a slice's size only: no figure is read back from it
    QChart* chart = series->chart();
    if (!chart)
        return;
    // Markers come in the order of the slices, so index i is the same customer in both lists. The
    // amount is written on the marker and not on the slice, whose own label stays the bare name.
    const QList<QLegendMarker*> markers = chart->legend()->markers(series);
    for (int i = 0; i < markers.size() && i < slices.size(); ++i)
        markers[i]->setLabel(slices[i].label + QStringLiteral("  ") + money::shown(slices[i].value, 3));
}

// Draws without a window or a running event loop, so the layout has to be forced by hand before
// rendering. The chart lives on the stack while the scene wants to own it, which makes the order
// of the last steps matter.
QImage salesPieImage(const QVector<reports::PieSlice>& slices, const QSize& size)
{
    // Made on the heap because addSeries hands it to the chart, which deletes it.
    auto* series = new QPieSeries;
    QChart chart;
    chart.addSeries(series);
    shapeChart(&chart);
    // The picture is shrunk onto the page: its legend is written large.
    QFont legend = chart.legend()->font();
    // Whole-number division: the 900-pixel height used by the print gives a 40-pixel font. A
    // height under 22 would give 0, which QFont does not accept as a size.
    legend.setPixelSize(size.height() / 22);
    chart.legend()->setFont(legend);
    fillSalesPie(series, slices);
    // Laid out at once, off any window: the scene is drawn straight onto the picture.
    QGraphicsScene scene;
    scene.addItem(&chart);
    chart.setGeometry(QRectF(QPointF(0, 0), QSizeF(size)));
    // Nothing has been shown, so no layout pass has happened yet. Activating the layout and
    // delivering the chart's queued events places the pie and the legend now; otherwise the render
    // could catch them unplaced.
    chart.layout()->activate();
    QCoreApplication::sendPostedEvents(&chart);
    QImage image(size, QImage::Format_RGB32);  // opaque: nothing of the page shows through
    // A new QImage holds undefined pixels, so it is filled before anything is painted on it.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), chart.geometry());
    painter.end();
    // A scene deletes the items it still holds. It is destroyed before `chart`, being declared
    // after it, and would call delete on a stack object if the chart were not taken out first.
    scene.removeItem(&chart);
    return image;
}

// The callbacks of the report run when it is laid out, perhaps after the caller's summary has
// changed, so they capture copies of the rows, totals and slices and no reference to `s`.
vrep::Report salesSummaryReport(const reports::SalesSummary& s, const SummaryHeading& h)
{
    const QString title = QStringLiteral("كشف تجميعي للمبيعات خلال فترة");
    vrep::ListFrame f;
    f.office = h.office;
    f.title = title;
    f.lines = {{h.period, true},
               {vrep::printedAt(h.printedAt, QStringLiteral("التاريخ"), QStringLiteral("dd/MM/yyyy"),
                                QStringLiteral("الوقت"))
                + QStringLiteral("    ") + h.user}};
    // The six widths add up to 180, and the pie below the totals takes its width from the same
    // columns.
    f.columns = vrep::Columns{{12, Qt::AlignHCenter}, {22, Qt::AlignHCenter}, {70}, {24, Qt::AlignHCenter},
                              {18, Qt::AlignHCenter}, {34, vrep::AlignAmount}};
    f.headings = {"ر.م", "رقم الجهة", "اسم الجهة", "عدد المعاملات", "العملة", "قيمة المبيعات"};
    const vrep::Columns columns = f.columns;
    const QVector<CustomerSales> rows = s.rows;
    vrep::Report r = vrep::listReport(f, int(rows.size()), [rows](int i) {
        const CustomerSales& c = rows[i];
        return QList<vrep::Cell>{QString::number(i + 1), c.agencyid, c.agency, QString::number(c.count),
                                 c.currency, vrep::ltr(money::shown(c.total, 3))};
    });
    const QVector<reports::PieSlice> slices = reports::pieSlices(rows);
    const QString count = QString::number(s.count);
    const QString total = vrep::ltr(s.total.format(QStringLiteral("###,###,###,##0.000")));
    r.summary = [columns, count, total, slices](vrep::Band& b) {
        // Six cells to match the six columns; only 3 and 5 are filled, so the count and the value
        // stand under their own headings and the rest of the totals line stays blank.
        QList<vrep::Cell> cells(6);
        cells[3] = count;
        cells[5] = total;
        b.row(columns, cells, vrep::totalStyle());
        if (slices.isEmpty())
            return;
        b.space(6);
        const double width = columns.totalWidth();
        // The height is 0.6 of the width, as 900 is of 1500, so the pie stays round: columns 180
        // wide give a picture 108 high. A change to one ratio needs the same change to the other.
        b.picture(QRectF(0, b.height(), width, width * 0.6), salesPieImage(slices, QSize(1500, 900)));
    };
    return r;
}

} // namespace reportsui

// Builds the widgets first, then the rows that hold them, then the grid's columns and the
// handlers. The lists stay empty here and are filled in FormShow.
TStatistics_UnitedRep::TStatistics_UnitedRep(QWidget* parent) : reportui::ReportWindow(parent)
{
    setObjectName(QStringLiteral("Statistics_UnitedRep"));
    setWindowTitle(QStringLiteral("كشف تجميعي للمبيعات خلال فترة"));
    setLayoutDirection(Qt::RightToLeft);
    resize(1150, 650);

    dtp1 = makeDateBox("dtp1");
    dtp2 = makeDateBox("dtp2");
    cbb7 = new QComboBox(this);
    cbb7->setObjectName(QStringLiteral("cbb7"));
    cbb7->setMinimumWidth(70);
    // The check-list shows its statuses in quotes, as 'NW', in the order of kStatuses. btnB1Click
    // goes back from a ticked index to the bare code, so the two lists must keep the same order.
    QStringList quoted;
    for (const QString& status : kStatuses)
        quoted << u'\'' + status + u'\'';
    edt1 = new ledgerui::CheckListEdit(quoted, this);
    edt1->setObjectName(QStringLiteral("edt1"));
    edt1->setMinimumWidth(160);
    CHB5 = vui::namedChoice<QCheckBox>(this, "CHB5", QStringLiteral("المزود"));
    auto combo = [this](const char* name, int width) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setEditable(true);
        c->setMinimumWidth(width);
        return c;
    };
    CB11 = combo("CB11", 70);
    CB22 = combo("CB22", 180);
    CB33 = combo("CB33", 100);
    btnB1 = makeButton("btnB1", QStringLiteral("عرض"));
    btn1 = makeButton("btn1", QStringLiteral("طباعة"));
    btnB3 = makeButton("btnB3", QStringLiteral("خروج"));
    DBGrid1 = makeGrid("DBGrid1");

    // The parent given here is replaced at addSeries, when the chart takes the series over; the
    // view in turn takes over the chart.
    Series1 = new QPieSeries(this);
    Series1->setObjectName(QStringLiteral("Series1"));
    auto* chart = new QChart;
    chart->addSeries(Series1);
    reportsui::fillSalesPie(Series1, {});
    cht1 = new QChartView(chart, this);
    cht1->setObjectName(QStringLiteral("cht1"));
    cht1->setRenderHint(QPainter::Antialiasing);
    cht1->setMinimumWidth(380);
    reportsui::shapeChart(chart);

    addTopRow({{QStringLiteral("من"), dtp1},
               {QStringLiteral("الي"), dtp2},
               {QStringLiteral("العملة"), cbb7},
               {QStringLiteral("الحالة"), edt1}},
              {btnB1, btn1, btnB3});
    addTopRow({{QString(), CHB5}, {QString(), CB11}, {QString(), CB22}, {QString(), CB33}}, {});
    auto* body = new QWidget(this);
    auto* side = new QHBoxLayout(body);
    side->setContentsMargins(0, 0, 0, 0);
    side->addWidget(DBGrid1, 3);
    side->addWidget(cht1, 2);
    addBody(body);

    using Col = vui::RowGridModel::Column;
    // The columns keep a reference to the member's rows, not to a copy. It stays valid because
    // summary_ is assigned in place, but the model must be reset after that assignment, or its row
    // count would no longer match what the columns index.
    const auto& rows = summary_.rows;
    DBGrid1->gridModel()->setColumns({
        Col{"agencyid", "رقم الجهة", [&rows](int r) { return rows[r].agencyid; }},
        Col{"agency", "اسم الجهة", [&rows](int r) { return rows[r].agency; }},
        Col{"counttrans", "عدد المعاملات", [&rows](int r) { return QString::number(rows[r].count); }},
        Col{"xcurr", "العملة", [&rows](int r) { return rows[r].currency; }},
        Col{"clientdue", "اجمالي القيمة", [&rows](int r) { return money::shown(rows[r].total, 3); }, true},
    });

    DBGrid1->setColumnWidth(1, 260);  // the name

    QMenu* menu = tickets::closeMenu(this, Esc1);
    ExporttoExcel1 = new QAction(QStringLiteral("Export to Excel"), this);
    ExporttoExcel1->setObjectName(QStringLiteral("ExporttoExcel1"));
    ExporttoExcel1->setShortcut(QKeySequence(Qt::Key_F12));
    menu->insertAction(Esc1, ExporttoExcel1);
    // Adding the actions to the form makes F12 and the closing key work without opening the menu,
    // and the context limits them to when the focus is inside this form, so another open report
    // with the same keys does not clash.
    for (QAction* a : {ExporttoExcel1, Esc1}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    vui::connect(ExporttoExcel1, &QAction::triggered, this, [this] { ExporttoExcel1Click(); });

    tickets::keepInStep({CB11, CB22, CB33}, tickets::UnknownPick::Own);
    vui::allowDigitsOnly(CB11);
    vui::connect(CHB5, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            CB11->setFocus();
    });
    vui::onEnter(dtp1, [this] { dtp2->setFocus(); });
    for (QWidget* box : std::initializer_list<QWidget*>{dtp2, edt1, CB11})
        vui::onEnter(box, [this] { btnB1->setFocus(); });
    vui::connect(btnB1, &QPushButton::clicked, this, [this] { btnB1Click(); });
    vui::connect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
    vui::connect(btnB3, &QPushButton::clicked, this, [this] { Close(); });
    vui::connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(); });
}

// Puts the inputs back to their starting state and leaves summary_ alone. Signals are blocked
// while the lists change, so the handlers that keep the vendor boxes in step do not react to
// half-filled lists.
void TStatistics_UnitedRep::FormShow()
{
    const core::Context& ctx = context();
    {
        const QSignalBlocker quiet(cbb7);
        cbb7->clear();
        cbb7->addItems(lookups::currencyCodes(ctx.company()));
        cbb7->setCurrentIndex(cbb7->count() > 0 ? 0 : -1);
    }
    for (QComboBox* box : {CB11, CB22, CB33}) {
        const QSignalBlocker quiet(box);
        box->clear();
    }
    // One pass adds a vendor's code, name and account to the three boxes together, so an index
    // stands for the same vendor in all of them. Sorting or filtering one list alone would pair a
    // name with another vendor's account.
    for (const reports::VendorItem& v : reports::servicesReportLists(ctx).vendors)
        for (auto [box, value] : {std::pair{CB11, v.code}, {CB22, v.name}, {CB33, v.account}}) {
            const QSignalBlocker quiet(box);
            box->addItem(value);
        }
    // An empty combo box selects the first item added to it, so the choice is undone once the
    // lists are full.
    for (QComboBox* box : {CB11, CB22, CB33}) {
        const QSignalBlocker quiet(box);
        box->setCurrentIndex(-1);
    }
    dtp1->setDate(reportui::today());
    dtp2->setDate(reportui::today());
    dtp1->setFocus();
}

bool TStatistics_UnitedRep::FormKeyDown(QKeyEvent* event) { return tickets::closeOnEsc(this, event); }

// Nothing on screen changes until the run has succeeded: after a refusal the grid, the pie and
// summary_ still hold the previous show.
void TStatistics_UnitedRep::btnB1Click()
{
    reports::SalesSummaryRequest r;
    r.from = dtp1->date();
    r.to = dtp2->date();
    r.currency = cbb7->currentText();
    for (int i : edt1->checkedIndexes())
        r.statuses << kStatuses.value(i);
    // No vendor chosen by name: every vendor's services.
    if (CHB5->isChecked() && !CB22->currentText().isEmpty())
        r.vendorAccount = CB33->currentText();
    auto outcome = reports::salesSummary(context(), r);
    if (!vui::showOutcome(this, outcome))
        return;
    GenStatusin1 = edt1->text();
    // From here to the reset below, the grid's columns already read the new rows while the model
    // still counts the old ones, so nothing that repaints the grid or runs an event loop belongs
    // in between.
    summary_ = std::move(outcome.numbers);
    reportsui::fillSalesPie(Series1, reports::pieSlices(summary_.rows));
    // The last row stays current, as the pie's walk leaves it.
    DBGrid1->gridModel()->reset(int(summary_.rows.size()));
    // With no rows this asks for row -1, which leaves no row current.
    DBGrid1->setCurrentRow(int(summary_.rows.size()) - 1);
}

void TStatistics_UnitedRep::btn1Click()
{
    const core::Context& ctx = context();
    print(reportsui::salesSummaryReport(summary_, {ctx.settings.PrnOfficeName,
                                                   airlineui::periodText(dtp1->date(), dtp2->date()),
                                                   airlineui::userName(), ctx.workstationNow()}));
}

void TStatistics_UnitedRep::ExporttoExcel1Click()
{
    if (summary_.rows.isEmpty())
        return;
    vsheet::ExportOptions options;
    options.title = QStringLiteral("SalesSummary");
    options.headings = reports::salesSummaryHeadings();
    options.firstColumn = 2;
    using K = vsheet::ColumnKind;
    // Kinds and number formats are matched by position, so a column added to the export needs an
    // entry in both. The count is written whole; an amount of 1234.5 reads 1,234.500.
    options.kinds = {K::Text, K::Text, K::Number, K::Text, K::Number};
    options.numberFormats = {QString(), QString(), QStringLiteral("0"), QString(), QStringLiteral("#,##0.000")};
    exportRows(reports::salesSummaryExportRows(summary_.rows), options);
}

// Opens the statement of the customer in the current row, in that row's currency and for the dates
// now in the boxes.
void TStatistics_UnitedRep::DBGrid1DblClick()
{
    const int r = DBGrid1->currentRow();
    if (r < 0 || r >= summary_.rows.size())
        return;
    // The statement opens from here only if the main window has both of these menu items enabled,
    // so the double-click gives no way round a disabled menu.
    if (!MF || !MF->menuItemEnabled(QStringLiteral("R13")) || !MF->menuItemEnabled(QStringLiteral("AA4")))
        return;
    statements::CustomerCall call;
    call.code = 3;
    // A customer number that is not numeric becomes 0 here.
    call.customer = summary_.rows[r].agencyid.toLongLong();
    call.currency = summary_.rows[r].currency;
    call.from = dtp1->date();
    call.to = dtp2->date();
    // The statement may be closed before this form. It is the context object of the connection
    // below, so Qt drops that connection with it and the lambda never meets a dead pointer.
    TComp_Rep* statement = statements::openCustomerStatement(call);
    // The summary frees the statement with itself, wherever the main window put it.
    connect(this, &QObject::destroyed, statement, [statement] { statement->deleteLater(); });
}
