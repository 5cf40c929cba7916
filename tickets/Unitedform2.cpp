/*
 * Builds and runs an entry form that prices, saves and prints one ticket or other service. The
 * constructor makes the boxes and connects their exit and Enter rules. FormShow then fills the
 * lists once, with parallel combo boxes sharing one index per row. Leaving a box checks its text,
 * may fetch commissions or exchange rates, and in many cases ends in calOp, which reads the price
 * boxes, computes and writes the results back. A separate route panel collects cities and taxes
 * and hands them to the main boxes when confirmed. B1Click gathers everything into one record and
 * saves it, then either empties the form or prepares it for the next passenger.
 */
#include "tickets/Unitedform2.h"

#include "platform/report/Output.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Scrolling.h"
#include "platform/ui/ShowOutcome.h"
#include "platform/win/Desktop.h"
#include "services/RegistrationValues.h"
#include "services/core/RegistrationLists.h"
#include "services/ServiceFormParts.h"
#include "services/core/RegistrationLists.h"
#include "services/core/TicketReaders.h"
#include "shell/Lookups.h"
#include "shell/MF.h"
#include "tickets/core/IssueLists.h"
#include "tickets/core/IssuePricing.h"
#include "tickets/core/IssueSave.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

vui::FormRef<TUnitedform2> Unitedform2;

using money::Amount;
using money::Rate;
using vui::BoxKind;
using vui::KeyFilter;
using namespace services::formparts;

namespace {

const QString kNotInList = QStringLiteral("هذا الاختيار غير موجود");
const QString kNoNumber = QStringLiteral("هذا الرقم غير موجود");
// A rate of one as text, shown in Prate and Srate until a currency box is left and real rates are
// fetched.
const QString kOneRate = QStringLiteral("1.000000");
// Starting caption of the four mode buttons in the price table.
const QString kFixed = QStringLiteral("=");

QString localCurrency()
{
    // Read from the context at each call rather than kept, so the rate handlers work with the
    // context's current value.
    return mainContext().localCurrency;
}

} // namespace

QString TUnitedform2::helpVideoUrl()
{
    return QStringLiteral("https://www.youtube.com/results?search_query=vantoro+ticket+issue+route");
}

TUnitedform2::TUnitedform2(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("Unitedform2"));
    setWindowTitle(QStringLiteral("تسجيل خدمة 2 "));
    // The boxes must exist before wireHandlers runs, because it connects through the member
    // pointers that buildForm fills.
    buildForm();
    wireHandlers();
}

TUnitedform2::~TUnitedform2() = default;

QString TUnitedform2::zero() const
{
    // This text does two jobs: it is what a zeroed box shows, and its format tells the pricing
    // code how many decimal places to use through money::placesOf.
    return services::zeroText();
}

void TUnitedform2::buildForm()
{
    // The boxes and prices scroll where the screen is short; the buttons
    // stay in sight below them.
    auto* outer = new QVBoxLayout(this);
    // The body holds the box grid first and a stretch last. The stretch takes up spare height so
    // that the rows stay together at the top.
    auto* body = new QVBoxLayout;
    auto* grid = new QGridLayout;
    body->addLayout(grid);
    body->addStretch(1);

    // Visible boxes with their Enter moves; a box without `next` has an
    // Enter rule of its own (wireHandlers).
    boxes_ = vui::buildBoxes(this, grid, {
        // ---- parties
        {"CB1",          QStringLiteral("رقم المزود"),    BoxKind::Combo,  0, 0, 1, 0, "EE1", KeyFilter::None, 20},
        {"CB2",          {},                              BoxKind::Combo,  0, 1, 1, 0, "EE1"},
        {"CB3",          {},                              BoxKind::Combo,  0, 2, 1, 0, nullptr, KeyFilter::Digits, 20},
        {"E1",           QStringLiteral("طلب الاصدار"),   BoxKind::Edit,   0, 3, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"SpeedButton1", QStringLiteral("+"),             BoxKind::Button, 0, 4},
        {"EE1",          QStringLiteral("رقم العميل"),    BoxKind::Combo,  1, 0, 1, 0, "cbb1", KeyFilter::Digits, 20},
        {"EE2",          {},                              BoxKind::Combo,  1, 1, 1, 0, "cbb1"},
        {"EE3",          {},                              BoxKind::Combo,  1, 2, 1, 0, "cbb1", KeyFilter::Digits, 20},
        {"cbb1",         QStringLiteral("طريقة السداد"),  BoxKind::Combo,  1, 3, 1, 0, "DTP1"},
        {"DTP1",         {},                              BoxKind::Date,   2, 0},
        {"E2",           QStringLiteral("نوع الخدمة"),    BoxKind::Combo,  2, 1},
        {"Edit3",        {},                              BoxKind::Edit,   2, 2, 1, 0, nullptr, KeyFilter::Digits, 3},
        {"BB1",          QStringLiteral("لصق"),           BoxKind::Button, 2, 3},
        // ---- the service
        {"E3",           QStringLiteral("رقم المستند"),   BoxKind::Edit,   3, 0, 1, 0, nullptr, KeyFilter::None, 20},
        {"E4",           QStringLiteral("الحالة"),        BoxKind::Combo,  3, 1, 1, 0, nullptr, KeyFilter::None, 2},
        {"E5",           QStringLiteral("الفئة العمرية"), BoxKind::Combo,  3, 2, 1, 0, "E6", KeyFilter::None, 3},
        {"E6",           QStringLiteral("الاسم"),         BoxKind::Edit,   4, 0, 2, 0, "DTP2", KeyFilter::None, 75},
        {"DTP2",         QStringLiteral("من"),            BoxKind::Date,   4, 2, 1, 0, "DTP3"},
        {"DTP3",         QStringLiteral("الى"),           BoxKind::Date,   4, 3, 1, 0, "E9"},
        {"E9",           QStringLiteral("البيــــان"),     BoxKind::Edit,   5, 0, 2, 0, "edt1", KeyFilter::None, 200},
        {"edt1",         QStringLiteral("التذكرة المستبدلة"), BoxKind::Edit, 5, 2, 1, 0, "E10", KeyFilter::Digits, 20},
        {"E10",          QStringLiteral("رقم الحجز"),     BoxKind::Edit,   5, 3, 1, 0, "E7", KeyFilter::None, 20},
        {"E7",           QStringLiteral("ملاحظات"),       BoxKind::Edit,   6, 0, 2, 0, nullptr, KeyFilter::None, 200},
        {"Edit5",        QStringLiteral("رمز الموظف"),    BoxKind::Combo,  6, 2, 1, 0, nullptr, KeyFilter::None, 50},
    });

    // ---- prices: the pricing panel, with this form's currency lists and
    // transaction total in its rows
    static const QStringList kZeroed = {"CE1", "CE14", "CE2", "CE22", "CE13", "CE33", "AMZ", "CE3", "CE4",
                                        "CE5", "CE6", "Edit1", "Edit2", "CE15", "CE16", "CE17"};
    // The mode buttons are named after the amount box beside them, so CE2Btn belongs to CE2 and
    // CE13Btn to CE13. CE6 and CE17 name CE10 as their next box, which this table does not define.
    // A box renamed here must also be renamed in the lookups below and in zeroAmounts, since they
    // find it by its text name.
    prices_ = new services::PricingPanel(this, {{
        {"E8",       QStringLiteral("عملة الشراء"),            BoxKind::Combo,  0, 0, 1, 0, "CE1", KeyFilter::None, 10},
        {"CE1",      QStringLiteral("اساسي مزود"),             BoxKind::Edit,   0, 1, 1, 0, "AdvEdit1", KeyFilter::Decimal},
        {"AdvEdit1", QStringLiteral("اجمالي المعاملة"),        BoxKind::Edit,   0, 2, 1, 0, "CE14", KeyFilter::Decimal},
        {"CE14",     QStringLiteral("ضرائب مزود"),             BoxKind::Edit,   0, 3, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"CE2",      {},                                      BoxKind::Edit,   1, 0, 1, 0, "CE13", KeyFilter::Decimal},
        {"CE2Btn",   kFixed,                                  BoxKind::Button, 1, 1},
        {"CE22",     {},                                      BoxKind::Edit,   1, 2, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"CE13",     {},                                      BoxKind::Edit,   2, 0, 1, 0, "AMZ", KeyFilter::Decimal},
        {"CE13Btn",  kFixed,                                  BoxKind::Button, 2, 1},
        {"CE33",     {},                                      BoxKind::Edit,   2, 2, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"AMZ",      QStringLiteral("م. ثابت للمزود"),         BoxKind::Edit,   2, 3, 1, 0, "CE4", KeyFilter::Decimal},
        {"CE4",      {},                                      BoxKind::Edit,   3, 0, 1, 0, "CE5", KeyFilter::Decimal},
        {"CE4Btn",   kFixed,                                  BoxKind::Button, 3, 1},
        {"Edit1",    {},                                      BoxKind::Edit,   3, 2, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"CE3",      QStringLiteral("المستحق للمزود"),         BoxKind::Edit,   3, 3, 1, 0, "CE4", KeyFilter::None, 0, true},
        {"CE5",      {},                                      BoxKind::Edit,   4, 0, 1, 0, "XE8", KeyFilter::Decimal},
        {"CE5Btn",   kFixed,                                  BoxKind::Button, 4, 1},
        {"Edit2",    {},                                      BoxKind::Edit,   4, 2, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"CE6",      QStringLiteral("المستحق على العميل"),     BoxKind::Edit,   4, 3, 1, 0, "CE10", KeyFilter::None, 0, true},
        {"XE8",      QStringLiteral("عملة البيع"),             BoxKind::Combo,  5, 0, 1, 0, nullptr, KeyFilter::None, 10},
        {"Edit4",    QStringLiteral("سعر التحويل "),           BoxKind::Edit,   5, 1, 1, 0, nullptr, KeyFilter::Decimal},
        {"CE15",     QStringLiteral("م. اضافي على العميل"),    BoxKind::Edit,   5, 2, 1, 0, nullptr, KeyFilter::Decimal},
        {"CE16",     QStringLiteral("تخفيض للعميل بعملة البيع"), BoxKind::Edit, 5, 3, 1, 0, nullptr, KeyFilter::Decimal},
        {"CE17",     QStringLiteral("صافي المستحق"),           BoxKind::Edit,   6, 0, 1, 0, "CE10", KeyFilter::None, 0, true},
    }, services::PricingPanel::ModeBoxes::Buttons, kZeroed, this});
    // Position 1 puts the prices between the box grid at 0 and the stretch, which moves to 2.
    body->insertWidget(1, prices_);
    outer->addWidget(vui::scrollingBoxes(this, body), 1);

    auto* buttons = new QGridLayout;
    outer->addLayout(buttons);
    // These boxes go in a layout outside the scrolled body. The hidden lists hold the value that
    // belongs to the visible text at the same index; cbb2, for example, holds the payment type
    // code for the text in cbb1.
    bottom_ = vui::buildBoxes(this, buttons, {
        {"B1",    QStringLiteral("حفظ - F11"), BoxKind::Button, 0, 0},
        {"B2",    QStringLiteral("تراجع"),     BoxKind::Button, 0, 1},
        {"B3",    QStringLiteral("خروج"),      BoxKind::Button, 0, 2},
        // ---- hidden: the twins of the lists and the pasted text
        {"EE4",   {}, BoxKind::List, vui::kHidden},
        {"cbb2",  {}, BoxKind::List, vui::kHidden},
        {"E22",   {}, BoxKind::List, vui::kHidden},
        {"EE8",   {}, BoxKind::List, vui::kHidden},
        {"XE88",  {}, BoxKind::List, vui::kHidden},
        {"Memo1", {}, BoxKind::Memo, vui::kHidden},
    });

    // The lookups go by the names in the tables above, so a name and its type must agree in both
    // places.
    auto combo = [this](const char* name) { return boxes_.get<QComboBox>(QLatin1String(name)); };
    auto line = [this](const char* name) { return boxes_.get<QLineEdit>(QLatin1String(name)); };
    auto date = [this](const char* name) { return boxes_.get<vui::DateEdit>(QLatin1String(name)); };
    CB1 = combo("CB1"); CB2 = combo("CB2"); CB3 = combo("CB3");
    E1 = line("E1"); SpeedButton1 = boxes_.get<QPushButton>(QStringLiteral("SpeedButton1"));
    EE1 = combo("EE1"); EE2 = combo("EE2"); EE3 = combo("EE3");
    cbb1 = combo("cbb1"); DTP1 = date("DTP1"); E2 = combo("E2");
    Edit3 = line("Edit3"); BB1 = boxes_.get<QPushButton>(QStringLiteral("BB1"));
    E3 = line("E3"); E4 = combo("E4"); E5 = combo("E5"); E6 = line("E6");
    DTP2 = date("DTP2"); DTP3 = date("DTP3");
    DTP1->setDocumentDate(true);
    E9 = line("E9"); edt1 = line("edt1"); E10 = line("E10"); E7 = line("E7"); Edit5 = combo("Edit5");
    const vui::Boxes& priceBoxes = prices_->boxes();
    E8 = priceBoxes.get<QComboBox>(QStringLiteral("E8"));
    XE8 = priceBoxes.get<QComboBox>(QStringLiteral("XE8"));
    AdvEdit1 = priceBoxes.get<QLineEdit>(QStringLiteral("AdvEdit1"));
    // Copies the panel's box pointers into the form's own PricingBoxes part. Price boxes that are
    // not looked up by name here, such as CE1 and CE13, become usable through it, so it must come
    // before the tooltips below.
    static_cast<services::PricingBoxes&>(*this) = *prices_;
    EE4 = bottom_.get<QComboBox>(QStringLiteral("EE4"));
    cbb2 = bottom_.get<QComboBox>(QStringLiteral("cbb2"));
    E22 = bottom_.get<QComboBox>(QStringLiteral("E22"));
    EE8 = bottom_.get<QComboBox>(QStringLiteral("EE8"));
    XE88 = bottom_.get<QComboBox>(QStringLiteral("XE88"));
    Memo1 = bottom_.get<QPlainTextEdit>(QStringLiteral("Memo1"));
    B1 = bottom_.get<QPushButton>(QStringLiteral("B1"));
    B2 = bottom_.get<QPushButton>(QStringLiteral("B2"));
    B3 = bottom_.get<QPushButton>(QStringLiteral("B3"));

    Edit3->setToolTip(QStringLiteral("airlines code like 148, 546"));
    BB1->setToolTip(QStringLiteral("لصق محتويات تذكرة من الاماديوس"));
    CE1->setToolTip(QStringLiteral("Fare"));
    CE2->setToolTip(QStringLiteral("Vendor A. amount"));
    CE13->setToolTip(QStringLiteral("Commession"));
    CE4->setToolTip(QStringLiteral("FC Company Commession"));
    CE5->setToolTip(QStringLiteral("FC Client Commession"));
    // The request number is written by code alone, so the box is kept out of the focus order.
    E1->setFocusPolicy(Qt::NoFocus);
    E4->addItems({"NW", "VO", "EX", "RF"});
    // Adding items to an empty combo box makes Qt select the first one. The index goes back to -1
    // so that no status is chosen until the operator picks one.
    E4->setCurrentIndex(-1);
    E5->addItems(registration::ageGroups());
    // Cleared for the same reason as the status: the first age group must not count as a choice.
    E5->setCurrentIndex(-1);

    // ---- the route panel, kept out of sight until shown
    PC = new QFrame(this);
    // The frame is a child of the form but is in no layout, so its place is set by hand in ShowPC
    // and hidePanel.
    PC->setObjectName(QStringLiteral("PC"));
    PC->setFrameShape(QFrame::Panel);
    PC->setAutoFillBackground(true);
    auto* panelGrid = new QGridLayout(PC);
    // The route boxes, the ticket details and the tax boxes go into one list so that they share a
    // grid and an Enter chain. The last detail box, xcb4, leads on to xe1, the first tax.
    QList<vui::BoxSpec> panel = routeBoxes(BoxKind::Combo, 56);
    panel.append({
        {"xcb1", QStringLiteral("تذكرة"),   BoxKind::List, 2, 0, 1, 90, "xcb2"},
        {"xcb2", QStringLiteral("الرحلة"),  BoxKind::Edit, 2, 1, 1, 80, "xcb3", KeyFilter::None, 10},
        {"xcb3", QStringLiteral("الاصدار"), BoxKind::List, 2, 2, 1, 100, "xcb4"},
        {"xcb4", QStringLiteral("الدرجة"),  BoxKind::List, 2, 3, 1, 50, "xe1"},
    });
    panel.append(taxBoxes(3));
    panelBoxes_ = vui::buildBoxes(PC, panelGrid, panel);
    // The twelve route boxes are kept in travel order. cityExit and routeText both rely on the
    // index being the position along the route.
    for (int i = 0; i < 12; ++i)
        xR[i] = panelBoxes_.get<QComboBox>(routeName(i));
    xcb1 = panelBoxes_.get<QComboBox>(QStringLiteral("xcb1"));
    xcb2 = panelBoxes_.get<QLineEdit>(QStringLiteral("xcb2"));
    xcb3 = panelBoxes_.get<QComboBox>(QStringLiteral("xcb3"));
    xcb4 = panelBoxes_.get<QComboBox>(QStringLiteral("xcb4"));
    xcb2->setToolTip(QStringLiteral("PNR"));
    xcb1->addItems(registration::ticketMedia());
    xcb3->addItems(registration::issueTypes());
    xcb4->addItems(registration::bookingClasses());
    xcb4->setCurrentText(QStringLiteral("A"));
    auto panelLine = [this](const char* name) { return panelBoxes_.get<QLineEdit>(QLatin1String(name)); };
    xe1 = panelLine("xe1"); xe2 = panelLine("xe2"); xe3 = panelLine("xe3"); xe4 = panelLine("xe4");
    xe5 = panelLine("xe5"); xe6 = panelLine("xe6"); xe7 = panelLine("xe7"); xe77 = panelLine("xe77");
    xe2->setToolTip(QStringLiteral("ض. وقود"));
    xe3->setToolTip(QStringLiteral("ضريبة  تأمين"));
    xe4->setToolTip(QStringLiteral("ض.خارجية"));
    xe7->setToolTip(QStringLiteral("cancellation Penalty"));
    xe77->setToolTip(QStringLiteral("Exchange Penalty "));
    xe6->setToolTip(QStringLiteral("TOTAL TAX"));
    SpeedButton2 = panelBoxes_.get<QPushButton>(QStringLiteral("SpeedButton2"));
    SpeedButton3 = panelBoxes_.get<QPushButton>(QStringLiteral("SpeedButton3"));
    // Each tax box starts with a readable number, so the first total has something to add up.
    for (QLineEdit* tax : {xe1, xe2, xe3, xe4, xe5, xe6, xe7, xe77})
        tax->setText(QStringLiteral("0.000"));
    // With no layout above it, the frame has to be sized to its contents here.
    PC->adjustSize();
    hidePanel();

    // The pop-up menu's close item takes Esc before the main window's exit
    // item can see it.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Close1 = PopupMenu1->addAction(QStringLiteral("Close"));
    Close1->setObjectName(QStringLiteral("Close1"));
    Close1->setShortcut(QKeySequence(Qt::Key_Escape));
    // This policy makes Qt emit customContextMenuRequested, which wireHandlers turns into the
    // pop-up menu.
    setContextMenuPolicy(Qt::CustomContextMenu);

    // Locked until loadLists learns whether this user may change the sale rate.
    Edit4->setReadOnly(true);
    // The extra amount and the discount in the sale currency apply when the two currencies differ.
    // XE8Exit turns them on and off.
    CE15->setEnabled(false);
    CE16->setEnabled(false);
    // The service boxes stay disabled until a service is chosen in E2.
    enableSection(false);
}

void TUnitedform2::wireHandlers()
{
    // Exit handlers check a box and recompute; Enter handlers only choose where the focus goes
    // next. Moving the focus leaves the current box, so an Enter rule usually sets off that box's
    // exit rule too.
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B2, &QPushButton::clicked, this, [this] { B2Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { Close(); });
    vui::connect(BB1, &QPushButton::clicked, this, [this] { BB1Click(); });
    vui::connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    vui::connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    vui::connect(SpeedButton3, &QPushButton::clicked, this, [this] { SpeedButton3Click(); });
    vui::connect(this, &QWidget::customContextMenuRequested, this,
                 [this](const QPoint& pos) { PopupMenu1->popup(mapToGlobal(pos)); });
    vui::connect(Close1, &QAction::triggered, this, [this] { EscPressed(); });
    // Switching a price box between its modes changes what its number means, so the whole price is
    // computed again.
    prices_->onModeChanged([this] { calOp(); });

    // ---- parallel lists: one index in each
    auto twin = [this](std::initializer_list<QComboBox*> boxes) {
        // The list is copied and each handler keeps its own copy, because the initializer list is
        // gone once this call returns.
        const QList<QComboBox*> all(boxes);
        for (QComboBox* box : all)
            vui::connect(box, &QComboBox::currentIndexChanged, this, [all](int i) {
                // Picking row 4 in CB2 brings CB1 and CB3 to row 4 as well, so the three boxes
                // describe one account. Lists tied together here must be filled in the same order.
                for (QComboBox* other : all)
                    if (other->currentIndex() != i) {
                        // Without the block, each box moved here would run its own copy of this
                        // handler. It also silences other index handlers on that box, so nothing
                        // else should count on hearing of the change.
                        const QSignalBlocker quiet(other);
                        other->setCurrentIndex(i);
                    }
            });
    };
    twin({CB1, CB2, CB3});
    // EE4 is hidden but takes part, so it must also be passed whenever this group is cleared with
    // signals blocked.
    twin({EE1, EE2, EE3, EE4});
    twin({cbb1, cbb2});
    twin({E8, EE8});
    twin({XE8, XE88});
    for (QComboBox* box : {CB1, CB2, CB3})
        vui::onExit(box, [this, box] { vendorExit(box); });
    for (QComboBox* box : {EE1, EE2, EE3})
        vui::onExit(box, [this, box] { customerExit(box); });
    vui::onEnter(CB3, [this] {
        if (vui::canFocus(EE1))
            EE1->setFocus();
    });
    // The payment type must be one of the listed ones, because gather takes its code from the same
    // row of cbb2.
    vui::onExit(cbb1, [this] { checkInList(cbb1, kNotInList, false); });
    vui::onEnter(DTP1, [this] { focusAndDrop(E2); });

    // ---- the service
    vui::connect(E2, &QComboBox::currentIndexChanged, this, [this] { E2Change(); });
    vui::onExit(E2, [this] { E2Exit(); });
    vui::onEnter(E2, [this] { E2Enter(); });
    // The textEdited signal comes from typing, not from setText or clear, so emptying the box in
    // code does not move the focus. After the third character, as in 148, the focus goes to E3 and
    // Edit3Exit runs.
    vui::connect(Edit3, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.size() >= 3)
            E3->setFocus();
    });
    vui::onEnter(Edit3, [this] { E3->setFocus(); });
    vui::onExit(Edit3, [this] { Edit3Exit(); });
    vui::onExit(E3, [this] { E3->setText(E3->text().trimmed()); });
    vui::onEnter(E3, [this] { focusAndDrop(E4, true); });
    vui::onEnter(E4, [this] { focusAndDrop(E5); });
    vui::onExit(E4, [this] { E4Exit(); });
    vui::onExit(E5, [this] {
        // Raised to upper case before the check, so that lower-case typing is compared in the same
        // form as it will be saved.
        E5->setEditText(E5->currentText().toUpper());
        checkInList(E5, kNotInList, true);
    });
    // Once the passenger name of a ticket is entered, the route comes next, so leaving the name
    // opens the panel. Other services have no route and pass on.
    vui::onExit(E6, [this] {
        if (ticketChosen() && !panelShown())
            ShowPC();
    });
    vui::onEnter(E7, [this] { focusAndDrop(Edit5); });
    vui::onExit(Edit5, [this] { Edit5Exit(); });
    vui::onEnter(Edit5, [this] { E8->setFocus(); });

    // ---- prices
    vui::onExit(E8, [this] { E8Exit(); });
    vui::onExit(XE8, [this] { XE8Exit(); });
    vui::onExit(Edit4, [this] { Edit4Exit(); });
    // These boxes take part in the pricing or show its results. Recomputing after each of them
    // keeps the dependent totals in step with what was typed.
    for (QLineEdit* box : {CE1, CE3, CE4, CE5, CE6, CE17, CE10, CE11, CE14, Edit1, CE15, CE16, AMZ, CE2, CE13})
        vui::onExit(box, [this] { calOp(); });
    // The total has its own handler, because it is worked backwards into the taxes instead of
    // being priced directly.
    vui::onExit(AdvEdit1, [this] { AdvEdit1Exit(); });
    // The vendor tax box is read-only; its parts are entered in the panel. ShowPC puts the focus
    // on the first city, so it is moved on to the first tax.
    vui::onDblClick(CE14, [this] {
        if (!ticketChosen())
            return;
        ShowPC();
        xe1->setFocus();
    });
    prices_->walkSaleRows(XE8, B1, [this] { calOp(); });
    vui::onEnter(CE10, [this] {
        if (vui::canFocus(CE11))
            CE11->setFocus();
    });
    vui::onEnter(CE11, [this] { B1->setFocus(); });

    // ---- the route panel
    for (int i = 0; i < 12; ++i)
        vui::onExit(xR[i], [this, i] { cityExit(i); });
    // The box xe6 is left out of this loop because it holds the sum of the others. Leaving it must
    // not reset the transaction total.
    for (QLineEdit* tax : {xe1, xe2, xe3, xe4, xe5, xe7, xe77})
        vui::onExit(tax, [this, tax] { taxBoxExit(tax, true); });
    vui::onExit(xe6, [this] { taxBoxExit(xe6, false); });
    // Enter on the tax total, or on the last tax box, confirms the whole panel.
    vui::onEnter(xe6, [this] { SpeedButton2Click(); });
    vui::onEnter(xe77, [this] { SpeedButton2Click(); });
    // The commission rates depend on whether the issue type is past the first one, so they are
    // fetched again when it may have changed.
    vui::onExit(xcb3, [this] { DisplayComm(); });
}

// ---------------------------------------------------------------- opening

void TUnitedform2::FormShow()
{
    // Opening happens once: showing the window again must not reload the
    // lists over what is being typed.
    if (opened_)
        return;
    // Set before the loading begins, so a second show event during it cannot start it again.
    opened_ = true;
    loadLists();
    // The date comes from the server rather than this computer, and is read once so that the three
    // boxes agree.
    const QDate today = serverDate();
    DTP1->setDate(today);
    DTP2->setDate(today);
    DTP3->setDate(today);
    zeroAmounts();
    // The rates match the starting state, in which E8 and XE8 both stand on the first currency.
    Prate->setText(kOneRate);
    Srate->setText(kOneRate);
    Edit4->setText(zero());
    if (vui::canFocus(CB1))
        CB1->setFocus();
}

// Fills the combo boxes in matching row order, which the twin handlers and gather depend on.
// Everything is cleared first, so old rows cannot shift the indexes.
void TUnitedform2::loadLists()
{
    TMF& mf = mainWindow();
    const core::Context& ctx = mf.context();
    const registration::OpeningLists lists =
        registration::openingLists(ctx, mf.MyConnection2, mf.GenVTXDataBase, mf.CanModifyxRate);
    // The permission flags passed to openingLists decide this. Without the right, the sale rate
    // can be seen but not typed.
    Edit4->setReadOnly(!lists.saleRateEditable);
    E1->setText(lists.trNumber);
    for (QComboBox* box : {cbb1, cbb2, CB1, CB2, CB3, EE1, EE2, EE3, EE4, E8, EE8, XE8, XE88, E2, E22, Edit5})
        box->clear();
    // The text goes to the visible list and the code to its hidden twin, one pair per pass, so
    // that both keep the same index.
    for (const registration::ListItem& p : lists.paymentTypes) {
        cbb1->addItem(p.text);
        cbb2->addItem(p.value);
    }
    cbb1->setCurrentIndex(cbb1->count() ? 0 : -1);
    for (const tickets::ChartAccount& a : tickets::chartAccounts(ctx)) {
        bool number = false;
        const qint64 n = a.number.toLongLong(&number);
        // CB1 shows the number without leading zeros, so 00125 can be found by typing 125. An
        // account that is not a plain number, or is too long for 64 bits, is shown as it stands.
        // CB3 keeps the full form, and that is what gets saved.
        CB1->addItem(number ? QString::number(n) : a.number);
        CB2->addItem(a.name);
        CB3->addItem(a.number);
        EE1->addItem(a.number);
        EE2->addItem(a.name);
        EE3->addItem(a.number);
        EE4->addItem(a.number);
    }
    // Clearing one box per group is enough: its index change reaches the others through the twin
    // handlers.
    for (QComboBox* box : {CB1, EE1}) {
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    }
    for (QComboBox* box : {E8, EE8, XE8, XE88}) {
        box->addItems(lists.currencies);
        // Both currency pairs start on the first currency, or on none when the list is empty.
        box->setCurrentIndex(box->count() ? 0 : -1);
    }
    {
        // Filling E2 would otherwise select its first row and run E2Change, which clears document
        // boxes. With the signals blocked, E22 no longer follows, so its index is reset by hand
        // below.
        const QSignalBlocker quiet(E2);
        for (const registration::ListItem& s : lists.services) {
            E2->addItem(s.text);
            E22->addItem(s.value);
        }
        E2->setCurrentIndex(-1);
        E2->setEditText(QString());
        E22->setCurrentIndex(-1);
    }
    Edit5->addItems(lists.issuingSigns);
    Edit5->setCurrentIndex(-1);
    Edit5->setEditText(QString());
    const QStringList cities = tickets::cityCodes(ctx);
    // Each route box gets the same codes, then is emptied, since adding items would leave the
    // first city selected.
    for (QComboBox* box : xR) {
        box->clear();
        box->addItems(cities);
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    }
}

// ---------------------------------------------------------------- parties

void TUnitedform2::clearParty(std::initializer_list<QComboBox*> boxes)
{
    for (QComboBox* box : boxes) {
        // With signals blocked the twin handlers do not run, so the caller has to pass each box of
        // the group, hidden ones included.
        const QSignalBlocker quiet(box);
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    }
}

// Settles the vendor when one of its three boxes is left. An empty box is let through, so the
// operator can move on and choose later. An unknown text clears the whole group, so that no part
// of a previous vendor remains beside it.
void TUnitedform2::vendorExit(QComboBox* box)
{
    const QString text = box->currentText();
    if (text.isEmpty())
        return;
    if (box->findText(text) < 0) {
        vui::messageDlg(box == CB1 ? kNoNumber : kNotInList, vui::MsgType::Error, vui::mbOK);
        clearParty({CB1, CB2, CB3});
        return;
    }
    // A typed text does not by itself select a row. Setting the index does, and the twin handlers
    // then bring the other two boxes to the same account.
    box->setCurrentIndex(box->findText(text));
    // Commissions come first, because calOp reads the boxes that DisplayComm writes.
    DisplayComm();
    calOp();
}

// Works as vendorExit does, for the customer group. The hidden EE4 is in the cleared list because
// clearing does not pass through the twin handlers.
void TUnitedform2::customerExit(QComboBox* box)
{
    const QString text = box->currentText();
    if (text.isEmpty())
        return;
    if (box->findText(text) < 0) {
        vui::messageDlg(kNotInList, vui::MsgType::Error, vui::mbOK);
        clearParty({EE1, EE2, EE3, EE4});
        return;
    }
    box->setCurrentIndex(box->findText(text));
    DisplayComm();
}

void TUnitedform2::SpeedButton1Click()
{
    if (vui::messageDlg(QStringLiteral("هل ترغب في زيادة عداد طلب الاصدار للرقم التالي"), vui::MsgType::Warning,
                        vui::mbYesNo) != vui::mrYes)
        return;
    // Claims the number now shown, together with the sequence number kept from the last save. If
    // the claim is refused, the box keeps its number.
    core::Outcome<> r = registration::claimTrNumber(mainWindow().context(), E1->text(), GenSeqSn);
    if (!vui::showOutcome(this, r))
        return;
    E1->setText(registration::proposedTrNumber(mainWindow().context()));
}

void TUnitedform2::Edit5Exit()
{
    staffSignExit(Edit5, [](const QString& sign) {
        TMF& mf = mainWindow();
        return registration::issuingSign(mf.MyConnection2, mf.GenVTXDataBase, sign);
    });
}

// ---------------------------------------------------------------- the service

bool TUnitedform2::ticketChosen() const
{
    // Both tests are needed. The box can be typed in, and typing leaves the index where it was:
    // with row 0 selected and another text typed over it, the index still says 0 but the text no
    // longer matches that row.
    return E2->currentIndex() == 0 && E2->findText(E2->currentText()) == 0;
}

void TUnitedform2::E2Change()
{
    // Keeps the hidden service code on the same row. The carrier, the document number and the
    // description belong to the previous service, so they are cleared.
    E22->setCurrentIndex(E2->currentIndex());
    E3->clear();
    Edit3->clear();
    E9->clear();
}

void TUnitedform2::enableSection(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{E3, E4, E5, E6, Edit3, DTP2, DTP3, E9, E10, E7, Edit5})
        w->setEnabled(on);
    // Only switching off touches the paste button. Switching on leaves it to E2Exit, which allows
    // it for tickets.
    if (!on)
        BB1->setEnabled(false);
}

void TUnitedform2::E2Exit()
{
    const bool chosen = !E2->currentText().isEmpty();
    enableSection(chosen);
    if (!chosen)
        return;
    // A typed text that is no service is treated as another service.
    const bool ticket = ticketChosen();
    // For a ticket the carrier is typed and the description is filled from the route, so E9 is
    // locked. For other services it is the other way round.
    Edit3->setReadOnly(!ticket);
    E9->setReadOnly(ticket);
    BB1->setEnabled(ticket);
}

void TUnitedform2::E2Enter()
{
    // Run first because it enables the boxes tested below; canFocus would refuse them while they
    // are disabled. The focus then goes to the carrier for a ticket, to the document number for
    // another service, and to the prices when nothing is chosen.
    E2Exit();
    if (E22->currentIndex() == 0 && vui::canFocus(Edit3))
        Edit3->setFocus();
    else if (E22->currentIndex() > 0 && vui::canFocus(E3))
        E3->setFocus();
    else
        E8->setFocus();
}

// Looks for a commission agreed for this vendor account and carrier. If there is one, it is shown
// as a percentage.
void TUnitedform2::Edit3Exit()
{
    const core::Context& ctx = mainContext();
    if (const auto special = services::carrierCommission(ctx, CB3->currentText(), Edit3->text())) {
        CE13->setText(special->rounded(ctx.places).format(zero()));
        prices_->setMode(services::PricingPanel::VendorDiscount, services::Mode::Percent);
        // Returning here keeps DisplayComm from writing the vendor's general rate over the special
        // one.
        return;
    }
    DisplayComm();
    calOp();
}

// Writes the customer and vendor commissions for the chosen accounts, replacing whatever was typed
// in CE5 and CE13. The codes come from CB3 and EE3, which hold the full account numbers.
void TUnitedform2::DisplayComm()
{
    const core::Context& ctx = mainContext();
    const tickets::ShownCommissions shown = tickets::displayComm(
        services::commissionRates(ctx, CB3->currentText(), EE3->currentText()), xcb3->currentIndex() > 0);
    CE5->setText(services::plainNumber(shown.customer));
    prices_->setMode(services::PricingPanel::CustomerDiscount, shown.customerMode);
    CE13->setText(services::plainNumber(shown.vendor));
    // When no vendor mode comes back, the button keeps its present mode, while the customer's mode
    // is set each time.
    if (shown.vendorMode)
        prices_->setMode(services::PricingPanel::VendorDiscount, *shown.vendorMode);
}

// The ticket-text hooks, BB1Click and E4Exit, are in Unitedform2Texts.cpp.

// ---------------------------------------------------------------- currencies and rates

void TUnitedform2::E8Exit()
{
    if (!checkInList(E8, kNotInList, true)) {
        // A text outside the list falls back to the first currency and the rates are not touched.
        selectFirst(E8);
        return;
    }
    if (E8->currentText().isEmpty())
        return;
    const QString local = localCurrency(), purchase = E8->currentText(), sale = XE8->currentText();
    // The three pairs are purchase to local, sale to local and purchase to sale. The order differs
    // from ratesOnSale below, and all three have the same type, so the compiler would not notice a
    // swap.
    const tickets::PurchaseRates r = tickets::ratesOnPurchase(
        GetExchangeRate(purchase, local), GetExchangeRate(sale, local), GetExchangeRate(purchase, sale));
    Prate->setText(r.purchaseRate.toString());
    Srate->setText(r.saleLocalRate.toString());
    Edit4->setText(r.saleRate.toString());
    Edit4->setToolTip(tickets::inverseHint(r.saleRate));
}

void TUnitedform2::XE8Exit()
{
    if (!checkInList(XE8, kNotInList, true)) {
        selectFirst(XE8);
        return;
    }
    if (XE8->currentText().isEmpty())
        return;
    const QString local = localCurrency(), purchase = E8->currentText(), sale = XE8->currentText();
    const bool differ = sale != purchase;
    // With a single currency there is nothing to add or take off in the sale currency, so both
    // boxes are closed and set to zero. Otherwise an amount typed earlier would still count in the
    // price.
    CE15->setEnabled(differ);
    CE16->setEnabled(differ);
    if (!differ) {
        CE15->setText(zero());
        CE16->setText(zero());
    }
    // Here the purchase to sale rate comes first, unlike in ratesOnPurchase.
    const tickets::SaleRates r = tickets::ratesOnSale(GetExchangeRate(purchase, sale),
                                                      GetExchangeRate(purchase, local), GetExchangeRate(sale, local));
    // On a warning the method stops before writing, so the rate boxes and the price keep their
    // earlier values.
    if (!r.warning.isEmpty()) {
        vui::messageDlg(r.warning, vui::MsgType::Warning, vui::mbOK);
        return;
    }
    Edit4->setText(r.saleRate.toString());
    Edit4->setToolTip(tickets::inverseHint(r.saleRate));
    Prate->setText(r.purchaseRate.toString());
    Srate->setText(r.saleLocalRate.toString());
    calOp();
}

void TUnitedform2::Edit4Exit()
{
    const QString local = localCurrency();
    // When selling in local currency and buying in another, the transfer rate and the purchase
    // rate are the same figure. A typed 3.75 therefore goes to Prate as 3.75, while Srate becomes
    // 1.000000.
    if (XE8->currentText() == local && E8->currentText() != local) {
        Prate->setText(Edit4->text());
        Srate->setText(kOneRate);
    }
    // A text that is no rate leaves the old hint in place; calOp still runs and judges the box
    // itself.
    if (const auto rate = services::readRate(Edit4->text()))
        Edit4->setToolTip(tickets::inverseHint(*rate));
    calOp();
}

// Works backwards from a typed transaction total to the taxes it contains. If the total, the base
// or the taxes cannot be read, nothing changes.
void TUnitedform2::AdvEdit1Exit()
{
    const int places = money::placesOf(zero());
    const auto total = services::readAmount(AdvEdit1->text(), places);
    const auto base = services::readAmount(CE1->text(), places);
    const auto taxes = services::readAmount(CE14->text(), places);
    if (!total || !base || !taxes)
        return;
    const QString status = E4->currentText().trimmed().toUpper();
    // The status takes part in the decision, and an empty result means that no taxes are to be
    // derived, so the boxes stay as they are.
    if (const auto derived = services::taxesFromTotal(status, *total, *base, *taxes)) {
        const QString text = derived->rounded(places).format(zero());
        CE14->setText(text);
        // The derived figure is put in a tax box as well, so that the panel's total is built from
        // it. FullTaxcalc must follow to refresh xe6.
        xe4->setText(text);
        FullTaxcalc();
    }
}

// ---------------------------------------------------------------- pricing

services::PricingInput TUnitedform2::pricingInput(QString* bad) const
{
    // Reads the price boxes into one value without changing the form, so both calOp and gather can
    // use it. The status is trimmed and put in upper case, so that "vo " counts as VO.
    services::PricingInput in;
    in.places = money::placesOf(zero());
    in.status = E4->currentText().trimmed().toUpper();
    in.purchaseCurrency = E8->currentText().trimmed();
    in.saleCurrency = XE8->currentText().trimmed();
    const QString b = services::readBoxes(prices_->texts(), in);
    // The name of an unreadable box goes back through bad, and is empty when all were read.
    // Callers must check it before using the amounts.
    if (bad)
        *bad = b;
    return in;
}

// The central step of the pricing: read all boxes, compute, then write the results back. Call it
// after anything that alters an amount, a mode, a currency or a rate.
void TUnitedform2::calOp()
{
    QString bad;
    const services::PricingInput in = pricingInput(&bad);
    // A box that is no number stops the pricing before anything is computed
    // or written; the same refusal is told once, not at every box passed.
    if (!bad.isEmpty()) {
        const QString message = prices_->badAmountMessage(bad);
        // Each further box the operator leaves would bring up the same error, so a message equal
        // to the last one is not repeated.
        if (message != lastPriceMessage_) {
            lastPriceMessage_ = message;
            vui::messageDlg(message, vui::MsgType::Error, vui::mbOK);
        }
        return;
    }
    // Forgotten once all boxes can be read, so the same mistake made again later is reported
    // again.
    lastPriceMessage_.clear();
    try {
        // The price is computed before show is called, so an overflow in the calculation leaves
        // the figures on the form as they were.
        prices_->show(tickets::priceIssue(in), zero());
    } catch (const std::overflow_error&) {
        vui::messageDlg(QStringLiteral("المبلغ اكبر من المسموح به"), vui::MsgType::Error, vui::mbOK);
    }
}

// Adds up the tax boxes into xe6, leaving xe6 itself out of the sum. A box that cannot be read
// counts as zero here; gather is stricter and reports it before a save.
void TUnitedform2::FullTaxcalc()
{
    auto read = [](const QLineEdit* box) { return services::readAmount(box->text()).value_or(Amount()); };
    const services::Taxes t{read(xe1), read(xe2), read(xe3), read(xe4), read(xe5), read(xe7), read(xe77)};
    xe6->setText(tickets::issueTaxTotal(t, E4->currentText().trimmed().toUpper(), money::placesOf(zero()))
                     .format(zero()));
}

void TUnitedform2::zeroAmounts()
{
    // The commission inputs CE2, CE13, CE4 and CE5 and the fixed amount AMZ are not in this list,
    // so a caller that wants them emptied has to do so itself.
    prices_->zero({"Edit1", "AdvEdit1", "Edit2", "CE1", "CE3", "CE33", "CE6", "CE9", "CE10", "CE11", "CE12", "CE22",
                   "CE14", "CE15", "CE16", "CE17", "CE18", "CE19"},
                  zero());
}

// ---------------------------------------------------------------- the route panel

bool TUnitedform2::panelShown() const
{
    // Qt reports a widget as visible only while its parents are too, so this is also false when
    // the form itself is hidden.
    return PC->isVisible();
}

void TUnitedform2::ShowPC()
{
    PC->move(7, 168);
    PC->show();
    // The panel overlaps its sibling widgets, so it has to be brought to the front.
    PC->raise();
    xR[0]->setFocus();
}

// Hides the panel without touching the focus, which is what buildForm and SpeedButton2Click need.
// HidePC adds the return to the passenger name.
void TUnitedform2::hidePanel()
{
    PC->move(7200, 7200);
    PC->hide();
}

void TUnitedform2::HidePC()
{
    hidePanel();
    if (vui::canFocus(E6))
        E6->setFocus();
}

// Checks one city code as its box is left. An unknown code can be added on the spot, and an empty
// box from the third on ends the route.
void TUnitedform2::cityExit(int index)
{
    QComboBox* box = xR[index];
    const QString text = box->currentText().trimmed();
    // The fourth box offers any code it does not know; the others only a
    // code of three letters. The first two never end the route.
    const bool offered = index == 3 ? !text.isEmpty() : text.size() == 3;
    // The match ignores case, so "cai" finds CAI. An unknown "ABX" brings the question in each
    // box, while an unknown "AB" is asked about only in the fourth.
    if (offered && box->findText(text, Qt::MatchFixedString) < 0) {
        if (vui::messageDlg(QStringLiteral("هذا الرمز غير موجود، هل ترغب في اضافته"), vui::MsgType::Warning,
                            vui::mbYesNo) != vui::mrYes) {
            box->setEditText(QString());
            return;
        }
        // The code is stored first, then shown in upper case, and the focus goes to the next city.
        // The twelfth box has none after it, so the ticket details follow.
        tickets::addCityCode(mainContext(), text);
        box->setEditText(text.toUpper());
        if (index < 11)
            xR[index + 1]->setFocus();
        else
            xcb1->setFocus();
        return;
    }
    box->setEditText(text.toUpper());
    // The panel test keeps an exit that runs after the panel was hidden from sending the focus
    // back into it.
    if (index >= 2 && text.isEmpty() && panelShown())
        xcb1->setFocus();
}

QString TUnitedform2::routeText() const
{
    QStringList points;
    for (const QComboBox* box : xR)
        points << box->currentText();
    return tickets::routeText(points);
}

void TUnitedform2::taxBoxExit(QLineEdit* box, bool clearsTotal)
{
    // Rewrites the text in the form's number format before it is summed.
    box->setText(taxBoxText(box->text(), zero()));
    // A changed tax no longer fits the total typed earlier, so that total is reset. Leaving xe6
    // skips this, and FullTaxcalc then replaces whatever was typed there with the sum of the other
    // boxes.
    if (clearsTotal)
        AdvEdit1->setText(zero());
    FullTaxcalc();
}

void TUnitedform2::SpeedButton2Click()
{
    // The sum is refreshed first, because takeRoutePanel is given xe6 as it stands. It deals with
    // the vendor taxes and the description, and when it reports true the price is computed again.
    FullTaxcalc();
    if (takeRoutePanel(ticketChosen(), routeText(), xe6, CE14, E9, zero()))
        calOp();
    // The focus moves to a box of the main form before the panel disappears, so it is not left on
    // a hidden widget.
    edt1->setFocus();
    hidePanel();
}

void TUnitedform2::SpeedButton3Click()
{
    vwin::openUrl(QUrl(helpVideoUrl()));
}

// ---------------------------------------------------------------- keys

void TUnitedform2::EscPressed()
{
    // Outside the route panel a confirmation would empty the vendor taxes
    // and the description: Esc closes this form there (never the main
    // window behind it).
    if (panelShown())
        SpeedButton2Click();
    else
        Close();
}

bool TUnitedform2::FormKeyDown(QKeyEvent* event)
{
    // Combinations with Ctrl or Alt are passed on unhandled. Shift is not tested, so Shift+F11
    // saves just as F11 does.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_F11:
        // The key calls B1Click directly rather than through the button, so the button's disabled
        // state does not hold it back.
        vui::runGuarded([this] { B1Click(); }, this);
        return true;
    case Qt::Key_Escape:
        vui::runGuarded([this] { EscPressed(); }, this);
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------- gathering

services::NewService TUnitedform2::gather(QString* bad) const
{
    // Copies the whole form into one record for the save and changes nothing on screen. Codes are
    // taken from the hidden lists, texts from the visible boxes.
    services::NewService s;
    QString wrong;
    s.pricing = pricingInput(&wrong);
    auto amount = [&wrong](const QLineEdit* box) {
        const auto a = services::readAmount(box->text());
        // Keeps the first bad box: a price box found by pricingInput comes before the taxes, and
        // an earlier tax before a later one. The amount is set to zero, so the record must not be
        // used when bad is filled.
        if (!a && wrong.isEmpty())
            wrong = box->objectName();
        return a.value_or(Amount());
    };
    // The order must match the fields of the tax record, as it does in FullTaxcalc. The sum in xe6
    // is passed over.
    s.taxes = {amount(xe1), amount(xe2), amount(xe3), amount(xe4), amount(xe5), amount(xe7), amount(xe77)};
    if (bad)
        *bad = wrong;
    s.settings = services::serviceSettings();
    s.vendorAccount = CB3->currentText().trimmed();
    s.customerAccount = EE3->currentText().trimmed();
    s.customerName = EE2->currentText();
    s.serviceName = E2->currentText();
    // With no service selected the text is empty and toInt gives 0.
    s.serviceCode = E22->currentText().trimmed().toInt();
    s.airTicket = E22->currentIndex() == 0;
    s.carrier = Edit3->text().trimmed();
    s.docno = E3->text().trimmed();
    s.paxAge = E5->currentText().trimmed();
    s.paxName = E6->text();
    s.date = DTP1->date();
    s.from = DTP2->date();
    s.to = DTP3->date();
    s.description = E9->text();
    s.refno = E10->text();
    s.remarks = E7->text();
    s.staffSign = Edit5->currentText().trimmed();
    s.exchangedTicket = edt1->text();
    s.payType = cbb2->currentText().trimmed().toInt();
    // All twelve texts are kept, empty ones included, so each city stays at its own position.
    QStringList route;
    for (const QComboBox* box : xR)
        route << box->currentText().trimmed();
    s.route = route;
    // An unselected list has index -1, which is saved as 0, the same as its first row.
    s.issueType = qMax(0, xcb3->currentIndex());
    s.bookingClass = xcb4->currentText();
    s.flight = xcb2->text();
    s.medium = qMax(0, xcb1->currentIndex());
    return s;
}

// ---------------------------------------------------------------- save and undo

void TUnitedform2::B1Click()
{
    // Saves the form and then prepares it for what comes next. An unreadable amount stops it here,
    // with the focus set on the box at fault.
    QString bad;
    const services::NewService s = gather(&bad);
    if (!bad.isEmpty()) {
        // The price and tax boxes sit inside panels, and findChild searches those too. If no line
        // edit has the name, the message carries an empty text.
        QLineEdit* box = findChild<QLineEdit*>(bad);
        vui::messageDlg(services::badAmountMessage(services::boxCaption(bad), box ? box->text() : QString()),
                        vui::MsgType::Error, vui::mbOK);
        vui::focusBox(this, bad);
        return;
    }
    services::SaveOutcome r;
    {
        // The button is disabled while the save and its messages run, so a second click cannot
        // start another save.
        B1->setEnabled(false);
        struct Enable {
            QPushButton* b;
            // Runs on every way out of this block, including the early return, so the button does
            // not stay disabled.
            ~Enable() { b->setEnabled(true); }
        } enable{B1};
        // If the outcome is not accepted, the method returns with the form unchanged, and the
        // operator can correct it and save again.
        r = tickets::saveIssue(mainContext(), s);
        // The customer's debt has reached its limit: the operator decides.
        if (!vui::showOutcome(this, r))
            return;
    }
    // Kept for SpeedButton1Click, which passes it on when it claims a request number.
    GenSeqSn = r.numbers.seqsn;
    // A void is posted with no amounts; the form shows what was posted.
    if (s.pricing.status == services::kVoid)
        prices_->zero(zero());
    // The number the save drew, not the one proposed while preparing.
    E1->setText(QStringLiteral("%1").arg(r.numbers.tr, 6, 10, QLatin1Char('0')));
    // By now E1 holds the saved number padded to six digits, so 57 is printed as 000057. Most
    // other values come from the gathered record, so the page agrees with what was saved.
    Print_TR({E1->text(), s.date, s.customerName, s.carrier, E4->currentText(), s.refno, s.paxName, s.docno,
              s.description, s.staffSign});

    // Any answer but yes empties the form. Yes keeps the vendor, customer, route and prices for
    // another passenger.
    if (vui::messageDlg(services::savedQuestion(), vui::MsgType::Confirmation, vui::mbYesNo) != vui::mrYes) {
        B2Click();
        return;
    }
    // The next ticket of the same customer and vendor: the next document
    // number of a ten-digit ticket, a new passenger and a new TR number.
    if (E3->text().size() == 10 && E22->currentIndex() == 0) {
        // Only the document number is filled in, as this record serves just to ask for the next
        // one. If that fails, E3 keeps the number already saved.
        services::NewService saved;
        saved.docno = E3->text();
        auto next = services::nextWithSameData(saved);
        if (vui::showOutcome(this, next))
            E3->setText(next.numbers.docno);
    }
    E1->setText(registration::proposedTrNumber(mainWindow().context()));
    E6->clear();
    // Leaving the name box opens the route panel again for a ticket, so the next passenger goes
    // through the same steps.
    E6->setFocus();
}

void TUnitedform2::Print_TR(const tickets::TRPage& page)
{
    // The register row is written by the save, under the same number.
    const core::Context& ctx = mainContext();
    // The question is asked only when the setting is 1; otherwise the page is skipped silently.
    if (ctx.settings.TRPrint != 1)
        return;
    if (vui::messageDlg(QStringLiteral("هل ترغب في طباعة طلب الاصدار"), vui::MsgType::Confirmation, vui::mbYesNo) !=
        vui::mrYes)
        return;
    vrep::AskedPrint asked;
    vrep::printDirect(vrep::render(tickets::trReport(ctx, page)));
}

// Returns the form to its opening state, both for the undo button and after a save with no
// follow-on ticket.
void TUnitedform2::B2Click()
{
    // The focus goes to the vendor box first, so that no box it passes runs
    // its exit on the emptied form.
    CB1->setFocus();
    // The dates and the fixed vendor amount keep their values.
    emptyBoxes(this, {AMZ});
    // Run after emptyBoxes, so that the amount boxes show a formatted zero rather than an empty
    // text.
    zeroAmounts();
    vui::markEntered(CB1);
    Prate->setText(kOneRate);
    Srate->setText(kOneRate);
    // Back to the first currency in both pairs, which agrees with the rates of one set just above.
    for (QComboBox* box : {E8, EE8, XE8, XE88})
        box->setCurrentIndex(box->count() ? 0 : -1);
    Edit4->setText(zero());
    BB1->setEnabled(false);
    // Undoes the lock that E2Exit sets on the description for a ticket.
    E9->setReadOnly(false);
    for (QLineEdit* tax : {xe1, xe2, xe3, xe4, xe5, xe6, xe7, xe77})
        tax->setText(zero());
    // Lets a price error that was already reported be shown again for the new entry.
    lastPriceMessage_.clear();
    HidePC();
    E1->setText(registration::proposedTrNumber(mainWindow().context()));
    cbb1->setCurrentIndex(cbb1->count() ? 0 : -1);
    cbb2->setCurrentIndex(cbb2->count() ? 0 : -1);
    // HidePC may have given the focus to the passenger name, so it is brought back to the vendor,
    // where entry starts.
    CB1->setFocus();
}
