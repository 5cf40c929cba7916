/*
 * Supplies the parts that airline report forms share: radio groups for the ticket kind and the
 * staff signs, a few small helpers, and the layout of the summary sheet. A form calls make() first
 * to create and wire a group; afterwards kind() and filter() translate its current state into the
 * values the reports take. The summary sheet arrives with its figures already worked out, and
 * summarySheetReport only sets them into a title band and three parts through callbacks that run
 * when the report is drawn.
 */
#include "reports/AirlineFormParts.h"

#include "ledger/Analysis_Acc_Move.h"
#include "platform/report/ListReport.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "shell/MF.h"
#include "shell/ReportWindow.h"
#include "shell/StatusBar.h"
#include "shell/core/AmountText.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>

namespace airlineui {

namespace {

// The parent must already have a layout, since the button is added to it; groupBox below creates
// one for that reason.
QRadioButton* radio(QWidget* parent, QButtonGroup* group, const char* name, const QString& caption)
{
    auto* b = new QRadioButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    group->addButton(b);
    parent->layout()->addWidget(b);
    return b;
}

QGroupBox* groupBox(QWidget* form, const char* name)
{
    auto* g = new QGroupBox(form);
    g->setObjectName(QLatin1String(name));
    auto* row = new QHBoxLayout(g);
    row->setContentsMargins(4, 2, 4, 2);
    return g;
}

} // namespace

// ---------------------------------------------------------------- kind

void KindButtons::make(QWidget* form)
{
    group = groupBox(form, "KindGroup");
    // All four buttons share one exclusive group, so choosing a sub-kind unchecks CB2 and takes
    // the place of the plain paper choice.
    auto* buttons = new QButtonGroup(group);
    CB1 = radio(group, buttons, "CB1", QStringLiteral("الكترونية"));
    CB2 = radio(group, buttons, "CB2", QStringLiteral("ورقية"));
    CB3 = radio(group, buttons, "CB3", QStringLiteral("خارجية"));
    CB4 = radio(group, buttons, "CB4", QStringLiteral("داخلية"));
    CB3->hide();
    CB4->hide();
    // The form is the context of these connections but the lambdas hold this, so the KindButtons
    // object must live as long as the form does.
    vui::connect(CB1, &QRadioButton::clicked, form, [this] { showPaperKinds(false); });
    vui::connect(CB2, &QRadioButton::clicked, form, [this] { showPaperKinds(CB2->isChecked()); });
    // Leaving CB2 while it is checked shows the sub-kinds even if it was checked without a click,
    // as setChecked would do.
    vui::onExit(CB2, [this] {
        if (CB2->isChecked())
            showPaperKinds(true);
    });
}

// With either argument both sub-kinds end up unchecked; CB1 and CB2 are not touched.
void KindButtons::showPaperKinds(bool shown)
{
    CB3->setVisible(shown);
    CB4->setVisible(shown);
    // The group keeps one choice: clearing a sub-kind needs the group's
    // exclusivity lifted for a moment.
    if (CB3->isChecked() || CB4->isChecked()) {
        auto* g = CB3->group();
        g->setExclusive(false);
        CB3->setChecked(false);
        CB4->setChecked(false);
        // Without this the group would stay non-exclusive and later clicks could leave two kinds
        // checked at once.
        g->setExclusive(true);
    }
}

// The group allows one checked button at most, so the order of the tests does not affect the
// result. Any is returned when nothing is checked, which is also the state make() leaves.
reports::TicketKind KindButtons::kind() const
{
    using K = reports::TicketKind;
    if (CB1->isChecked())
        return K::Electronic;
    if (CB2->isChecked())
        return K::Paper;
    if (CB3->isChecked())
        return K::PaperExternal;
    if (CB4->isChecked())
        return K::PaperInternal;
    return K::Any;
}

// ---------------------------------------------------------------- staff signs

void StaffButtons::make(QWidget* form, const char* listName)
{
    group = groupBox(form, "StaffGroup");
    auto* buttons = new QButtonGroup(group);
    RB1 = radio(group, buttons, "RB1", QStringLiteral("مبيعات كل التوقيعات"));
    RB2 = radio(group, buttons, "RB2", QStringLiteral("مبيعات توقيعات محددة"));
    RB3 = radio(group, buttons, "RB3", QStringLiteral("مبيعات بدون توقيعات محددة"));
    // Checked before the list exists and before the signals are connected, so this default loads
    // nothing and the list starts empty.
    RB1->setChecked(true);
    list = new ledgerui::CheckListEdit({}, group);
    list->setObjectName(QLatin1String(listName));
    list->setMinimumWidth(160);
    group->layout()->addWidget(list);
    // The clerk's own step onto a choice lists the signs afresh; the focus
    // coming back from a message, another window or the list's popup keeps
    // his ticks.
    vui::onClerkEntry(RB2, [this] { reload(); });
    vui::onClerkEntry(RB3, [this] { reload(); });
    vui::onExit(RB1, [this] { reload(); });
    // Chosen without the focus (a click the window did not see, a key of the
    // group): the list is filled all the same.
    for (QRadioButton* b : {RB2, RB3})
        vui::connect(b, &QRadioButton::toggled, form, [this](bool on) {
            // The signal also comes with false when a button is unchecked, which is ignored. A
            // list that already has signs is left alone so that its ticks are not lost.
            if (on && list->count() == 0)
                reload();
        });
}

// Row i of the list shows signs_[i] in its quoted form. tick() and filter() go from one to the
// other by index, so the two must be replaced together and kept in the same order.
void StaffButtons::reload()
{
    signs_ = reports::staffSigns(reportui::context());
    QStringList items;
    for (const QString& s : signs_)
        items << reports::quotedSign(s);
    list->setItems(items);
}

// Looks for the sign as stored, not as quoted in the list. It returns false for an unknown sign,
// and for any sign before the first reload(). Ticking does not change which of the three choices
// is selected.
bool StaffButtons::tick(const QString& sign)
{
    const int i = static_cast<int>(signs_.indexOf(sign));
    if (i < 0)
        return false;
    list->setChecked(i, true);
    return true;
}

// With signs AA, BB and CC, rows 0 and 2 ticked and RB3 checked, the result is AllButTicked with
// AA and CC. Ticked signs are returned under AllSigns as well, so a caller has to look at the
// choice before using them.
reports::StaffFilter StaffButtons::filter() const
{
    reports::StaffFilter f;
    f.choice = RB2->isChecked()   ? reports::StaffChoice::OnlyTicked
               : RB3->isChecked() ? reports::StaffChoice::AllButTicked
                                  : reports::StaffChoice::AllSigns;
    for (int i : list->checkedIndexes())
        f.signs << signs_.value(i);
    return f;
}

// ---------------------------------------------------------------- small parts

QLineEdit* airlineNumberBox(QWidget* form, const char* name)
{
    auto* box = new QLineEdit(form);
    box->setObjectName(QLatin1String(name));
    // Three digits at most limit the number to 0 to 999. The box can still be left empty, which
    // the form has to handle.
    box->setMaxLength(3);
    box->setFixedWidth(60);
    vui::allowDigitsOnly(box);
    return box;
}

// A text that is not in the list is reported and cleared, and the second test then asks for a
// currency as well, so that case shows two messages. The search is exact and minds case: "usd"
// does not match "USD". Nothing is returned, so the caller must read the box again to learn
// whether a currency is set.
void checkCurrencyBox(QComboBox* box)
{
    if (!box->currentText().isEmpty() && box->findText(box->currentText()) < 0) {
        vui::messageDlg(QStringLiteral("هذه العملة غير موجودة"), vui::MsgType::Error, vui::mbOK);
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    }
    if (box->currentText().isEmpty())
        vui::messageDlg(QStringLiteral("يجب تحديد العملة"), vui::MsgType::Error, vui::mbOK);
}

QString periodText(const QDate& from, const QDate& to)
{
    return reportui::periodLine(from, to, QStringLiteral("dd/MM/yyyy"));
}

// Gives an empty text while the main window or its status bar does not exist.
QString userName() { return MF && MF->SB1 ? MF->SB1->panelText(6) : QString(); }

// When shown is false the cell is left blank, which a reader can tell apart from an amount of
// zero.
QString plain(const money::Amount& v, int places, bool shown)
{
    return shown ? money::shown(v, places, money::Shown::Plain) : QString();
}

void addPageFooter(vrep::Report& report, const QString& footer)
{
    // The footer text is copied into the callback, which runs later, when the pages are drawn.
    report.pageFooter = [footer](vrep::Band& b, const vrep::PageInfo&) {
        b.paragraph(footer, {.align = Qt::AlignHCenter});
        // The height is taken after the paragraph has been added, so the page number is placed
        // below the footer text; swapping the two lines would change that.
        b.pageNumber(QRectF(0, b.height(), 0, 0), QStringLiteral("Page %1 of %2"), {.align = Qt::AlignHCenter});
    };
}

// ---------------------------------------------------------------- summary sheet

vrep::Report summarySheetReport(const reports::SummarySheet& sh, const SheetHeading& h, bool variant)
{
    vrep::Report r;
    r.title = QStringLiteral("تقرير ملخص مبيعات ") + h.airline;
    r.setLandscape();
    r.fontSize = 8;
    r.margins = {10, 7, 10, 7};
    // The heading is captured by value, as the sheet is further down: both callbacks outlive this
    // call, and a reference to the caller's object could dangle by the time they run.
    r.titleBand = [h](vrep::Band& b) {
        const vrep::Style centred{.align = Qt::AlignHCenter};
        b.paragraph(h.office, {.size = 13, .bold = true, .align = Qt::AlignHCenter});
        b.paragraph(QStringLiteral("تقرير ملخص مبيعات ") + h.airline,
                    {.size = 11, .bold = true, .align = Qt::AlignHCenter});
        b.paragraph(vrep::ltr(h.printedAt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))), centred);
        b.paragraph(h.period, {.bold = true, .align = Qt::AlignHCenter});
        // Three equal widths fitted to the band give the user, the kind and the currency a third
        // of the line each.
        const vrep::Columns line = vrep::Columns{{90, Qt::AlignCenter}, {90, Qt::AlignCenter}, {90, Qt::AlignCenter}}
                                       .fitted(b.width());
        b.row(line, {h.user, h.kind, QStringLiteral("العملة  ") + h.currency});
        b.space(2);
    };
    // Three parts, each kept whole: the amounts, the analysis of taxes, the
    // counts with the signatures.
    r.rowCount = 3;
    // Called with part 0, 1 and 2, following rowCount; anything above 1 falls into the last
    // branch, so a fourth part needs both a higher rowCount and a branch of its own.
    r.detail = [sh, variant](vrep::Band& b, int part) {
        const vrep::Column amount{40, vrep::AlignAmount};
        auto shown = [](const money::Amount& v) { return vrep::ltr(money::shown(v, 3)); };
        if (part == 0) {
            // The two caption columns take 55 + 55 = 110, the width of the single caption column
            // in the tax table, so the three amount columns of both tables line up and each table
            // is 230 wide.
            const vrep::Columns grid{{55}, {55, Qt::AlignAbsolute | Qt::AlignLeft}, amount, amount, amount};
            auto line = [&](const char* arabic, const char* english, const reports::SheetCells& c) {
                b.row(grid, {arabic, english, shown(c.issued), shown(c.refund), shown(c.balance)},
                      vrep::ruledStyle());
            };
            b.row(grid, {"البيــــــــــان", "Description", "Issued", "Refund", "Balance"}, vrep::headingStyle());
            line("مجموع الاساسي", "Total of Fares", sh.fares);
            line("مجموع الضرائب", "Total of Tax", sh.tax);
            line("الاجمالي", "Doc Amount", sh.docAmount);
            line("قيمة العمولة", "Comm. Amount", sh.commission);
            line("تذاكر مستبدلة", "Exchanged Tickets", sh.exchanged);
            // The cheque line and the page footer at the end are the two things the variant adds;
            // the other lines are the same in both.
            if (variant)
                line("مقابل سداد بصكوك", "Cheque Payment", sh.cheque);
            line("المبلغ المستحق", "Remit Amount", sh.remit);
        } else if (part == 1) {
            const vrep::Columns taxes{{110, Qt::AlignAbsolute | Qt::AlignLeft}, amount, amount, amount};
            auto tax = [&](const char* caption, const reports::SheetCells& c) {
                b.row(taxes, {caption, shown(c.issued), shown(c.refund), shown(c.balance)}, vrep::ruledStyle());
            };
            b.space(3);
            b.row(taxes, {"Analysis of Taxes", "Issued", "Refund", "Balance"}, vrep::headingStyle());
            tax("WV Tax", sh.wv);
            tax("YR Tax", sh.yr);
            tax("YQ Tax", sh.yq);
            tax("LY Tax", sh.ly);
            tax("XT Tax", sh.xt);
            // The total is taken ready from the sheet and not added up from the lines above it.
            tax("Total Of Taxes", sh.totalTaxes);
            tax("CP", sh.cp);
        } else {
            // Four columns of 57 make 228, the same as the two signature columns of 114 below, so
            // each signature is centred under two counts.
            const vrep::Column count{57, Qt::AlignCenter};
            const vrep::Columns counts{count, count, count, count};
            b.space(3);
            b.row(counts,
                  {"Count of Issued Tickets", "Count of Void Tickets", "Count of Exchange Tickets",
                   "Count of Refund Tickets"},
                  vrep::headingStyle());
            b.row(counts,
                  {QString::number(sh.issuedCount), QString::number(sh.voidCount),
                   QString::number(sh.exchangeCount), QString::number(sh.refundCount)},
                  vrep::ruledStyle());
            b.space(4);
            const vrep::Columns signatures{{114, Qt::AlignCenter}, {114, Qt::AlignCenter}};
            b.row(signatures, {"اعداد ", "اعتماد"});
            b.row(signatures, {"....................", "...................."});
        }
    };
    if (variant)
        r.pageFooter = [](vrep::Band& b, const vrep::PageInfo&) {
            b.paragraph(QStringLiteral("Vantoro Special Report: 8U Report"), {.align = Qt::AlignHCenter});
        };
    return r;
}

} // namespace airlineui
