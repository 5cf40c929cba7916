/*
 * Prints the settlement of one airline vendor over a period. FormShow fills three lists with the
 * vendors, one row each, and B1Click turns the chosen name into a row number, takes the account
 * from that row and has the figures worked out by carrierSettlement. carrierSettlementReport then
 * lays those figures out under a heading with the vendor, the period and the printing time. The
 * link between the lists is the row number alone, so they must be filled together and in the same
 * order.
 */
#include "tickets/Salesrep4x.h"

#include "platform/report/ListReport.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "tickets/TicketFormParts.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

vui::FormRef<TSalesrep4x> Salesrep4x;

namespace tickets {

// The list frame gets no columns and no rows: the whole body of the page is drawn by the summary
// function, first a table split by ticket type, then a table with one amount a row.
vrep::Report carrierSettlementReport(const CarrierSettlement& s, const QString& office, const QString& vendorName,
                                     const QDate& from, const QDate& to, const QDateTime& printedAt)
{
    const QString day = QStringLiteral("dd/MM/yyyy");
    vrep::ListFrame f;
    f.office = office;
    f.title = QStringLiteral("تقرير حركة مبيعات شركة");
    f.lines = {{vendorName, true},
               {reportui::periodLine(from, to, day), true},
               {vrep::printedAt(printedAt, QStringLiteral("التاريخ"), day, QStringLiteral("الوقت"))}};
    vrep::Report r = vrep::listReport(f);
    r.title = f.title + QLatin1Char(' ') + vendorName;
    // The settlement is captured by value, so the function can still draw after the caller's own
    // object is gone.
    r.summary = [s](vrep::Band& b) {
        auto shown = [](const money::Amount& v) { return vrep::ltr(money::shown(v, 3)); };
        const vrep::Column amount{40, vrep::AlignAmount};
        const vrep::Columns byType{{70}, amount, amount, amount};
        b.row(byType, {QString(), "9% القيمة المالية ", "7% القيمة المالية ", "القيمة الاجمالية"},
              vrep::headingStyle());
        // The first amount stands under the 9% heading and the second under the 7% one. The last
        // column is added up here and not passed in, so 100 and 50 show 150.
        auto line = [&](const QString& caption, const money::Amount& t0, const money::Amount& t1) {
            b.row(byType, {caption, shown(t0), shown(t1), shown(t0 + t1)}, vrep::ruledStyle());
        };
        // Index 0 and index 1 must stay in this order in every row, or the figures change columns.
        // The rows read downwards: fares, refunds, what remains, commission, what remains after
        // it.
        line(QStringLiteral("السعر الاساسي"), s.sales[0].fare, s.sales[1].fare);
        line(QStringLiteral("قيمة المرتجعات الاساسي"), s.refunds[0].fare, s.refunds[1].fare);
        line(QStringLiteral("الصافي بعد خصم المرتجعات"), s.netOfRefunds(0), s.netOfRefunds(1));
        line(QStringLiteral("7% العمولة"), s.commission(0), s.commission(1));
        line(QStringLiteral("الصافي بعد خصم العمولة"), s.netOfCommission(0), s.netOfCommission(1));
        b.space(8);

        const CarrierSums sales = s.salesTotal(), refunds = s.refundsTotal();
        const vrep::Columns settled{{80}, {30, Qt::AlignCenter}, amount};
        auto item = [&](const QString& caption, const char* tax, const money::Amount& v,
                        const vrep::Style& style = vrep::ruledStyle()) {
            b.row(settled, {caption, QString::fromLatin1(tax), shown(v)}, style);
        };
        item(QStringLiteral("المبلغ المستحق"), "", s.due());
        item(QStringLiteral("ضريبة الاصدار"), "LY Tax", sales.libya);
        item(QStringLiteral("ضريبة المطار"), "WV Tax", sales.wv);
        item(QStringLiteral("ضريبة المطار المرجعة"), "WV Tax", refunds.wv);
        item(QStringLiteral("الضرائب الخارجية"), "XT Tax", sales.xt);
        // Refunded Libya tax has no row of its own, so it is counted in with the refunded external
        // taxes: 30 of xt and 5 of libya print as 35. Taken out of this sum, it would show nowhere
        // on the page.
        item(QStringLiteral("الضرائب الخارجية المرجعة"), "XT Tax", refunds.xt + refunds.libya);
        item(QStringLiteral("ضريبة التأمين والوقود"), "YR +YQ", sales.yr + sales.yq);
        item(QStringLiteral("ضريبة التأمين والوقود المرجعة"), "YR +YQ", refunds.yr + refunds.yq);
        item(QStringLiteral("ضريبة اعادة الاصدار"), "", sales.cp + sales.penalty);
        item(QStringLiteral("ضريبة الترجيع "), "", refunds.penalty + refunds.cp);
        item(QStringLiteral("مقابل سداد بصكوك"), "", s.chequeCharge);
        // The final amount comes ready from the settlement and is not the sum of the rows printed
        // above. A row added or changed here does not alter it, and a change in how it is worked
        // out needs the rows looked at too.
        item(QStringLiteral("القيمة الواجب دفعها لحساب الشركة"), "", s.payable(), vrep::totalStyle());
    };
    return r;
}

} // namespace tickets

TSalesrep4x::TSalesrep4x(QWidget* parent) : reportui::ReportWindow(parent)
{
    setObjectName(QStringLiteral("Salesrep4x"));
    setWindowTitle(QStringLiteral("تقرير الافريقية والبراق"));
    resize(800, 200);

    DTP1 = makeDateBox("DTP1");
    DTP2 = makeDateBox("DTP2");
    // The loop holds the addresses of the member pointers, so that it sets EE1, EE2 and EE0
    // themselves. The boxes are editable, which is why B1Click has to check the text against the
    // list.
    for (auto [box, name] : {std::pair{&EE1, "EE1"}, {&EE2, "EE2"}, {&EE0, "EE0"}}) {
        *box = new QComboBox(this);
        (*box)->setObjectName(QLatin1String(name));
        (*box)->setEditable(true);
    }
    B1 = makeButton("B1", QStringLiteral("عرض"));
    B2 = makeButton("B2", QStringLiteral("خروج - ESC  "));
    addTopRow({{QStringLiteral("من تاريخ"), DTP1},
               {QStringLiteral("الى تاريخ"), DTP2},
               {QStringLiteral("الخطوط"), EE1},
               {QString(), EE2},
               {QString(), EE0}},
              {B1, B2});
    column()->addStretch(1);

    // This takes the pointer values, so it has to come after the loop that creates the boxes.
    tickets::keepInStep({EE1, EE2, EE0}, tickets::UnknownPick::NumberFirst);
    vui::onEnter(DTP1, [this] { DTP2->setFocus(); });
    vui::onEnter(DTP2, [this] { EE1->setFocus(); });
    vui::onEnter(EE1, [this] { B1->setFocus(); });
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B2, &QPushButton::clicked, this, [this] { Close(); });
}

void TSalesrep4x::FormShow()
{
    DTP1->setDate(reportui::today());
    DTP2->setDate(reportui::today());
    // Each vendor adds one item to all three boxes, so a row number means the same vendor in each
    // of them. B1Click depends on this when it goes from name to account.
    for (const tickets::SettlementVendor& v : tickets::settlementVendors(context()))
        for (auto [box, text] : {std::pair{EE1, v.code}, {EE2, v.name}, {EE0, v.account}}) {
            // An empty combo box makes its first item current by itself. With signals on, that
            // would report a choice while the other lists are still shorter.
            const QSignalBlocker quiet(box);
            box->addItem(text);
        }
    for (QComboBox* box : {EE1, EE2, EE0}) {
        const QSignalBlocker quiet(box);
        // Drops the first vendor that filling the lists made current, and empties the text, so
        // that the user has to choose one.
        box->setCurrentIndex(-1);
    }
    // The name and account boxes are wide enough for the longest they list.
    for (QComboBox* box : {EE2, EE0}) {
        // The size hint follows the items, so the width can be taken only once the lists are
        // filled.
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        box->setMinimumWidth(box->sizeHint().width());
    }
    DTP1->setFocus();
}

bool TSalesrep4x::FormKeyDown(QKeyEvent* event) { return tickets::closeOnEsc(this, event); }

void TSalesrep4x::B1Click()
{
    // The vendor is the one whose name stands in the list: a name typed
    // there that is no vendor's has no account to settle.
    const int index = EE2->currentText().isEmpty() ? -1 : EE2->findText(EE2->currentText());
    if (index < 0) {
        vui::messageDlg(QStringLiteral("يجب تحديد اسم شركة الخطوط بشكل صحيح"), vui::MsgType::Error, vui::mbOK);
        EE2->setFocus();
        return;
    }
    const core::Context& ctx = context();
    // The account is read from the row of the name and not from what EE0 shows: a name in row 4
    // settles the account in row 4, whatever text stands in the account box.
    const tickets::CarrierSettlement s =
        tickets::carrierSettlement(ctx, EE0->itemText(index), DTP1->date(), DTP2->date());
    print(tickets::carrierSettlementReport(s, ctx.settings.PrnOfficeName, EE2->itemText(index), DTP1->date(),
                                           DTP2->date(), ctx.workstationNow()));
}
