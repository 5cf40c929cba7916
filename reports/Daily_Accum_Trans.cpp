/*
 * Shows what was debited and credited to the customers or to the vendors in one currency over a
 * period, with totals, a print and a workbook. FormShow fills the currency boxes, btnViewClick
 * turns the choices into a request, and the result is kept whole in movement_. The grid's columns
 * read its rows in place, and the print works from the same result without a new query. The
 * workbook is made from the grid, so it follows the grid's columns, not those of the print.
 */
#include "reports/Daily_Accum_Trans.h"

#include "platform/report/ListReport.h"
#include "platform/ui/Boxes.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/ShowOutcome.h"
#include "reports/AirlineFormParts.h"
#include "shell/core/AmountText.h"
#include "statements/StatementFormParts.h"
#include "tickets/TicketFormParts.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

using money::Amount;
using reports::PartyMovement;

vui::FormRef<TDaily_Accum_Trans> Daily_Accum_Trans;

namespace {

// The figures as the grid and the print show them.
QString figure(const Amount& v) { return money::shown(v, 3); }
// A party without a count gives an empty text, which keeps it apart from a count of 0, shown as
// "0".
QString countOf(const PartyMovement& p) { return p.count ? QString::number(*p.count) : QString(); }

} // namespace

namespace reportsui {

// Copies the rows, the widths and the formatted totals into the callbacks, so the report does not
// depend on `m` once it is returned.
vrep::Report movementReport(const reports::Movement& m, const MovementHeading& h, const QString& zero)
{
    vrep::ListFrame f;
    f.office = h.office;
    f.title = QStringLiteral("حركة الجهات");
    f.lines = {{h.period, true},
               {vrep::printedAt(h.printedAt, QStringLiteral("التاريخ"), QStringLiteral("dd/MM/yyyy"),
                                QStringLiteral("الوقت"))}};
    const vrep::Column amount{30, vrep::AlignAmount};
    // Seven columns, 12 + 24 + 60 + 16 + 20 + 30 + 30 = 192 wide in all. The headings, the cells
    // of a row and the totals row follow this order.
    f.columns = vrep::Columns{{12, Qt::AlignHCenter}, {24, Qt::AlignHCenter}, {60}, {16, Qt::AlignHCenter},
                              {20, Qt::AlignHCenter}, amount, amount};
    f.headings = {"ر.م", "رقم الجهة", "اسم الجهة", "العملة", "عدد المعاملات", "مدين", "دائن"};
    const vrep::Columns columns = f.columns;
    const QVector<PartyMovement> rows = m.rows;
    // A cell showing exactly the company's zero prints blank.
    auto blank = [zero](const QString& text) { return text == zero ? QString() : text; };
    // `blank` compares text, not amounts: with a `zero` of "0.000" a debit reading "0.000" prints
    // blank and one reading "0.250" stays. It is applied before vrep::ltr so that it compares the
    // bare figure.
    vrep::Report r = vrep::listReport(f, int(rows.size()), [rows, blank](int i) {
        const PartyMovement& p = rows[i];
        return QList<vrep::Cell>{QString::number(i + 1),          p.party, p.name, blank(p.currency),
                                 blank(countOf(p)),               vrep::ltr(blank(figure(p.debit))),
                                 vrep::ltr(blank(figure(p.credit)))};
    });
    // The totals do not go through `blank`, so a total of zero is still printed.
    const QString mask = QStringLiteral("###,###,###,##0.000");
    const QString debit = vrep::ltr(m.debit.format(mask));
    const QString credit = vrep::ltr(m.credit.format(mask));
    r.summary = [columns, debit, credit](vrep::Band& b) {
        // Seven cells to match the columns. Only 5 and 6, the debit and the credit, are filled;
        // the five in front stay empty and keep the totals under their figures.
        QList<vrep::Cell> cells(7);
        cells[5] = debit;
        cells[6] = credit;
        b.row(columns, cells, vrep::totalStyle());
    };
    return r;
}

} // namespace reportsui

// Builds and wires the window; the currencies and the dates come in FormShow, and the rows wait
// for btnViewClick.
TDaily_Accum_Trans::TDaily_Accum_Trans(QWidget* parent) : reportui::ReportWindow(parent)
{
    setObjectName(QStringLiteral("Daily_Accum_Trans"));
    setWindowTitle(QStringLiteral("حركة الجهات خلال فترة"));
    setLayoutDirection(Qt::RightToLeft);
    resize(1000, 600);

    DTP1 = makeDateBox("DTP1");
    DTP2 = makeDateBox("DTP2");
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setMinimumWidth(70);
    cbbXE73 = new QComboBox(this);
    cbbXE73->setObjectName(QStringLiteral("cbbXE73"));
    // Disabled because the operator does not choose here: the box holds the decimals of the
    // currencies and follows ComboBox1 by position.
    cbbXE73->setEnabled(false);
    cbbXE73->setMaximumWidth(50);
    rbClients = vui::namedChoice<QRadioButton>(this, "rbClients", QStringLiteral("حركة العملاء"));
    rbVendors = vui::namedChoice<QRadioButton>(this, "rbVendors", QStringLiteral("حركة المزودين"));
    // The group lets one of the two be chosen at a time. With rbClients checked from the start,
    // btnViewClick can take "not vendors" to mean customers.
    auto* parties = new QButtonGroup(this);
    parties->addButton(rbClients);
    parties->addButton(rbVendors);
    rbClients->setChecked(true);
    btnView = makeButton("btnView", QStringLiteral("عرض"));
    BtnPrint = makeButton("BtnPrint", QStringLiteral("طباعة"));
    BtnClose = makeButton("BtnClose", QStringLiteral("خروج"));
    DBGrid1 = makeGrid("DBGrid1");
    edtDebit = makeTotalBox("edtDebit");
    edtCredit = makeTotalBox("edtCredit");
    edtDebit->setText(QStringLiteral("0.000"));
    edtCredit->setText(QStringLiteral("0.000"));

    addTopRow({{QStringLiteral("من "), DTP1},
               {QStringLiteral("الى"), DTP2},
               {QStringLiteral("نوع العملة"), ComboBox1},
               {QString(), cbbXE73},
               {QString(), rbClients},
               {QString(), rbVendors}},
              {btnView, BtnPrint, BtnClose});
    addBody(DBGrid1);
    addTotals({{QStringLiteral("مجموع المدين"), edtDebit}, {QStringLiteral("مجموع الدائن"), edtCredit}});

    using Col = vui::RowGridModel::Column;
    // Refers to the rows inside movement_. Assigning a new result to movement_ keeps this
    // reference good, because the member object itself stays in place.
    const auto& rows = movement_.rows;
    DBGrid1->gridModel()->setColumns({
        Col{"agentid", "رقم الحهة", [&rows](int r) { return rows[r].party; }},
        Col{"agency", "اسم الجهة", [&rows](int r) { return rows[r].name; }},
        Col{"CountOfTrans", "عدد المعاملات", [&rows](int r) { return countOf(rows[r]); }},
        Col{"Debit", "مدين", [&rows](int r) { return figure(rows[r].debit); }, true},
        Col{"credit", "دائن", [&rows](int r) { return figure(rows[r].credit); }, true},
    });

    DBGrid1->setColumnWidth(1, 260);  // the name

    // closeMenu sets N1, so it has to run before N1 is named and used as the point to insert the
    // export item above.
    QMenu* menu = tickets::closeMenu(this, N1);
    N1->setObjectName(QStringLiteral("N1"));
    ExportToExcel1 = new QAction(QStringLiteral("تصدير للاكسل"), this);
    ExportToExcel1->setObjectName(QStringLiteral("ExportToExcel1"));
    ExportToExcel1->setShortcut(QKeySequence(Qt::Key_F12));
    menu->insertAction(N1, ExportToExcel1);
    for (QAction* a : {ExportToExcel1, N1}) {
        // Limits the shortcuts to times when the focus is in this window or one of its children,
        // so F12 here does not clash with the same key in another window. Adding the actions to
        // the window makes the keys work while the menu is closed.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    vui::connect(ExportToExcel1, &QAction::triggered, this, [this] { ExportToExcel1Click(); });

    // Keeps the decimals on the same position as the currency. An index of -1, nothing selected,
    // clears the choice in both.
    vui::connect(ComboBox1, &QComboBox::currentIndexChanged, this,
                 [this](int i) { cbbXE73->setCurrentIndex(i); });
    vui::onExit(ComboBox1, [this] { ComboBox1Exit(); });
    vui::onEnter(DTP1, [this] { DTP2->setFocus(); });
    vui::onEnter(DTP2, [this] { ComboBox1->setFocus(); });
    vui::onEnter(ComboBox1, [this] { btnView->setFocus(); });
    vui::connect(btnView, &QPushButton::clicked, this, [this] { btnViewClick(); });
    vui::connect(BtnPrint, &QPushButton::clicked, this, [this] { BtnPrintClick(); });
    vui::connect(BtnClose, &QPushButton::clicked, this, [this] { Close(); });
}

void TDaily_Accum_Trans::FormShow()
{
    DTP1->setDate(reportui::today());
    DTP2->setDate(reportui::today());
    // The currency boxes are filled before decimalsOf reads them; in the other order places_ would
    // be worked out from boxes not yet filled.
    statements::fillCurrencies(context(), ComboBox1, cbbXE73);
    places_ = statements::decimalsOf(ComboBox1, cbbXE73, places());
    DTP1->setFocus();
}

bool TDaily_Accum_Trans::FormKeyDown(QKeyEvent* event) { return tickets::closeOnEsc(this, event); }

void TDaily_Accum_Trans::ComboBox1Exit() { statements::leaveCurrency(ComboBox1, cbbXE73, places_); }

void TDaily_Accum_Trans::btnViewClick()
{
    reports::MovementRequest r;
    r.from = DTP1->date();
    r.to = DTP2->date();
    r.currency = ComboBox1->currentText();
    r.parties = rbVendors->isChecked() ? reports::MovementParties::Vendors : reports::MovementParties::Customers;
    // Spaces alone count as no currency. This path ends before the totals are zeroed, so the boxes
    // still agree with the rows on show.
    if (r.currency.trimmed().isEmpty()) {
        // Refused before anything is read; the last result stays.
        auto refused = reports::partiesMovement(context(), r);
        vui::showOutcome(this, refused);
        return;
    }
    // The button waits for the lists; a failure lets it go again.
    btnView->setEnabled(false);
    // The destructor enables the button on every way out from here, the early return included. The
    // object needs its name: an unnamed one would be destroyed at once and free the button before
    // the reading.
    struct Release {
        QPushButton* button;
        ~Release() { button->setEnabled(true); }
    } release{btnView};
    // Zeroed before the reading, so totals of an earlier request do not stand in the boxes if this
    // one fails.
    edtDebit->setText(QStringLiteral("0.000"));
    edtCredit->setText(QStringLiteral("0.000"));
    auto outcome = reports::partiesMovement(context(), r);
    if (!vui::showOutcome(this, outcome))
        return;
    // Replaces rows and totals together, and before showRows gives the grid its new count, since
    // the columns index these rows directly.
    movement_ = std::move(outcome.numbers);
    reportui::showRows(DBGrid1, movement_.rows.size());
    const QString mask = QStringLiteral("###,###,##0.000");
    edtDebit->setText(movement_.debit.format(mask));
    edtCredit->setText(movement_.credit.format(mask));
}

void TDaily_Accum_Trans::BtnPrintClick()
{
    const core::Context& ctx = context();
    // Takes the result on hand, even an empty one, and passes the company's zero text for the
    // cells to be left blank.
    print(reportsui::movementReport(
        movement_, {ctx.settings.PrnOfficeName, airlineui::periodText(DTP1->date(), DTP2->date()), ctx.workstationNow()},
        reportui::zeroText()));
}

void TDaily_Accum_Trans::ExportToExcel1Click()
{
    // With no rows there is nothing to write, so no workbook is started. The blanking of zeros
    // belongs to the print; the grid's cells go out without it.
    if (movement_.rows.isEmpty())
        return;
    exportGrid(DBGrid1, QStringLiteral("PartiesMovement"));
}
