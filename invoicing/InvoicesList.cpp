/*
 * Lists the invoices issued between two dates in a grid, and prints, exports or opens what is
 * listed. B1Click is the one place that fills rows_ and the period in from_ and to_; the grid's
 * column callbacks, the print, the export and the double click all read that last listing, so
 * changing the dates alone affects none of them. The printed report is built by a free function
 * that works from its arguments and knows nothing of the window.
 */
#include "invoicing/InvoicesList.h"

#include "invoicing/InvoicePreview.h"
#include "platform/report/ListReport.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/RowGrid.h"
#include "refdata/Search_Agency.h"
#include "shell/core/AmountText.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

using money::Amount;
using invoicing::IssuedInvoice;

vui::FormRef<TInvoicesList> InvoicesList;

namespace invoicing {

// The rows are copied into the report's callback, so a new listing in the window does not alter a
// report already built.
vrep::Report invoicesListReport(const QList<IssuedInvoice>& rows, const QString& office, const QDate& from,
                                const QDate& to, const QDateTime& printedAt, int places)
{
    const QString day = QStringLiteral("dd/MM/yyyy");
    vrep::ListFrame f;
    f.office = office;
    f.title = QStringLiteral("كشف بالفواتير الصادرة");
    // The dates are wrapped as left-to-right text so that day, month and year keep their order
    // inside the Arabic sentence.
    f.lines = {{QStringLiteral("عن  الفترة من ") + vrep::ltr(from.toString(day)) + QStringLiteral(" الى ")
                    + QStringLiteral(" ") + vrep::ltr(to.toString(day)),
                true},
               {vrep::printedAt(printedAt, QStringLiteral("التاريخ"), day, QStringLiteral("الوقت"))}};
    // Twelve columns, matched by position with the headings, the cells of each row and the summary
    // row. Inserting or moving one means changing all four, including the index of the total.
    f.columns = vrep::Columns{{10, Qt::AlignHCenter}, {20}, {20, Qt::AlignHCenter}, {16, Qt::AlignHCenter},
                              {14, Qt::AlignHCenter}, {40}, {22}, {24, vrep::AlignAmount}, {40}, {30},
                              {18, Qt::AlignHCenter}, {14, Qt::AlignHCenter}}
                    .fitted(277);
    f.headings = {"ر.م", "نوع الحدمة", "التاريخ", "رقم الفاتورة", "ر.العميل", "اسم العميل", "رقم المستند",
                  "اجمالي الفاتورة", "البيــــــــــــــــــــان", "ايضاحات", "السداد", "الموظف"};
    const vrep::Columns columns = f.columns;
    vrep::Report r = vrep::listReport(f, int(rows.size()), [rows, day, places](int i) {
        const IssuedInvoice& v = rows[i];
        // The list reads no service kind: its column stays empty.
        return QList<vrep::Cell>{QString::number(i + 1),
                                 QString(),
                                 vrep::ltr(v.xdate.toString(day)),
                                 QString::number(v.invno),
                                 QString::number(v.custid),
                                 v.custname,
                                 vrep::ltr(v.docno),
                                 vrep::ltr(money::shown(v.total, places, money::Shown::Plain)),
                                 v.description,
                                 v.paxname,
                                 paidStateText(v.paid),
                                 v.opid};
    });
    r.setLandscape();
    // Starts from an explicit zero, so an empty listing prints "0.000". Every listed invoice is
    // added whatever its paid state.
    Amount sum = Amount::fromInt(0);
    for (const IssuedInvoice& v : rows)
        sum += v.total;
    // The total has three decimals whatever `places` is, so 1234.5 prints as "1,234.500" even
    // where the rows show fewer.
    const QString total = vrep::ltr(sum.format(QStringLiteral("###,###,##0.000")));
    r.summary = [columns, total](vrep::Band& b) {
        QList<vrep::Cell> cells(12);
        // Twelve blank cells, one for each column, of which only index 7 is filled: the eighth
        // column, the invoice total, so the sum stands under the figures it adds up.
        cells[7] = total;
        b.row(columns, cells, vrep::totalStyle());
    };
    return r;
}

} // namespace invoicing

TInvoicesList::TInvoicesList(QWidget* parent) : reportui::ReportWindow(parent)
{
    setObjectName(QStringLiteral("InvoicesList"));
    setWindowTitle(QStringLiteral("الفواتير الصادرة خلال فترة"));
    setLayoutDirection(Qt::RightToLeft);
    resize(1000, 600);
    DTP1 = makeDateBox("DTP1");
    DTP2 = makeDateBox("DTP2");
    B1 = makeButton("B1", QStringLiteral("عرض"));
    B2 = makeButton("B2", QStringLiteral("طباعة"));
    BitBtn4 = makeButton("BitBtn4", QStringLiteral("الى الاكسل"));
    BitBtn3 = makeButton("BitBtn3", QStringLiteral("خروج"));
    DBGrid1 = makeGrid("DBGrid1");
    // The grid takes no keyboard focus, so a click on a row leaves the focus in the date box or
    // button that had it.
    DBGrid1->setFocusPolicy(Qt::NoFocus);
    addTopRow({{QStringLiteral("من"), DTP1}, {QStringLiteral("الى"), DTP2}}, {B1, B2, BitBtn4, BitBtn3});
    addBody(DBGrid1);

    const QString day = QStringLiteral("dd/MM/yyyy");
    // Looks the row up in rows_ each time the grid asks, with no range check. The row count given
    // to the grid must therefore match rows_, which is why B1Click calls showRows right after the
    // list is refilled.
    auto at = [this](int r) -> const IssuedInvoice& { return rows_[r]; };
    DBGrid1->gridModel()->setColumns({
        {QStringLiteral("invno"), QStringLiteral("ر.الفاتورة"), [at](int r) { return QString::number(at(r).invno); }},
        {QStringLiteral("paid"), QStringLiteral("مدفوعة"), [at](int r) { return invoicing::paidStateText(at(r).paid); }},
        {QStringLiteral("total"), QStringLiteral("القيمة"),
         [this, at](int r) { return money::shown(at(r).total, places(), money::Shown::Plain); }, true},
        {QStringLiteral("xdate"), QStringLiteral("التاريخ"), [at, day](int r) { return at(r).xdate.toString(day); }},
        {QStringLiteral("servname"), QStringLiteral("الخدمة"), [](int) { return QString(); }},
        {QStringLiteral("custid"), QStringLiteral("ر.العميل"), [at](int r) { return QString::number(at(r).custid); }},
        {QStringLiteral("custname"), QStringLiteral("اسم العميل"), [at](int r) { return at(r).custname; }},
        {QStringLiteral("docno"), QStringLiteral("المستند"), [at](int r) { return at(r).docno; }},
        {QStringLiteral("description"), QStringLiteral("البيان"), [at](int r) { return at(r).description; }},
        {QStringLiteral("paxname"), QStringLiteral("البيان2"), [at](int r) { return at(r).paxname; }},
        {QStringLiteral("opid"), QStringLiteral("الموظف"), [at](int r) { return at(r).opid; }},
    });

    // The form's menu, so that its keys work anywhere on it, the hidden
    // export item's too.
    PopupMenu1 = new QMenu(this);
    N6 = PopupMenu1->addAction(QStringLiteral("بحث عن جهة"));
    N6->setObjectName(QStringLiteral("N6"));
    N6->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F3));
    N4 = PopupMenu1->addAction(QStringLiteral("الى الاكسل"));
    N4->setObjectName(QStringLiteral("N4"));
    N4->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F3));
    N4->setVisible(false);
    N8 = PopupMenu1->addAction(QStringLiteral("اغلاق"));
    N8->setObjectName(QStringLiteral("N8"));
    N8->setShortcut(QKeySequence(Qt::Key_Escape));
    // This shortcut context works from the widgets that own the action, so each action is added to
    // the form as well as to the menu. The keys then answer while the focus is in any child of the
    // form, such as a date box.
    for (QAction* a : {N6, N4, N8}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    setContextMenuPolicy(Qt::CustomContextMenu);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Form and grid each send their own request signal, so both are connected, and each handler
    // captures the widget that its position is mapped from.
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(DBGrid1)})
        vui::connect(w, &QWidget::customContextMenuRequested, this,
                     [this, w](const QPoint& pos) { PopupMenu1->popup(w->mapToGlobal(pos)); });
    vui::connect(N6, &QAction::triggered, this, [this] { N6Click(); });
    vui::connect(N4, &QAction::triggered, this, [this] { BitBtn4Click(); });
    vui::connect(N8, &QAction::triggered, this, [this] { Close(); });
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B2, &QPushButton::clicked, this, [this] { B2Click(); });
    vui::connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
    vui::connect(BitBtn3, &QPushButton::clicked, this, [this] { Close(); });
    vui::connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(); });
    // Enter leads from the first date to the second and then to the show button, so a period can
    // be entered and listed from the keyboard.
    vui::onEnter(DTP1, [this] { DTP2->setFocus(); });
    vui::onEnter(DTP2, [this] { B1->setFocus(); });
}

// Sets only the date boxes. Nothing is listed until the show button is pressed, and the rows and
// period of an earlier listing are not touched.
void TInvoicesList::FormShow()
{
    DTP1->setDate(reportui::today());
    DTP2->setDate(reportui::today());
    DTP1->setFocus();
}

void TInvoicesList::B1Click()
{
    // The period is kept apart from the boxes so that a later print can name the dates the rows
    // were really read for.
    from_ = DTP1->date();
    to_ = DTP2->date();
    invoicing::issuedInvoices(context(), from_, to_, rows_);
    // Must come after the query, since the grid needs the new number of rows.
    reportui::showRows(DBGrid1, rows_.size());
}

void TInvoicesList::B2Click()
{
    // The rows of the last listing under the period they were listed for.
    const QDate from = from_.isValid() ? from_ : DTP1->date();
    // Both dates are invalid until the first listing, and then the boxes are used over an empty
    // table. After listing March and setting the boxes to April, the print still says March, which
    // is what its rows hold.
    const QDate to = to_.isValid() ? to_ : DTP2->date();
    const core::Context& ctx = context();
    print(invoicing::invoicesListReport(rows_, ctx.settings.PrnOfficeName, from, to, ctx.workstationNow(), places()));
}

void TInvoicesList::BitBtn4Click()
{
    vsheet::ExportOptions options;
    options.title = QStringLiteral("Invoices");
    options.headingRow = 0;
    options.firstRow = 6;
    // Number, customer name, date, document, total, paid state, then the
    // customer number in column 9; column 8 stays empty.
    options.columns = {2, 3, 4, 5, 6, 7, 9};
    // Paired by position with the columns above: the numbers are the invoice number in column 2
    // and the total in column 6. Date, document and customer number go out as text. A change to
    // the order of issuedInvoicesExportRows must be followed in both lists.
    options.kinds = {vsheet::ColumnKind::Number, vsheet::ColumnKind::Text, vsheet::ColumnKind::Text,
                     vsheet::ColumnKind::Text,   vsheet::ColumnKind::Number, vsheet::ColumnKind::Text,
                     vsheet::ColumnKind::Text};
    exportRows(invoicing::issuedInvoicesExportRows(rows_), options);
}

void TInvoicesList::DBGrid1DblClick()
{
    const int r = DBGrid1->currentRow();
    // Covers a double click with no current row (-1) and an index beyond the end of the present
    // list; both are ignored.
    if (r < 0 || r >= rows_.size())
        return;
    // The number is passed without leading zeros, which openInvoice accepts.
    openInvoice(this, QString::number(rows_[r].invno));
}

// Every use creates a new search form and stores it in the global Search_Agency before showing it.
void TInvoicesList::N6Click()
{
    // Without a caller code a pick writes nothing back: the search only
    // lets the operator look a customer up.
    Search_Agency = new TSearch_Agency(this);
    Search_Agency->showEmbedded();
}
