// The services report's actions on the rows it lists: the postings, the
// invoice of selected services, the cash report, the deletion and the
// repairs. The window gathers the rows and shows what the core answers
// (reports/core/ServiceActions.h).
#include "reports/UnitedRep.h"

#include "invoicing/NewInvoice.h"
#include "invoicing/core/InvoiceBuilder.h"
#include "platform/report/ListReport.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/RowGrid.h"
#include "platform/ui/ShowOutcome.h"
#include "shell/MF.h"
#include "shell/StatusBar.h"
#include "shell/core/AmountText.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>

namespace actions = reports::actions;
using money::Amount;
using reports::ServiceRow;

namespace {

const QString kDay = QStringLiteral("dd/MM/yyyy");
// The sums keep these three decimals whatever the number of places the report is given, while most
// amounts on the detail lines follow that setting.
const QString kSumMask = QStringLiteral("###,###,###,##0.000");

// The cash report's print: one line per service with the part its customer
// pays in cash, then the sums and the cash received.
vrep::Report cashReportPrint(const actions::CashReport& c, const QString& office, const QDate& from, const QDate& to,
                             const QDateTime& printedAt, const QString& operatorName, int places)
{
    const vrep::Column amount{12, vrep::AlignAmount};
    // Seventeen columns, which the heading row and the detail row must fill in this same order.
    // The widths are relative and add up to 192; fitted(277) sets them to the printable width, a
    // 297 mm landscape page less the 10 mm margin on either side.
    const vrep::Columns columns = vrep::Columns{{6, Qt::AlignHCenter},   // line
                                                {9, Qt::AlignHCenter},   // tr
                                                {13, Qt::AlignHCenter},  // date
                                                {8, Qt::AlignHCenter},   // carrier
                                                {18, Qt::AlignHCenter},  // document
                                                {7, Qt::AlignHCenter},   // status
                                                {24},                    // passenger
                                                amount, amount, amount,  // fare, taxes, total
                                                {8, vrep::AlignAmount}, amount,  // customer commission % and amount
                                                amount,                  // due from the customer
                                                {8, vrep::AlignAmount},  // cash percentage
                                                amount, amount,          // cash, the rest
                                                {7, Qt::AlignHCenter}}   // sign
                                      .fitted(277);
    vrep::Report r;
    r.title = QStringLiteral("تقرير حركة الخدمات");
    r.setLandscape();
    r.margins = {10, 8, 10, 8};
    r.fontSize = 7;
    // Each line number i indexes c.rows, c.cash and c.remit alike, so the three lists must be of
    // equal length.
    r.rowCount = int(c.rows.size());
    const QString period = QStringLiteral("عن  الفترة من ") + vrep::ltr(from.toString(kDay)) + QStringLiteral(" الى ")
                           + QStringLiteral(" ") + vrep::ltr(to.toString(kDay));
    const QString printed = vrep::printedAt(printedAt, QStringLiteral("التاريخ"), kDay, QStringLiteral("الوقت"));
    // The bands are drawn after this function has returned, so the callbacks capture copies, never
    // references to its parameters or locals.
    r.pageHeader = [office, title = r.title, period, printed, operatorName](vrep::Band& b, const vrep::PageInfo&) {
        b.paragraph(office, {.size = 12, .bold = true, .align = Qt::AlignHCenter});
        b.paragraph(title, {.size = 11, .bold = true, .align = Qt::AlignHCenter});
        b.paragraph(period, {.size = 8, .align = Qt::AlignHCenter});
        // The paragraphs above have grown the band. From that height on, the items are placed by
        // hand in two halves: the print time with the operator 4 below it, and the page number
        // opposite. The height is then set to top + 9 so that the second line fits inside the
        // band.
        const double top = b.height();
        const double half = b.width() / 2;
        b.text(QRectF(0, top, half, 0), printed, {.size = 7});
        b.text(QRectF(0, top + 4, half, 0), operatorName, {.size = 7});
        b.pageNumber(QRectF(half, top, half, 4), vrep::ltr(QStringLiteral("Page %1 / %2")),
                     {.size = 7, .align = Qt::AlignTrailing});
        b.setHeight(top + 9);
    };
    r.columnHeader = [columns](vrep::Band& b, const vrep::PageInfo&) {
        vrep::Style heading = vrep::headingStyle();
        heading.wrap = true;
        // Sixteen headings cover the seventeen columns because the commission heading spans two,
        // the percentage and the amount. Adding a column means changing the widths, this row and
        // the detail row together.
        b.row(columns,
              {"ر.م", "طلب اصدار", "التاريخ", "الناقل", "رقم المستند", "الحالة", "اسم المسافر", "اساسي المزود",
               "الضرائب", "اجمالي المعاملة", {"عمولة للعميل", 2}, "المستحق على العميل", "نسبة النقدي",
               "المستحق نقدا", "باقي المستحق على العميل", "Op"},
              heading);
    };
    r.detail = [c, columns, places](vrep::Band& b, int i) {
        const ServiceRow& s = c.rows[i];
        auto shown = [places](const Amount& v) { return vrep::ltr(money::shown(v, places)); };
        auto percent = [](const Amount& v) { return vrep::ltr(money::shown(v, 2, money::Shown::Plain) + u'%'); };
        b.row(columns,
              {QString::number(i + 1), QString::number(s.tr), vrep::ltr(s.xdate.toString(kDay)), s.carrier,
               vrep::ltr(s.docno), s.status, s.paxname, shown(s.fcrvendprice), shown(s.vendortax), shown(s.basic),
               percent(s.fcagentdvalue), shown(s.fcagentdamount), shown(s.fcagentdue), percent(s.cashprcnt),
               vrep::ltr(c.cash[i].format(QStringLiteral("0.000"))), shown(c.remit[i]), s.usersign},
              vrep::ruledStyle());
    };
    r.summary = [c](vrep::Band& b) {
        b.space(3);
        const vrep::Columns sums =
            vrep::Columns{{40}, {30, vrep::AlignAmount}, {40}, {30, vrep::AlignAmount}}.fitted(277);
        auto sum = [](const Amount& v) { return vrep::ltr(v.format(kSumMask)); };
        b.row(sums, {"المستحق علي العميل", sum(c.clientdue), "اجمالي المستحق نقدً", sum(c.cashTotal)},
              vrep::totalStyle());
        b.row(sums, {"الباقي", sum(c.remitTotal), "المدفوع نقداً ", vrep::ltr(c.paid.format(QStringLiteral("###,###,##0.000")))},
              vrep::totalStyle());
    };
    return r;
}

} // namespace

// Runs once B3 sits in the button row and ExporttoExcel1 in the popup menu, because both serve as
// insertion points, and after chk2 exists, because its toggled signal is connected here.
void TUnitedRep::buildActionItems(QBoxLayout* buttons)
{
    btn1 = makeButton("btn1", QStringLiteral("فاتورة"));
    buttons->insertWidget(buttons->indexOf(B3), btn1);
    // The cash report runs from the menu; its button stays off screen.
    btn2 = makeButton("btn2", QStringLiteral("cash"));
    btn2->hide();

    // Adding the action to the window itself, not just to the menu, is what lets a shortcut work
    // for an item the menu never shows. The shortcut context limits the key to times when the
    // focus is in this window or one of its children.
    auto item = [this](const char* name, const QString& caption, const QKeySequence& key = {}) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        return a;
    };
    QAction* before = ExporttoExcel1;
    // Each action goes directly before the export item, so successive calls leave them in call
    // order: N18, N4, N6, a separator, then the next group.
    auto shown = [this, before](QAction* a) { PopupMenu1->insertAction(before, a); };
    N18 = item("N18", QStringLiteral("ترحيل لملف الحركة"));
    N4 = item("N4", QStringLiteral(" ترحيل لحساب العميل"));
    N6 = item("N6", QStringLiteral("ترحيل لحساب مزود"));
    CashReport1 = item("CashReport1", QStringLiteral("Cash Report"));
    Delete1 = item("Delete1", QStringLiteral("Delete"));
    UpdateSingleTicketForetax1 = item("UpdateSingleTicketForetax1", QStringLiteral("Update Single Foretax"));
    updateforetax1 = item("updateforetax1", QStringLiteral("Update Group Foretax"));
    q1 = item("q1", QStringLiteral("ضبط الترجيعات"));
    for (QAction* a : {N18, N4, N6})
        shown(a);
    PopupMenu1->insertSeparator(before);
    for (QAction* a : {CashReport1, Delete1, UpdateSingleTicketForetax1, updateforetax1, q1})
        shown(a);
    PopupMenu1->insertSeparator(before);
    // Reached by their keys only.
    VndorClient1 = item("VndorClient1", QStringLiteral("Vendor / Client"), QKeySequence(Qt::ALT | Qt::Key_Backspace));
    N7 = item("N7", QStringLiteral("حسابات عامة"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_K));

    // Calling through a member pointer still dispatches virtually, so updateforetax1 reaches the
    // override of a derived report. VndorClient1Click takes a parameter and does not fit this
    // table's type, hence its own connection below, where the default argument makes it an
    // interactive call.
    const std::pair<QAction*, void (TUnitedRep::*)()> handlers[] = {
        {N18, &TUnitedRep::N18Click},
        {N4, &TUnitedRep::N4Click},
        {N6, &TUnitedRep::N6Click},
        {N7, &TUnitedRep::N7Click},
        {CashReport1, &TUnitedRep::CashReport1Click},
        {Delete1, &TUnitedRep::Delete1Click},
        {UpdateSingleTicketForetax1, &TUnitedRep::UpdateSingleTicketForetax1Click},
        {updateforetax1, &TUnitedRep::updateforetax1Click},
        {q1, &TUnitedRep::q1Click},
    };
    for (const auto& [a, handler] : handlers)
        vui::connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    vui::connect(VndorClient1, &QAction::triggered, this, [this] { VndorClient1Click(); });
    vui::connect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
    vui::connect(btn2, &QPushButton::clicked, this, [this] { btn2Click(); });
    // Toggling the box drops the red that btn1Click gives it when the invoice numbers have to be
    // listed first.
    vui::connect(chk2, &QCheckBox::toggled, this, [this] { chk2->setPalette(QPalette()); });
}

// The grid's row number doubles as the index into rows_, so the two must stay in the same order. A
// row outside the list, as with an empty grid, gives -1, and callers test for that before
// indexing.
int TUnitedRep::currentIndex() const
{
    const int r = DBGrid1->currentRow();
    return r >= 0 && r < rows_.size() ? r : -1;
}

QList<qint64> TUnitedRep::listedKeys() const
{
    QList<qint64> out;
    out.reserve(rows_.size());
    for (const ServiceRow& r : rows_)
        out << r.sn;
    return out;
}

// Uses the filter stored at the last listing, not the boxes, which may have been changed since.
// Before the first listing it does nothing.
void TUnitedRep::listAgain()
{
    // A copy: listing clears the filter it was listed by first.
    if (listed_) {
        const reports::ServicesFilter filter = *listed_;
        list(filter);
    }
}

// ---- postings

void TUnitedRep::N18Click()
{
    // Only the current row is posted, by its sn key; without a current row the command ends
    // silently.
    if (const int r = currentIndex(); r >= 0) {
        auto o = actions::postToCashier(context(), rows_[r].sn);
        vui::showOutcome(this, o);
    }
}

void TUnitedRep::N4Click()
{
    if (const int r = currentIndex(); r >= 0) {
        auto o = actions::postToCustomer(context(), rows_[r].sn);
        vui::showOutcome(this, o);
    }
}

void TUnitedRep::N6Click()
{
    if (const int r = currentIndex(); r >= 0) {
        auto o = actions::postToVendor(context(), rows_[r].sn);
        if (vui::showOutcome(this, o))
            vui::showCompletion(o);
    }
}

// Posts all the rows listed, whatever is selected. For an import the method ends right after the
// posting, with no outcome shown and the current row left alone. The interactive path moves to the
// last row even when the outcome was not a success.
void TUnitedRep::VndorClient1Click(actions::BatchCaller caller)
{
    auto o = actions::postReport(context(), listedKeys(), caller);
    if (caller == actions::BatchCaller::Import)
        return;
    vui::OutcomeStyle style;
    // Any question the outcome carries is shown as an error-type message, whatever its text.
    style.question = [](const QString&) { return vui::MsgType::Error; };
    if (vui::showOutcome(this, o, style))
        vui::showCompletion(o);
    if (!rows_.isEmpty())
        DBGrid1->setCurrentRow(int(rows_.size()) - 1);
}

// Only makes the main window's AA5 menu item visible; nothing here hides it again. It does nothing
// without the permission or without a main window.
void TUnitedRep::N7Click()
{
    if (!actions::mayShowGeneralAccounts(context()) || !MF)
        return;
    if (QAction* menu = MF->menuItem(QStringLiteral("AA5")))
        menu->setVisible(true);
}

// ---- invoice and cash report

void TUnitedRep::btn1Click()
{
    if (rows_.isEmpty())
        return;
    // The box alone is not enough: the rows must also have been listed with their invoice numbers.
    // Ticking chk2 after a listing made without them leaves this false until the rows are listed
    // again.
    const bool shown = chk2->isChecked() && listed_ && listed_->withInvoiceNo;
    QList<ServiceRow> chosen;
    // The rows are copied, so the choice survives clearRows and any later change to the list.
    for (int i : selectedRows())
        chosen << rows_[i];
    const core::Context& ctx = context();
    // Lines another window left on the workstation's invoice go only when
    // the operator says so.
    if (shown && !chosen.isEmpty() && invoicing::scratchHasRows(ctx) &&
        vui::messageDlg(QStringLiteral("توجد خدمات لم يتم حفظها في هذه الفاتورة، هل ترغب في استبعادها؟"),
                        vui::MsgType::Warning, vui::mbYesNo) != vui::mrYes)
        return;
    auto o = actions::invoiceServices(ctx, chosen, shown);
    const bool appended = vui::showOutcome(this, o);
    // This one refusal is recognised by its message text, so the comparison holds only while the
    // core returns exactly invoiceNumbersMessage().
    if (!appended && o.message == actions::invoiceNumbersMessage()) {
        // The rows must be listed again with their invoice numbers.
        QPalette red = chk2->palette();
        red.setColor(QPalette::WindowText, Qt::red);
        chk2->setPalette(red);
        clearRows();
        return;
    }
    // With nothing selected no line is added (the current row is not taken
    // for a choice): the invoice opens on the current row's customer with
    // what the workstation's invoice already holds.
    const int current = currentIndex();
    // Three cases: two rows chosen but not added ends here; none chosen with row 4 current goes on
    // with rows_[4]; none chosen and no current row ends here, which also keeps the index below
    // from being -1.
    if (!appended && (!chosen.isEmpty() || current < 0))
        return;
    // A reference into chosen or rows_, used until the end of the method, so neither list may
    // change before then. last() needs a non-empty choice, so a successful outcome must mean that
    // at least one row was chosen.
    const ServiceRow& on = appended ? chosen.last() : rows_[current];
    auto* f = new TNewInvoice;
    // The form gets no parent, so its deletion is tied to the end of this window. With f as the
    // context object, the connection goes away by itself if the form is destroyed first.
    connect(this, &QObject::destroyed, f, [f] { f->deleteLater(); });
    NewInvoice = f;
    f->showEmbedded();
    f->E8->setCurrentText(on.salecurr);
    // After an addition the customer comes from the core's answer, otherwise from the current row.
    if (appended)
        f->servicesAdded(QString::number(o.numbers.customer), o.numbers.customerName);
    else
        f->servicesAdded(on.agencyid, on.agency);
}

void TUnitedRep::CashReport1Click() { btn2Click(); }

void TUnitedRep::btn2Click()
{
    const core::Context& ctx = context();
    if (ctx.compId != actions::kCashReportInstallation)
        return;
    reports::ServicesFilter f;
    // Reads the boxes as they stand now, not the filter of the listing, so the report can cover
    // other services than the grid shows and needs no rows listed.
    if (!gather(f))
        return;
    // The customer and vendor texts are passed as typed, without looking at their tick boxes here.
    auto o = actions::cashReport(ctx, f, CB1->text(), CB11->currentText(), cbbCasaNo->currentText());
    if (!vui::showOutcome(this, o))
        return;
    const QString user = MF && MF->SB1 ? MF->SB1->panelText(6) : QString();
    print(cashReportPrint(o.numbers, ctx.settings.PrnOfficeName, f.from, f.to, ctx.workstationNow(), user, places()));
}

// ---- deletion and repairs

void TUnitedRep::Delete1Click()
{
    const int r = currentIndex();
    if (r < 0)
        return;
    auto o = actions::deleteService(context(), rows_[r]);
    if (!vui::showOutcome(this, o))
        return;
    // Listing again replaces rows_, so r must not be used after this. The completion message
    // follows, over the refreshed list.
    listAgain();
    vui::showCompletion(o);
}

void TUnitedRep::UpdateSingleTicketForetax1Click()
{
    const int r = currentIndex();
    if (r < 0)
        return;
    auto o = actions::rebuildTaxRows(context(), rows_[r].sn);
    if (vui::showOutcome(this, o))
        vui::showCompletion(o);
}

void TUnitedRep::updateforetax1Click()
{
    // Takes the keys of all listed rows, where the single update above takes just the current one.
    auto o = actions::rebuildReportTaxRows(context(), listedKeys());
    if (vui::showOutcome(this, o))
        vui::showCompletion(o);
}

void TUnitedRep::q1Click()
{
    // Works on the period in the two date boxes at this moment, regardless of the rows listed or
    // the other filters. The grid is not listed again afterwards.
    auto o = actions::correctRefundSigns(context(), DTP1->date(), DTP2->date());
    if (vui::showOutcome(this, o))
        vui::showCompletion(o);
}
