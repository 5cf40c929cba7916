#include "tickets/RFReport1.h"

#include "platform/db/Db.h"
#include "platform/report/ListReport.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/RowGrid.h"
#include "platform/ui/ShowOutcome.h"
#include "refdata/Search_Agency.h"
#include "refdata/core/Lookups.h"
#include "shell/MF.h"
#include "shell/core/Audit.h"
#include "tickets/Refundrequest.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

vui::FormRef<TRFReport1> RFReport1;

namespace tickets {

namespace {
const QString kDay = QStringLiteral("dd/MM/yyyy");
}

vrep::Report refundStatementReport(const RfStatementPrint& p)
{
    vrep::ListFrame f;
    f.office = p.office;
    f.title = QStringLiteral("تقرير طلبات الترجيع - ") + p.customerName;
    f.lines = {{QStringLiteral("عن  الفترة من ") + vrep::ltr(p.from.toString(kDay)) + QStringLiteral(" الى ") +
                    QStringLiteral(" ") + vrep::ltr(p.to.toString(kDay)) + QStringLiteral(" ") +
                    (p.airlineName.isEmpty() ? QStringLiteral("لكل شركات الخطوط")
                                             : QStringLiteral("لشركة الخطوط - ") + p.airlineName),
                true},
               {vrep::printedAt(p.printedAt, QStringLiteral("التاريخ"), kDay, QStringLiteral("الوقت"))}};
    f.columns = vrep::Columns{{10}, {20}, {22}, {18}, {16}, {30}, {18}, {50}, {35}, {22}, {36}};
    f.headings = {"Sn", "Request No", "Date", "Agency ID", "Airline ID", "Doc. No", "pnr", "Name", "Sector",
                  "Issue date", "Remarks"};
    vrep::Report r = vrep::listReport(f, int(p.rows.size()), [rows = p.rows](int i) {
        const RfStatementRow& l = rows[i];
        return QList<vrep::Cell>{QString::number(i + 1), QString::number(l.rfid), vrep::ltr(l.date.toString(kDay)),
                                 QString::number(l.customer), QString::number(l.airline), l.ticketNo, l.pnr,
                                 l.paxName, l.route, vrep::ltr(l.issueDate.toString(kDay)), l.remarks};
    });
    r.setLandscape();
    r.pageFooter = [](vrep::Band& b, const vrep::PageInfo&) {
        const double w = b.width();
        b.text(QRectF(0, 2, w / 2, 6), QStringLiteral("Sector"), {.bold = true, .align = Qt::AlignHCenter});
        b.text(QRectF(w / 2, 2, w / 2, 6), QStringLiteral("Sign"), {.bold = true, .align = Qt::AlignHCenter});
    };
    return r;
}

QVector<QVariantList> refundStatementExportRows(const QVector<RfStatementRow>& rows)
{
    QVector<QVariantList> out;
    out.reserve(rows.size());
    for (const RfStatementRow& l : rows)
        out.append({l.customer, l.airline, l.ticketNo, l.paxName, l.route,
                    l.issueDate.isValid() ? QVariant(l.issueDate) : QVariant(), l.status});
    return out;
}

} // namespace tickets

TRFReport1::TRFReport1(QWidget* parent) : reportui::ReportWindow(parent)
{
    setObjectName(QStringLiteral("RFReport1"));
    setWindowTitle(QStringLiteral("كشف بطلبات الترجيع "));
    resize(1000, 600);

    auto edit = [this](const char* name, bool readOnly, int maxLength) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(readOnly);
        if (maxLength)
            e->setMaxLength(maxLength);
        return e;
    };
    E1 = edit("E1", false, 10);
    E2 = edit("E2", true, 0);
    Edit2 = edit("Edit2", false, 3);
    Edit1 = edit("Edit1", true, 0);
    vui::allowDigitsOnly(E1);
    vui::allowDigitsOnly(Edit2);
    DTP1 = makeDateBox("DTP1");
    DTP2 = makeDateBox("DTP2");
    B1 = makeButton("B1", QStringLiteral("عرض"));
    B2 = makeButton("B2", QStringLiteral("طباعة"));
    B3 = makeButton("B3", QStringLiteral("خروج - ESC  "));
    DBGrid1 = makeGrid("DBGrid1");
    addTopRow({{QStringLiteral("رقم العميل"), E1}, {QString(), E2}, {QStringLiteral("رقم الخطوط"), Edit2},
               {QString(), Edit1}, {QStringLiteral("من"), DTP1}, {QStringLiteral("الى"), DTP2}},
              {B1, B2, B3});
    addBody(DBGrid1);

    auto at = [this](int r) -> const tickets::RfStatementRow& { return rows_[r]; };
    const QString day = QStringLiteral("dd/MM/yyyy");
    DBGrid1->gridModel()->setColumns({
        {QStringLiteral("rfid"), QStringLiteral("طلب الترجيع"), [at](int r) { return QString::number(at(r).rfid); }},
        {QStringLiteral("xdate"), QStringLiteral("التاريخ"), [at, day](int r) { return at(r).date.toString(day); }},
        {QStringLiteral("agentid"), QStringLiteral("رقم العميل"), [at](int r) { return QString::number(at(r).customer); }},
        {QStringLiteral("airlineid"), QStringLiteral("الخطوط"), [at](int r) { return QString::number(at(r).airline); }},
        {QStringLiteral("tktno"), QStringLiteral("التذكرة"), [at](int r) { return at(r).ticketNo; }},
        {QStringLiteral("pnr"), QStringLiteral("رقم الحجز"), [at](int r) { return at(r).pnr; }},
        {QStringLiteral("paxname"), QStringLiteral("المسافر"), [at](int r) { return at(r).paxName; }},
        {QStringLiteral("routex"), QStringLiteral("المسار"), [at](int r) { return at(r).route; }},
        {QStringLiteral("issuedate"), QStringLiteral("تاريخ الاصدار"), [at, day](int r) { return at(r).issueDate.toString(day); }},
        {QStringLiteral("remarks"), QStringLiteral("ملاحظات"), [at](int r) { return at(r).remarks; }},
    });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](const char* name, const QString& caption, const QKeySequence& key, auto handler) {
        QAction* a = PopupMenu1->addAction(caption);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        vui::connect(a, &QAction::triggered, this, handler);
        return a;
    };
    N1 = item("N1", QStringLiteral("الغاء طلب ترجيع"), {}, [this] { N1Click(); });
    F31 = item("F31", QStringLiteral("بحث عن جهة"), QKeySequence(Qt::Key_F3), [this] { F31Click(); });
    Excel1 = item("Excel1", QStringLiteral("Export to Excel"), QKeySequence(Qt::CTRL | Qt::Key_F12),
                  [this] { Excel1Click(); });
    Esc1 = item("Esc1", QStringLiteral("خروج"), QKeySequence(Qt::Key_Escape), [this] { Close(); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    vui::connect(this, &QWidget::customContextMenuRequested, this,
                 [this](const QPoint& pos) { PopupMenu1->popup(mapToGlobal(pos)); });

    vui::onExit(E1, [this] { E1Exit(); });
    vui::onExit(Edit2, [this] { Edit2Exit(); });
    vui::onEnter(E1, [this] { Edit2->setFocus(); });
    vui::onEnter(Edit2, [this] { DTP1->setFocus(); });
    vui::onEnter(DTP1, [this] { DTP2->setFocus(); });
    vui::onEnter(DTP2, [this] { B1->setFocus(); });
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B2, &QPushButton::clicked, this, [this] { B2Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { Close(); });
    vui::onDblClick(DBGrid1->viewport(), [this] { DBGrid1DblClick(); });
}

void TRFReport1::FormShow()
{
    DTP1->setDate(reportui::today());
    DTP2->setDate(reportui::today());
    E1->setFocus();
}

bool TRFReport1::FormKeyDown(QKeyEvent* event)
{
    const auto mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    if (event->key() == Qt::Key_Escape && !mods) {
        Close();
        return true;
    }
    if (event->key() == Qt::Key_F3 && !mods) {
        F31Click();
        return true;
    }
    if (event->key() == Qt::Key_F12 && mods == Qt::ControlModifier) {
        Excel1Click();
        return true;
    }
    return false;
}

void TRFReport1::E1Exit()
{
    const QString no = E1->text().trimmed();
    if (no.isEmpty())
        return;
    const auto customer = lookups::customerNumbered(context(), no);
    E2->setText(customer ? customer->name : QString());
}

void TRFReport1::Edit2Exit()
{
    const QString no = Edit2->text().trimmed();
    if (no.isEmpty())
        return;
    const auto vendor = lookups::vendorNumbered(company(), no);
    Edit1->setText(vendor ? vendor->name : QString());
}

void TRFReport1::B1Click()
{
    tickets::RfStatementFilter f;
    f.from = DTP1->date();
    f.to = DTP2->date();
    // A number filters only once its name was found.
    if (!E2->text().isEmpty())
        f.customer = E1->text().trimmed().toInt();
    if (!Edit1->text().isEmpty())
        f.airline = Edit2->text().trimmed().toInt();
    rows_ = tickets::refundStatement(context(), f);
    listed_ = true;
    reportui::showRows(DBGrid1, rows_.size());
}

void TRFReport1::B2Click()
{
    const core::Context& ctx = context();
    tickets::RfStatementPrint p;
    p.office = ctx.settings.PrnOfficeName;
    p.customerName = E2->text();
    p.airlineName = Edit1->text();
    p.from = DTP1->date();
    p.to = DTP2->date();
    p.printedAt = ctx.workstationNow();
    p.rows = rows_;
    print(tickets::refundStatementReport(p));
}

void TRFReport1::N1Click()
{
    const int row = DBGrid1->currentRow();
    if (!listed_ || row < 0 || row >= rows_.size())
        return;
    core::Outcome<> r = tickets::cancelRefundRequestLine(context(), rows_[row].sn);
    if (!vui::showOutcome(this, r))
        return;
    B1Click();
    DBGrid1->setCurrentRow(std::min(row, int(rows_.size()) - 1));
}

void TRFReport1::F31Click()
{
    core::WriteTrace(context(), QStringLiteral("بحث وكالة"), QString(), QStringLiteral("0"), QStringLiteral("0"),
                     QStringLiteral("0"));
    Search_Agency = new TSearch_Agency;
    Search_Agency->PLACE = 2;
    // A customer picked fills the filter as though typed and left.
    QPointer<TRFReport1> self(this);
    Search_Agency->onPick = [self](const QString& number, const QString& name, const QString&) {
        if (!self)
            return;
        self->E1->setText(number);
        self->E2->setText(name);
    };
    Search_Agency->showEmbedded();
}

void TRFReport1::Excel1Click()
{
    vsheet::ExportOptions o;
    o.title = QStringLiteral("RFRequests");
    o.firstColumn = 2;
    o.headings = {QStringLiteral("رقم العميل"), QStringLiteral("الخطوط"), QStringLiteral("التذكرة"),
                  QStringLiteral("المسافر"), QStringLiteral("المسار"), QStringLiteral("تاريخ الاصدار"),
                  QStringLiteral("الحالة")};
    exportRows(tickets::refundStatementExportRows(rows_), o);
}

void TRFReport1::DBGrid1DblClick()
{
    const int row = DBGrid1->currentRow();
    if (!listed_ || row < 0 || row >= rows_.size())
        return;
    const qint64 rfid = rows_[row].rfid;
    if (!Refundrequest)
        Refundrequest = new TRefundrequest;
    Refundrequest->showEmbedded();
    Refundrequest->Edit1->setText(QString::number(rfid));
    Refundrequest->Edit1Exit();
    Refundrequest->SpeedButton1Click();
}
