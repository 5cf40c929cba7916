/*
 * Finds a saved service by the TR number typed in a small window and shows its request as a
 * one-page preview. The print button drives the work: B3Click turns the text into a number, looks
 * the service up, gathers the company names, logo and footer, and hands them to trReprintReport,
 * whose report is then rendered and previewed. The report function touches no widget and reads no
 * settings itself; they reach it through its arguments.
 */
#include "tickets/TR_reprint.h"

#include "platform/report/DocumentReport.h"
#include "platform/report/Output.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "shell/MF.h"
#include "tickets/TicketFormParts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

vui::FormRef<TTR_reprint> TR_reprint;

namespace tickets {

// The heading and row functions stored in the frame capture the service and the number by value.
// They may be called after this function has returned, when references to its parameters could no
// longer be used.
vrep::Report trReprintReport(const TrService& s, const QString& typedNo, const TrPageFrame& page)
{
    vrep::DocumentFrame f;
    f.title = QStringLiteral("TR ") + typedNo;
    f.letterhead.arabic.append({page.officeName, {}, 14, true});
    f.letterhead.english.append({page.englishName, {}, 12, true});
    f.letterhead.logo = page.logo;
    f.letterhead.logoMode = Qt::IgnoreAspectRatio;
    f.letterhead.logoHeight = 20;   // the 131 by 74 pixels of the logo's frame
    f.footer = page.footer;
    f.heading = [s, typedNo](vrep::Band& b) {
        const double w = b.width();
        vrep::Style caption{.bold = true};
        vrep::Style title{.size = 14, .bold = true, .align = Qt::AlignHCenter};
        double y = b.height() + 2;
        b.text(QRectF(w / 2 - 40, y, 80, 8), QStringLiteral("رقم طلب الاصدار") + QLatin1Char(' ') + vrep::ltr(typedNo),
               title);
        b.text(QRectF(w - 60, y, 20, 7), QStringLiteral("التاريخ"), caption);
        b.text(QRectF(w - 40, y, 40, 7), vrep::ltr(s.xdate));
        y += 12;
        // Two boxes to a row: the heading in both languages above the value.
        vrep::Style box{.wrap = true, .borders = vrep::BoxBorder};
        vrep::Style head = box;
        head.bold = true;
        head.fill = QColor(230, 230, 230);
        // The two boxes and the gap add up to the band's width: at a width of 190 they are 93, 4
        // and 93. A wider gap must be taken off both halves.
        const vrep::Columns cols{{w / 2 - 2}, {4}, {w / 2 - 2}};
        // Writes a row of headings and a row of values over the same columns, so that the two line
        // up. The middle cell gets a plain style, or the gap would be drawn as a third box.
        auto pair = [&](const QString& c1, const QString& v1, const QString& c2, const QString& v2) {
            b.row(cols, {vrep::Cell(c1, 1, head), vrep::Cell(QString(), 1, vrep::Style{}), vrep::Cell(c2, 1, head)});
            b.row(cols, {vrep::Cell(v1, 1, box), vrep::Cell(QString(), 1, vrep::Style{}), vrep::Cell(v2, 1, box)});
            b.space(3);
        };
        pair(QStringLiteral("الجهة المستفيدة / Beneficiary"), s.beneficiaryLine(),
             QStringLiteral("نوع الخدمة / Service type"), s.serviceName);
        pair(QStringLiteral("الشركة المزودة / Vendor "), s.vendorLine(), QStringLiteral("البيان / Description"),
             s.description);
        pair(QStringLiteral("ملاحظات / Remarks"), s.remarks, QStringLiteral("رمز الموظف / User Sign"), s.userSign);
        b.space(2);
    };
    f.columns = vrep::Columns{{70}, {30}, {45}, {40, vrep::AlignAmount}};
    f.headings = {"Name", "carrier", "Doc No", "Amount"};
    f.rowCount = 1;
    // The index is ignored because rowCount is 1. The cells must keep the order of the columns and
    // headings above.
    f.row = [s](int) { return QList<vrep::Cell>{s.paxname, s.carrier, s.docno, vrep::ltr(s.clientdue)}; };
    vrep::Report r = vrep::documentReport(f);
    r.pageSize = QPageSize(QPageSize::Letter);
    return r;
}

} // namespace tickets

TTR_reprint::TTR_reprint(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("TR_reprint"));
    setWindowTitle(QStringLiteral("اعادة طباعة TR"));

    L1 = new QLineEdit(this);
    L1->setObjectName(QStringLiteral("L1"));
    RB2 = new QRadioButton(QStringLiteral("تسجيل خدمة"), this);
    RB2->setObjectName(QStringLiteral("RB2"));
    // B3Click returns at once unless this button is checked, so it has to start checked.
    RB2->setChecked(true);
    // The office tickets are not a source this program keeps: the choice
    // stays out of sight, as it always was.
    RB1 = new QRadioButton(QStringLiteral("تذاكر المكتب"), this);
    RB1->setObjectName(QStringLiteral("RB1"));
    RB1->hide();
    B3 = new QPushButton(QStringLiteral("طباعة"), this);
    B3->setObjectName(QStringLiteral("B3"));
    B4 = new QPushButton(QStringLiteral("خروج"), this);
    B4->setObjectName(QStringLiteral("B4"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("رقم TR"), this), 0, 0);
    grid->addWidget(L1, 0, 1);
    grid->addWidget(RB2, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(B3);
    buttons->addWidget(B4);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    vui::allowDigitsOnly(L1);
    vui::onEnter(L1, [this] { B3->setFocus(); });
    for (QRadioButton* rb : {RB1, RB2})
        vui::connect(rb, &QRadioButton::clicked, this, [this] { L1->setFocus(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { B3Click(); });
    vui::connect(B4, &QPushButton::clicked, this, [this] { Close(); });
    PopupMenu1 = tickets::closeMenu(this, Esc1);
}

void TTR_reprint::FormShow() { L1->setFocus(); }

bool TTR_reprint::FormKeyDown(QKeyEvent* event) { return tickets::closeOnEsc(this, event); }

// The lookup uses the number while the page shows the text as typed: "12" and "000012" find the
// same service but print as "TR 12" and "TR 000012". An empty box is ignored without a message.
// Digits too many for 64 bits make toLongLong return 0, so the lookup is then for number 0.
void TTR_reprint::B3Click()
{
    const QString typed = L1->text().trimmed();
    if (typed.isEmpty() || !RB2->isChecked())
        return;
    const core::Context& ctx = MF->context();
    const std::optional<tickets::TrService> s = tickets::trService(ctx, typed.toLongLong());
    if (!s) {
        vui::messageDlg(QStringLiteral("لا يوجد طلب اصدار بهذا الرقم في تسجيل الخدمة"), vui::MsgType::Error, vui::mbOK);
        L1->setFocus();
        return;
    }
    const core::CompanySettings& settings = ctx.settings;
    const tickets::TrPageFrame page{settings.PrnOfficeName, settings.GencompEName,
                                    vrep::logoFile({QStringLiteral("C:\\logo.bmp")}), settings.PrnOfficeFooter};
    vrep::preview(vrep::render(tickets::trReprintReport(*s, typed, page)), this);
}
