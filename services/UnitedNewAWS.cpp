/*
 * Registers a sold service: it builds the form, fills its lists when first shown, and takes the
 * entries through lookups, pricing and the save. The boxes themselves hold the data; gather reads
 * the whole form into one value, from which pricing, commission proposals, the sold-ticket search
 * and the save start. Leaving a price box usually ends in calOp, which prices that value and
 * writes the results back into boxes that gather reads again. A pasted ticket or an earlier sale
 * fills the same boxes from code, so the order of writing matters wherever a box has a change
 * handler. The route-and-tax panel delivers its description and taxes through its OK button.
 */
#include "services/UnitedNewAWS.h"

#include "platform/ui/ShowOutcome.h"
#include "services/ServiceFormParts.h"
#include "services/core/RegistrationLists.h"
#include "services/core/SaveService.h"
#include "services/core/SoldTicket.h"
#include "services/core/TicketPaste.h"
#include "shell/core/Lookups.h"

#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Scrolling.h"
#include "platform/win/Desktop.h"
#include "refdata/Search_Agency.h"
#include "refdata/Search_vendors.h"
#include "shell/MF.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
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

vui::FormRef<TUnitedNewAWS> UnitedNewAWS;

using services::RegistrationValues;
using vui::BoxKind;
using vui::KeyFilter;
using namespace services::formparts;

namespace {

// Shown when a list box is left with a text that is none of its entries.
const QString kNotInList = QStringLiteral("هذا الاختيار غير موجود");
const QString kNoStaff = QStringLiteral("لا يوجد موظف اصدار بهذا الرمز");
const QString kAskTr = QStringLiteral("هل ترغب في زيادة عداد طلب الاصدار للرقم التالي");
const QString kOneRate = QStringLiteral("1.000000");
const QString kZeroRate = QStringLiteral("0.000000");
// The caption of a mode button is also its state: gather turns it back into a percentage or a
// fixed amount, so whatever sets an entry from code must set the caption next to it as well.
const QString kPercent = QStringLiteral("%");
const QString kFixed = QStringLiteral("=");
const QString kElectronic = QStringLiteral("الكترونية");
constexpr int kRefNoLength = 20;  // foreigntrans.refno

// A pasted date: day/month/four-digit year.
QDate readDate(const QString& text)
{
    // "05/03/2024" is met by the first format and "5/3/2024" by the second. A text that fits
    // neither, such as one with a two-digit year, gives an invalid date, which the caller has to
    // test for.
    for (const char* format : {"dd/MM/yyyy", "d/M/yyyy"}) {
        const QDate d = QDate::fromString(text.trimmed(), QLatin1String(format));
        if (d.isValid())
            return d;
    }
    return {};
}

} // namespace

const core::Context& TUnitedNewAWS::context() const
{
    return mainWindow().context();
}

QString TUnitedNewAWS::limitText(const std::optional<money::Amount>& limit)
{
    // An empty text means that no limit is known or set, which keeps it apart from a limit of
    // zero, written as an amount.
    return limit ? limit->toString() : QString();
}

QString TUnitedNewAWS::helpVideoUrl()
{
    return QStringLiteral("https://www.youtube.com/results?search_query=vantoro+ticket+route");
}

TUnitedNewAWS::TUnitedNewAWS(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("UnitedNewAWS"));
    setWindowTitle(QStringLiteral("تسجيل الخدمات"));
    // The order is fixed: wireHandlers connects through the box pointers that buildForm assigns,
    // and selectWhenEntered is given the form once its boxes exist.
    buildForm();
    wireHandlers();
    vui::selectWhenEntered(this);
}

TUnitedNewAWS::~TUnitedNewAWS() = default;

void TUnitedNewAWS::buildForm()
{
    // The boxes and prices scroll where the screen is short; the buttons
    // stay in sight below them.
    auto* outer = new QVBoxLayout(this);
    auto* body = new QVBoxLayout;
    auto* grid = new QGridLayout;
    body->addLayout(grid);
    body->addStretch(1);

    // Visible boxes in the order Enter walks them; a box without `next`
    // has an Enter rule of its own (wireHandlers).
    boxes_ = vui::buildBoxes(this, grid, {
        // ---- parties
        {"CB1",              QStringLiteral("رقم المزود"),    BoxKind::Edit,   0, 0, 1, 0, "xcb3", KeyFilter::None, 18, false,
         [this] { CB1Exit(); }, vui::ExitWhen::Changed},
        {"CB2",              QStringLiteral("اسم المزود"),    BoxKind::Edit,   0, 1, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"cbbvendglaccno",   QStringLiteral("حساب المزود"),   BoxKind::Edit,   0, 2, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"xcb3",             QStringLiteral("نوع الاصدار"),   BoxKind::List,   0, 3, 1, 0, "EE1"},
        {"EE1",              QStringLiteral("رقم العميل"),    BoxKind::Edit,   1, 0, 1, 0, "cbb1", KeyFilter::None, 10, false,
         [this] { EE1Exit(); }},
        {"EE2",              QStringLiteral("اسم العميل"),    BoxKind::Edit,   1, 1, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"cbbclientglaccno", QStringLiteral("حساب العميل"),   BoxKind::Edit,   1, 2, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"cbb1",             QStringLiteral("ط. السداد"),     BoxKind::Combo,  1, 3, 1, 0, "dtp1"},
        {"dtp1",             {},                              BoxKind::Date,   2, 0},
        {"edttr",            QStringLiteral("طلب الاصدار"),   BoxKind::Edit,   2, 1, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"SpeedButton1",     QStringLiteral("+"),             BoxKind::Button, 2, 2},
        {"E2",               QStringLiteral("نوع الخدمة"),    BoxKind::List,   2, 3},
        // ---- the service
        {"edtcarrier",       {},                              BoxKind::Edit,   3, 0, 1, 0, nullptr, KeyFilter::Digits, 3, false,
         [this] { edtcarrierExit(); }, vui::ExitWhen::Changed},
        {"edtdocno",         QStringLiteral("رقم المستند"),   BoxKind::Edit,   3, 1, 1, 0, nullptr, KeyFilter::None, 20},
        {"BB1",              QStringLiteral("لصق"),           BoxKind::Button, 3, 2},
        {"cbbstatus",        QStringLiteral("الحالة"),        BoxKind::Combo,  3, 3, 1, 0, "cbbpaxgae", KeyFilter::None, 2},
        {"cbbpaxgae",        QStringLiteral("الفئة العمرية"), BoxKind::Combo,  4, 0, 1, 0, "edtPaxname", KeyFilter::None, 3},
        {"edtPaxname",       QStringLiteral("الاســـــــم"),   BoxKind::Edit,   4, 1, 2, 0, "dtpfrom", KeyFilter::None, 75},
        {"dtpfrom",          QStringLiteral("من"),            BoxKind::Date,   5, 0, 1, 0, "dtpto"},
        {"dtpto",            QStringLiteral("الى"),           BoxKind::Date,   5, 1, 1, 0, "edtdescription"},
        {"edt1",             QStringLiteral("ت.المستبدلة"),   BoxKind::Edit,   5, 2, 1, 0, "edtrefno", KeyFilter::Digits, 20},
        {"edtrefno",         QStringLiteral("رقم الحجز"),     BoxKind::Edit,   5, 3, 1, 0, "edtremarks", KeyFilter::None, 20},
        {"edtdescription",   QStringLiteral("البيـــــــان"),  BoxKind::Edit,   6, 0, 2, 0, "edt1", KeyFilter::None, 200},
        {"edtremarks",       QStringLiteral("ملاحظات"),       BoxKind::Edit,   6, 2, 2, 0, nullptr, KeyFilter::None, 200},
        {"cbbusersign",      QStringLiteral("رمز الموظف"),    BoxKind::Combo,  7, 0, 1, 0, nullptr, KeyFilter::None, 50},
    });

    // ---- prices: the pricing panel, with the two currency lists and the
    // transaction total of this form in its rows
    static const QStringList kPrices = {"CE1", "CE14", "CE2", "CE22", "CE13", "CE33", "AMZ", "CE3", "CE4",
                                        "CE5", "CE6", "Edit1", "Edit2", "CE15", "CE16", "CE17", "AdvEdit1"};
    // Enter goes from the base fare CE1 to the transaction total AdvEdit1 and then to the taxes
    // CE14. The total is therefore left after the base fare is in, which AdvEdit1Exit needs to
    // work out the taxes before the operator reaches their box.
    prices_ = new services::PricingPanel(this, {{
        {"cbbxcurr",    QStringLiteral("عملة الشراء"),          BoxKind::Combo,  0, 0, 1, 0, "CE1", KeyFilter::None, 10},
        {"CE1",         QStringLiteral("اساسي مزود"),           BoxKind::Edit,   0, 1, 1, 0, "AdvEdit1", KeyFilter::Decimal},
        {"AdvEdit1",    QStringLiteral("اجمالي المعاملة"),      BoxKind::Edit,   0, 2, 1, 0, "CE14", KeyFilter::Decimal},
        {"CE14",        QStringLiteral("ضرائب مزود"),           BoxKind::Edit,   0, 3, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"CE2",         QStringLiteral("عمولة للمزود"),         BoxKind::Edit,   1, 0, 1, 0, "CE13", KeyFilter::Decimal},
        {"CE2Btn",      kFixed,                                BoxKind::Button, 1, 1},
        {"CE22",        {},                                    BoxKind::Edit,   1, 2, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"CE13",        QStringLiteral("تخفيض من المزود"),      BoxKind::Edit,   2, 0, 1, 0, "AMZ", KeyFilter::Decimal},
        {"CE13Btn",     kFixed,                                BoxKind::Button, 2, 1},
        {"CE33",        {},                                    BoxKind::Edit,   2, 2, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"AMZ",         QStringLiteral("م. ثابت للمزود"),       BoxKind::Edit,   2, 3, 1, 0, "CE4", KeyFilter::Decimal},
        {"CE4",         QStringLiteral("م. اضافي على العميل"),  BoxKind::Edit,   3, 0, 1, 0, "CE5", KeyFilter::Decimal},
        {"CE4Btn",      kFixed,                                BoxKind::Button, 3, 1},
        {"Edit1",       {},                                    BoxKind::Edit,   3, 2, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"CE3",         QStringLiteral("المستحق للمزود"),       BoxKind::Edit,   3, 3, 1, 0, "CE4", KeyFilter::None, 0, true},
        {"CE5",         QStringLiteral("تخفيض للعميل"),         BoxKind::Edit,   4, 0, 1, 0, "cbbsalecurr", KeyFilter::Decimal},
        {"CE5Btn",      kFixed,                                BoxKind::Button, 4, 1},
        {"Edit2",       {},                                    BoxKind::Edit,   4, 2, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"CE6",         QStringLiteral("المستحق على العميل"),   BoxKind::Edit,   4, 3, 1, 0, "CE10", KeyFilter::None, 0, true},
        {"cbbsalecurr", QStringLiteral("عملة البيع"),           BoxKind::Combo,  5, 0, 1, 0, nullptr, KeyFilter::None, 10},
        {"Edit4",       QStringLiteral("سعر التحويل "),         BoxKind::Edit,   5, 1, 1, 0, nullptr, KeyFilter::Decimal},
        {"CE15",        QStringLiteral("اضافي على العميل"),     BoxKind::Edit,   5, 2, 1, 0, nullptr, KeyFilter::Decimal},
        {"CE16",        QStringLiteral("تخفيض للعميل بعملة البيع"), BoxKind::Edit, 5, 3, 1, 0, nullptr, KeyFilter::Decimal},
        {"CE17",        QStringLiteral("صافي المستحق"),         BoxKind::Edit,   6, 0, 1, 0, nullptr, KeyFilter::None, 0, true},
    }, services::PricingPanel::ModeBoxes::Buttons, kPrices, this});
    // At this point body holds the grid as item 0 and the stretch as item 1, so inserting at 1
    // puts the prices between them and leaves the stretch at the bottom.
    body->insertWidget(1, prices_);
    outer->addWidget(vui::scrollingBoxes(this, body), 1);
    // This Enter step crosses from the upper boxes to the separately built price panel. The
    // pointer cbbxcurr is assigned further down; the handler reads it through the form when Enter
    // is pressed, so the late assignment does no harm.
    vui::onEnter(boxes_["cbbusersign"], [this] { cbbxcurr->setFocus(); });

    auto* buttons = new QGridLayout;
    outer->addLayout(buttons);
    // A hidden twin holds, at the same row, what belongs to the visible entry: cbb2 goes with
    // cbb1, cbbsrvscode with E2, EE8 with cbbxcurr and XE88 with cbbsalecurr. The pairs are tied
    // by index alone, so both lists of a pair must be filled in the same order and moved together.
    bottom_ = vui::buildBoxes(this, buttons, {
        {"B1",          QStringLiteral("حفظ - F11"),            BoxKind::Button, 0, 0},
        {"B2",          QStringLiteral("تراجع"),                BoxKind::Button, 0, 1},
        {"B3",          QStringLiteral("خروج"),                 BoxKind::Button, 0, 2},
        // ---- hidden: twins of the lists, the debit limit and the pasted text
        {"cbb2",        {}, BoxKind::List, vui::kHidden},
        {"cbbsrvscode", {}, BoxKind::List, vui::kHidden},
        {"EE8",         {}, BoxKind::List, vui::kHidden},
        {"XE88",        {}, BoxKind::List, vui::kHidden},
        {"EE4",         {}, BoxKind::Edit, vui::kHidden},
        {"Memo1",       {}, BoxKind::Memo, vui::kHidden},
    });

    auto line = [this](const char* name) { return boxes_.get<QLineEdit>(QLatin1String(name)); };
    auto combo = [this](const char* name) { return boxes_.get<QComboBox>(QLatin1String(name)); };
    auto button = [this](const char* name) { return boxes_.get<QPushButton>(QLatin1String(name)); };
    auto date = [this](const char* name) { return boxes_.get<vui::DateEdit>(QLatin1String(name)); };
    CB1 = line("CB1"); CB2 = line("CB2"); cbbvendglaccno = line("cbbvendglaccno"); xcb3 = combo("xcb3");
    EE1 = line("EE1"); EE2 = line("EE2"); cbbclientglaccno = line("cbbclientglaccno");
    cbb1 = combo("cbb1"); dtp1 = date("dtp1"); edttr = line("edttr");
    SpeedButton1 = button("SpeedButton1"); E2 = combo("E2");
    edtcarrier = line("edtcarrier"); edtdocno = line("edtdocno"); BB1 = button("BB1");
    cbbstatus = combo("cbbstatus"); cbbpaxgae = combo("cbbpaxgae"); edtPaxname = line("edtPaxname");
    dtpfrom = date("dtpfrom"); dtpto = date("dtpto"); edtdescription = line("edtdescription");
    edt1 = line("edt1"); edtrefno = line("edtrefno"); edtremarks = line("edtremarks");
    cbbusersign = combo("cbbusersign");
    dtp1->setDocumentDate(true);
    const vui::Boxes& priceBoxes = prices_->boxes();
    cbbxcurr = priceBoxes.get<QComboBox>(QStringLiteral("cbbxcurr"));
    cbbsalecurr = priceBoxes.get<QComboBox>(QStringLiteral("cbbsalecurr"));
    AdvEdit1 = priceBoxes.get<QLineEdit>(QStringLiteral("AdvEdit1"));
    // Copies the panel's set of box pointers into this form's own base part, so that CE1, CE14,
    // Edit4, Prate and the others can be used here directly. They still point at the panel's
    // widgets. Nothing may touch them before this assignment; the start state at the end of
    // buildForm already does.
    static_cast<services::PricingBoxes&>(*this) = *prices_;
    auto bottom = [this](const char* name) { return bottom_.get<QPushButton>(QLatin1String(name)); };
    EE8 = bottom_.get<QComboBox>(QStringLiteral("EE8")); XE88 = bottom_.get<QComboBox>(QStringLiteral("XE88"));
    cbb2 = bottom_.get<QComboBox>(QStringLiteral("cbb2"));
    cbbsrvscode = bottom_.get<QComboBox>(QStringLiteral("cbbsrvscode"));
    EE4 = bottom_.get<QLineEdit>(QStringLiteral("EE4"));
    Memo1 = bottom_.get<QPlainTextEdit>(QStringLiteral("Memo1"));
    B1 = bottom("B1"); B2 = bottom("B2"); B3 = bottom("B3");

    edtcarrier->setToolTip(QStringLiteral("airlines code like 148, 546"));
    BB1->setToolTip(QStringLiteral("لصق محتويات تذكرة من الاماديوس"));
    SpeedButton1->setToolTip(QStringLiteral("زيادة عداد طلب الاصدار"));
    edttr->setFocusPolicy(Qt::ClickFocus);  // skipped by Tab
    xcb3->addItems({QStringLiteral("International"), QStringLiteral("Domestic")});
    cbbstatus->addItems({"NW", "VO", "EX", "RF", "MD"});
    // Adding entries to an empty combo box selects the first one. The index is put back to -1 so
    // that a new service does not begin with a status nobody chose; the passenger category below
    // is treated the same way.
    cbbstatus->setCurrentIndex(-1);
    cbbpaxgae->addItems({"ADT", "CHD", "INF"});
    cbbpaxgae->setCurrentIndex(-1);

    // ---- the route-and-tax panel, kept outside the visible area until shown
    Panel4 = new QFrame(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFrameShape(QFrame::Panel);
    Panel4->setAutoFillBackground(true);
    auto* panelGrid = new QGridLayout(Panel4);
    // The panel's grid is shared out by row: route points in rows 0 and 1, ticket medium, PNR and
    // class in row 2, taxes and buttons from row 3 on. Moving one block means moving the row
    // number given to taxBoxes too.
    QList<vui::BoxSpec> panel = routeBoxes(BoxKind::Edit, 48);
    panel.append({
        {"xcb1", QStringLiteral("تذكرة"),  BoxKind::List, 2, 0, 1, 90, "xcb2"},
        {"xcb2", QStringLiteral("الرحلة"), BoxKind::Edit, 2, 1, 1, 80, "xcb4", KeyFilter::None, 10},
        {"xcb4", QStringLiteral("الدرجة"), BoxKind::List, 2, 2, 1, 50, "xe1"},
    });
    panel.append(taxBoxes(3));
    panelBoxes_ = vui::buildBoxes(Panel4, panelGrid, panel);
    for (int i = 0; i < 12; ++i) {
        xR[i] = panelBoxes_.get<QLineEdit>(routeName(i));
        xR[i]->setToolTip(QStringLiteral("Trip Route"));
    }
    xcb1 = panelBoxes_.get<QComboBox>(QStringLiteral("xcb1"));
    xcb2 = panelBoxes_.get<QLineEdit>(QStringLiteral("xcb2"));
    xcb4 = panelBoxes_.get<QComboBox>(QStringLiteral("xcb4"));
    xcb2->setToolTip(QStringLiteral("PNR"));
    xcb1->addItems({kElectronic, QStringLiteral("ورقية")});
    xcb4->addItems({"F", "C", "J", "A", "D", "Z", "Y", "B"});
    xcb4->setCurrentText(QStringLiteral("A"));
    auto panelLine = [this](const char* name) { return panelBoxes_.get<QLineEdit>(QLatin1String(name)); };
    xe1 = panelLine("xe1"); xe2 = panelLine("xe2"); xe3 = panelLine("xe3"); xe4 = panelLine("xe4");
    xe5 = panelLine("xe5"); xe6 = panelLine("xe6"); xe7 = panelLine("xe7"); xe77 = panelLine("xe77");
    xe6->setToolTip(QStringLiteral("TOTAL TAX"));
    SpeedButton2 = panelBoxes_.get<QPushButton>(QStringLiteral("SpeedButton2"));
    SpeedButton3 = panelBoxes_.get<QPushButton>(QStringLiteral("SpeedButton3"));
    for (QLineEdit* tax : {xe1, xe2, xe3, xe4, xe5, xe6, xe7, xe77})
        tax->setText(QStringLiteral("0.000"));
    Panel4->adjustSize();
    Panel4->move(7200, 7200);
    Panel4->hide();

    // ---- the pop-up menu
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](const char* name, const QString& caption, const QKeySequence& key) {
        QAction* a = PopupMenu1->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        return a;
    };
    N1 = item("N1", QStringLiteral("بحث عن مزود"), {});
    N3 = item("N3", QStringLiteral("بحث عن عميل"), {});
    N6 = item("N6", QStringLiteral("حفظ"), QKeySequence(Qt::Key_F11));
    Close1 = item("Close1", QStringLiteral("Close"), QKeySequence(Qt::Key_Escape));
    setContextMenuPolicy(Qt::CustomContextMenu);

    // ---- start state: the service section waits for a kind
    Edit4->setText(kOneRate);
    // Closed until loadLists has asked whether this operator may change rates.
    Edit4->setReadOnly(true);
    Prate->setText(kZeroRate);
    Srate->setText(kZeroRate);
    // Extra and discount in the sale currency make sense where that currency differs from the
    // purchase currency; cbbsalecurrExit opens and closes both boxes.
    CE15->setEnabled(false);
    CE16->setEnabled(false);
    enableSection(false);
}

void TUnitedNewAWS::wireHandlers()
{
    vui::connect(this, &QWidget::customContextMenuRequested, this,
                 [this](const QPoint& pos) { PopupMenu1->popup(mapToGlobal(pos)); });
    vui::connect(N1, &QAction::triggered, this, [this] { N1Click(); });
    vui::connect(N3, &QAction::triggered, this, [this] { N3Click(); });
    vui::connect(N6, &QAction::triggered, this, [this] { B1Click(); });
    vui::connect(Close1, &QAction::triggered, this, [this] { Close(); });
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B2, &QPushButton::clicked, this, [this] { B2Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { Close(); });
    vui::connect(BB1, &QPushButton::clicked, this, [this] { BB1Click(); });
    vui::connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    vui::connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    vui::connect(SpeedButton3, &QPushButton::clicked, this, [this] { SpeedButton3Click(); });
    prices_->onModeChanged([this] { calOp(); });

    // ---- parties
    // A customer picked from the list shows its debit limit as a typed one.
    vui::connect(cbbclientglaccno, &QLineEdit::textChanged, this, [this](const QString& account) {
        // The account is written by several routes: a number typed in EE1, a sold service loaded,
        // a form cleared. Hooking the text change gives them one place that keeps the hidden limit
        // in step, and an emptied account empties the limit without a lookup.
        EE4->setText(account.isEmpty() ? QString() : limitText(registration::debitLimitOfAccount(context(), account)));
    });
    vui::onExit(cbb1, [this] { cbb1Exit(); });
    // Keeps the hidden payment id on the row of the visible name; gather reads both. The same link
    // is made below for the two currency lists, while the service list does it in E2Change.
    vui::connect(cbb1, &QComboBox::currentIndexChanged, this, [this](int i) { cbb2->setCurrentIndex(i); });
    vui::onEnter(dtp1, [this] { focusAndDrop(E2); });

    // ---- the service
    vui::connect(E2, &QComboBox::currentIndexChanged, this, [this] { E2Change(); });
    vui::onExit(E2, [this] { E2Exit(); });
    vui::onEnter(E2, [this] { E2Enter(); });
    // The third digit, as in "148", moves the operator on to the document number, and leaving the
    // carrier box then runs its commission proposal. The focus test limits this to typing: a paste
    // or a clear also changes the text but must not pull the focus.
    vui::connect(edtcarrier, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.size() >= 3 && edtcarrier->hasFocus())
            edtdocno->setFocus();
    });
    // The document box is disabled while no service kind is chosen, and a disabled box cannot take
    // the focus; Enter then leaves it where it is.
    vui::onEnter(edtcarrier, [this] {
        if (vui::canFocus(edtdocno))
            edtdocno->setFocus();
    });
    vui::onExit(edtdocno, [this] { edtdocnoExit(); });
    vui::onEnter(edtdocno, [this] { focusAndDrop(cbbstatus, true); });
    vui::onExit(cbbstatus, [this] { cbbstatusExit(); });
    vui::onExit(cbbpaxgae, [this] { cbbpaxgaeExit(); });
    vui::onExit(edtPaxname, [this] { edtPaxnameExit(); });
    vui::onEnter(edtremarks, [this] { focusAndDrop(cbbusersign); });
    vui::onExit(cbbusersign, [this] { cbbusersignExit(); });

    // ---- prices
    vui::onExit(cbbxcurr, [this] { cbbxcurrExit(); });
    vui::connect(cbbxcurr, &QComboBox::currentIndexChanged, this, [this](int i) { EE8->setCurrentIndex(i); });
    vui::onExit(cbbsalecurr, [this] { cbbsalecurrExit(); });
    vui::connect(cbbsalecurr, &QComboBox::currentIndexChanged, this, [this](int i) { XE88->setCurrentIndex(i); });
    vui::onExit(Edit4, [this] { Edit4Exit(); });
    for (QLineEdit* box : {AMZ, CE2, CE3, CE4, CE5, CE6, CE13, CE14, CE15, CE16})
        vui::onExit(box, [this] { calOp(); });
    vui::onExit(AdvEdit1, [this] { AdvEdit1Exit(); });
    // CE14 is read-only for typing, so a double click on it opens the panel where the single taxes
    // are entered.
    vui::onDblClick(CE14, [this] { ShowPC(); });
    prices_->walkSaleRows(cbbsalecurr, B1, [this] { calOp(); });

    // ---- the panel
    for (int i = 2; i <= 5; ++i) {
        // These are route points three to six. After two points, leaving xR3 empty ends the route
        // and jumps to the ticket medium instead of walking nine more boxes. The test for a
        // visible panel matters because a box also loses the focus when the panel is being hidden,
        // and the jump would then aim at a hidden list.
        QLineEdit* route = xR[i];
        vui::onExit(route, [this, route] {
            route->setText(route->text().toUpper());
            if (route->text().isEmpty() && panelShown())
                xcb1->setFocus();
        });
    }
    // Editing one tax discards a typed transaction total, since the two could contradict each
    // other. The total box xe6 is wired separately because leaving it changes no single tax.
    for (QLineEdit* tax : {xe1, xe2, xe3, xe4, xe5, xe7, xe77})
        vui::onExit(tax, [this, tax] { taxBoxExit(tax, true); });
    vui::onExit(xe6, [this] { taxBoxExit(xe6, false); });
    // Enter on the total or on the last tax box closes the panel just as its OK button does.
    vui::onEnter(xe6, [this] { SpeedButton2Click(); });
    vui::onEnter(xe77, [this] { SpeedButton2Click(); });
}

// ---------------------------------------------------------------- opening

void TUnitedNewAWS::FormShow()
{
    // Opening happens once: showing the window again (its sub-window
    // restored) must not reload the lists over what is being typed.
    if (opened_)
        return;
    opened_ = true;
    loadLists();
    // One reading serves the three dates, so they agree even if the day changes while the form
    // opens.
    const QDate today = serverDate();
    dtp1->setDate(today);
    dtpfrom->setDate(today);
    dtpto->setDate(today);
    // The amounts start as a cleared form shows them.
    zeroAmounts();
    Edit4->setText(kOneRate);
    // The local currency is worth one of itself: a service bought (sold)
    // in it saves without its currency box being left first, as the form
    // has no box for that rate.
    const QString local = MF ? MF->GenxCurr : QString();
    if (!local.isEmpty() && cbbxcurr->currentText() == local)
        Prate->setText(kOneRate);
    if (!local.isEmpty() && cbbsalecurr->currentText() == local)
        Srate->setText(kOneRate);
    if (vui::canFocus(CB1))
        CB1->setFocus();
}

void TUnitedNewAWS::loadLists()
{
    TMF& mf = mainWindow();
    const registration::OpeningLists lists =
        registration::openingLists(context(), mf.MyConnection2, mf.GenVTXDataBase, mf.CanModifyxRate);
    // This number is a proposal shown to the operator; SpeedButton1Click is what claims it.
    edttr->setText(lists.trNumber);
    // The sale rate is typed only where the operator may change rates.
    Edit4->setReadOnly(!lists.saleRateEditable);
    cbb1->clear();
    cbb2->clear();
    for (const registration::ListItem& p : lists.paymentTypes) {
        // Name and id are added in the same pass, so row i of cbb2 is the id of row i of cbb1.
        cbb1->addItem(p.text);
        cbb2->addItem(p.value);
    }
    cbb1->setCurrentIndex(cbb1->count() ? 0 : -1);
    // The twin is set by hand: cbb1 went to row 0 when its first entry was added, and setting it
    // to 0 again sends no index change for the twin to follow.
    cbb2->setCurrentIndex(cbb2->count() ? 0 : -1);
    // The visible lists and their twins get the same currencies in the same order, so an index
    // taken from one is valid in the other. An empty list from the server leaves them without a
    // choice.
    for (QComboBox* c : {cbbxcurr, EE8, cbbsalecurr, XE88}) {
        c->clear();
        c->addItems(lists.currencies);
        c->setCurrentIndex(c->count() ? 0 : -1);
    }
    {
        // Filling E2 would otherwise run E2Change as soon as its first entry becomes current,
        // emptying document, carrier and description. With its signal blocked the twin does not
        // follow either, so its index is set next to that of E2 below.
        const QSignalBlocker quiet(E2);
        E2->clear();
        cbbsrvscode->clear();
        for (const registration::ListItem& s : lists.services) {
            E2->addItem(s.text);
            cbbsrvscode->addItem(s.value);
        }
        E2->setCurrentIndex(-1);
        cbbsrvscode->setCurrentIndex(-1);
    }
    cbbusersign->clear();
    cbbusersign->addItems(lists.issuingSigns);
    cbbusersign->setCurrentIndex(-1);
}

// ---------------------------------------------------------------- parties

void TUnitedNewAWS::EE1Exit()
{
    const auto found = registration::customerByNumber(context(), EE1->text().trimmed());
    if (found) {
        EE2->setText(found->name);
        cbbclientglaccno->setText(found->account);
        // Writing the account above has already set the limit through its change handler, unless
        // the account was the same as before and no signal came. Writing the limit found with the
        // customer covers both cases.
        EE4->setText(limitText(found->debitLimit));
    } else {
        // An unknown number empties name, account and limit together, so the previous customer's
        // account cannot stay behind a new number. The vendor box handles an unknown number
        // differently.
        EE2->clear();
        cbbclientglaccno->clear();
        EE4->clear();
    }
}

void TUnitedNewAWS::CB1Exit()
{
    // A number no vendor carries leaves the boxes as they were.
    if (const auto found = registration::activeVendor(context(), CB1->text().trimmed())) {
        CB2->setText(found->name);
        cbbvendglaccno->setText(found->account);
    }
    // The proposal is computed from the boxes, so it comes after vendor name and account are
    // written. Its answer whether to reprice is not needed here, as the pricing runs in either
    // case.
    DisplayComm(services::ProposedCommissions::Moment::VendorLeft);
    calOp();
}

void TUnitedNewAWS::N1Click()
{
    Search_vendors = new TSearch_vendors;
    Search_vendors->PLACE = 3;
    Search_vendors->showEmbedded();
}

void TUnitedNewAWS::N3Click()
{
    Search_Agency = new TSearch_Agency;
    Search_Agency->PLACE = 6;
    Search_Agency->showEmbedded();
}

void TUnitedNewAWS::SpeedButton1Click()
{
    if (vui::messageDlg(kAskTr, vui::MsgType::Confirmation, vui::mbYesNo) != vui::mrYes)
        return;
    // The number shown is claimed together with the sequence number of the last save. Only a
    // successful claim moves the box on to the next proposal; a refusal leaves the number in place
    // to be tried again.
    core::Outcome<> r = registration::claimTrNumber(context(), edttr->text(), GenSeqSn);
    if (!vui::showOutcome(this, r))
        return;
    edttr->setText(registration::proposedTrNumber(context()));
}

// ---------------------------------------------------------------- service kind

bool TUnitedNewAWS::ticketChosen() const
{
    // The ticket is recognised by position: the first entry of the service list. E2Exit, E2Enter
    // and applyPaste count on the same position, so openingLists has to deliver the air ticket
    // first.
    return E2->currentIndex() == 0;
}

void TUnitedNewAWS::E2Change()
{
    // Document, carrier and description belong to the kind chosen before, so a change of kind
    // empties them. Code that sets the kind must therefore fill these boxes afterwards, as
    // applyPaste does, or block the signal, as loadSold does.
    cbbsrvscode->setCurrentIndex(E2->currentIndex());
    edtdocno->clear();
    edtcarrier->clear();
    edtdescription->clear();
}

void TUnitedNewAWS::enableSection(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{edtdocno, cbbstatus, cbbpaxgae, edtPaxname, edtcarrier, dtpfrom,
                                                      dtpto, edtdescription, edtrefno, edtremarks, cbbusersign})
        w->setEnabled(on);
    // Closing the section also closes the paste button, but opening it does not open the button:
    // paste is for tickets, and the callers decide that once the kind is known.
    if (!on)
        BB1->setEnabled(false);
}

void TUnitedNewAWS::E2Exit()
{
    const int kind = E2->currentIndex();
    // With no kind chosen the section is closed and the rest is skipped, leaving lengths and
    // read-only states as they were.
    enableSection(kind >= 0);
    if (kind < 0)
        return;
    const bool ticket = kind == 0;
    edtcarrier->setReadOnly(!ticket);
    // A ticket's description is its route, written by the panel.
    edtdescription->setReadOnly(ticket);
    BB1->setEnabled(ticket);
    // A booking reference of the reservation system has six characters;
    // other services keep theirs within the column.
    edtrefno->setMaxLength(ticket ? 6 : kRefNoLength);
    if (ticket)
        edtcarrier->setFocus();
    else
        edtdocno->setFocus();
}

void TUnitedNewAWS::E2Enter()
{
    // The section opens before the next box is chosen, so Enter reaches it.
    const int kind = E2->currentIndex();
    enableSection(kind >= 0);
    if (kind >= 0) {
        edtcarrier->setReadOnly(kind != 0);
        edtdescription->setReadOnly(kind == 0);
        BB1->setEnabled(kind == 0);
        edtrefno->setMaxLength(kind == 0 ? 6 : kRefNoLength);
    }
    // With no kind chosen the section is disabled and neither box could take the focus, so Enter
    // goes on to the purchase currency.
    if (kind == 0 && vui::canFocus(edtcarrier))
        edtcarrier->setFocus();
    else if (kind > 0 && vui::canFocus(edtdocno))
        edtdocno->setFocus();
    else
        cbbxcurr->setFocus();
}

// ---------------------------------------------------------------- status and the sold service

void TUnitedNewAWS::cbbstatusExit()
{
    // The comparisons with "NW" and "VO" below are case-sensitive; upper-casing first lets a typed
    // "vo" count as a void.
    cbbstatus->setEditText(cbbstatus->currentText().toUpper());
    const QString status = cbbstatus->currentText();
    // Any status other than "NW", an empty one included, is taken to concern a service sold
    // before. It can be looked up once a service code and a document number are given.
    if (status != QStringLiteral("NW") && !cbbsrvscode->currentText().isEmpty() && !edtdocno->text().isEmpty()) {
        // The values are gathered before loadSold overwrites the boxes, so handed_ keeps what was
        // really asked for, along with a count of the lookups.
        const RegistrationValues v = gather();
        handed_.soldAsked = v;
        ++handed_.soldLookups;
        if (const auto sold =
                services::findSoldTicket(context(), v.docNo, v.carrier, true, services::amountPlaces()))
            loadSold(services::soldValuesOf(context(), *sold));
    }
    // This has to follow the loading: loadSold brings in the sold amounts, and a void then sets
    // them to zero. In the opposite order the old prices would come back.
    if (status == QStringLiteral("VO"))
        zeroPrices();
}

void TUnitedNewAWS::loadSold(const services::SoldService& sold)
{
    const RegistrationValues& v = sold.values;
    // A sold value that the list no longer offers is still shown, as free text, instead of being
    // lost or replaced by another entry.
    auto setList = [](QComboBox* box, const QString& text) {
        const int i = box->findText(text);
        if (i >= 0)
            box->setCurrentIndex(i);
        else
            box->setEditText(text);
    };
    // Writing the account also fetches this customer's debit limit through the change handler, so
    // no separate step is needed for it.
    cbbclientglaccno->setText(v.customerAccount);
    EE1->setText(v.customerNo);
    EE2->setText(v.customerName);
    setList(cbbpaxgae, v.paxAge);
    edtPaxname->setText(v.paxName);
    edtdescription->setText(v.description);
    edtrefno->setText(v.refNo);
    edtremarks->setText(v.remarks);
    setList(cbbusersign, v.staffSign);
    for (int i = 0; i < 12; ++i)
        xR[i]->setText(v.route[i]);
    CE1->setText(v.baseFare);
    CE14->setText(v.vendorTaxes);
    // A record from the history fills customer, passenger, route, base fare and taxes and stops
    // here. Vendor, service kind, dates and currencies keep what the operator has entered.
    if (sold.from == services::SoldService::From::History) {
        xe4->setText(v.taxes.xt);
        xe6->setText(v.taxes.total);
        return;  // the ticket history is copied without a recomputation
    }
    cbbvendglaccno->setText(v.vendorAccount);
    CB1->setText(v.vendorNo);
    CB2->setText(v.vendorName);
    {
        // Choosing the kind here must not empty the boxes just loaded.
        const QSignalBlocker quiet(E2);
        // The code is searched in the hidden twin and its row is used for both lists. An unknown
        // code gives -1 and leaves both without a choice.
        const int kind = cbbsrvscode->findText(v.serviceCode);
        E2->setCurrentIndex(kind);
        cbbsrvscode->setCurrentIndex(kind);
    }
    // A sold service without a valid date keeps the date already in the box.
    if (v.from.isValid())
        dtpfrom->setDate(v.from);
    if (v.to.isValid())
        dtpto->setDate(v.to);
    setList(cbbxcurr, v.purchaseCurrency);
    CE13->setText(v.vendorDiscount.value);
    CE13Btn->setText(v.vendorDiscount.percent ? kPercent : kFixed);
    // The stored results are shown first and calOp at the end replaces them with freshly computed
    // ones. If that pricing is refused, the stored figures are what remains on the form.
    CE33->setText(v.results.vendorDiscountAmount);
    CE4->setText(v.companyExtra.value);
    CE4Btn->setText(v.companyExtra.percent ? kPercent : kFixed);
    Edit1->setText(v.results.companyExtraAmount);
    setList(cbbsalecurr, v.saleCurrency);
    Edit4->setText(v.saleRate);
    CE17->setText(v.results.netDue);
    xe1->setText(v.taxes.wv);
    xe2->setText(v.taxes.yr);
    xe3->setText(v.taxes.yq);
    xe4->setText(v.taxes.xt);
    xe5->setText(v.taxes.ly);
    // The total is worked out from the panel's boxes and the status rather than copied, so it has
    // to come after the single taxes above are written.
    xe6->setText(services::taxTotalText(gather().taxes, cbbstatus->currentText()));
    calOp();
}

void TUnitedNewAWS::zeroAmounts()
{
    // These are the boxes that a cleared form shows as zero. The entries CE2, CE13, CE4 and CE5
    // are left out and so stay blank after B2Click, and AMZ is left out because its value is kept
    // from one service to the next.
    prices_->zero({"Edit1", "AdvEdit1", "Edit2", "CE1", "CE3", "CE33", "CE6", "CE9", "CE10", "CE11", "CE12", "CE22",
                   "CE14", "CE15", "CE16", "CE17", "CE18", "CE19"},
                  services::zeroText());
}

void TUnitedNewAWS::zeroPrices()
{
    // The amounts only: the route panel keeps the taxes of the ticket voided,
    // which its tax row records (its OK leaves the void's amounts at 0).
    prices_->zero(services::zeroText());
}

// ---------------------------------------------------------------- staff and field checks

void TUnitedNewAWS::cbbusersignExit()
{
    staffSignExit(cbbusersign, [](const QString& sign) {
        TMF& mf = mainWindow();
        return registration::issuingSign(mf.MyConnection2, mf.GenVTXDataBase, sign);
    });
}

bool TUnitedNewAWS::checkInList(QComboBox* box, bool emptyAllowed)
{
    // The qualified name is needed: inside the class, this member hides the shared function of the
    // same name.
    return services::formparts::checkInList(box, kNotInList, emptyAllowed);
}

void TUnitedNewAWS::cbb1Exit()
{
    checkInList(cbb1, false);
}

void TUnitedNewAWS::cbbpaxgaeExit()
{
    // The list holds "ADT", "CHD" and "INF" and is matched exactly, so "chd" has to be upper-cased
    // before the check. An empty category is accepted.
    cbbpaxgae->setEditText(cbbpaxgae->currentText().toUpper());
    checkInList(cbbpaxgae, true);
}

void TUnitedNewAWS::edtdocnoExit()
{
    edtdocno->setText(edtdocno->text().trimmed());
}

void TUnitedNewAWS::edtcarrierExit()
{
    // Unlike the vendor's exit, this one prices again only when the proposal asks for it.
    if (DisplayComm(services::ProposedCommissions::Moment::CarrierLeft))
        calOp();
}

bool TUnitedNewAWS::DisplayComm(services::ProposedCommissions::Moment moment)
{
    handed_.proposalMoment = moment;
    ++handed_.proposals;
    // The proposal rests on vendor, carrier and the other boxes as they stand at this moment, so a
    // caller that fills them from code must do so first. A discount for which nothing is proposed
    // leaves the operator's entry untouched.
    const services::ProposedCommissions proposal = services::proposedCommissions(context(), gather(), moment);
    if (proposal.vendorDiscount) {
        // Value and mode are written as a pair. The same "5" is five percent under "%" and an
        // amount of five under "=", so a value without its caption would be priced in the mode of
        // the previous entry.
        CE13->setText(proposal.vendorDiscount->value);
        CE13Btn->setText(proposal.vendorDiscount->percent ? kPercent : kFixed);
    }
    if (proposal.customerDiscount) {
        CE5->setText(proposal.customerDiscount->value);
        CE5Btn->setText(proposal.customerDiscount->percent ? kPercent : kFixed);
    }
    return proposal.reprice;
}

// ---------------------------------------------------------------- currencies and rates

void TUnitedNewAWS::cbbxcurrExit()
{
    if (cbbxcurr->currentText().isEmpty())
        return;
    if (cbbxcurr->findText(cbbxcurr->currentText()) < 0) {
        vui::messageDlg(kNotInList, vui::MsgType::Error, vui::mbOK);
        // The list returns to its first currency and the exit ends; the rates in the boxes are not
        // read again for that currency here.
        selectFirst(cbbxcurr);
        return;
    }
    const QString local = MF ? MF->GenxCurr : QString();
    const QString purchase = cbbxcurr->currentText();
    const QString sale = cbbsalecurr->currentText();
    // A missing rate reads as 1 here; the save refuses what must not be 1.
    auto shown = [](const money::Rate& r) { return r.isZero() ? QStringLiteral("1") : r.toString(); };
    // Three rates are refreshed: purchase to local, sale to local, and purchase to sale. No
    // pricing runs here; the new rates take effect at the next step that calls calOp.
    Prate->setText(shown(core::GetExchangeRate(context(), purchase, local)));
    Srate->setText(shown(core::GetExchangeRate(context(), sale, local)));
    const money::Rate saleRate = core::GetExchangeRate(context(), purchase, sale);
    Edit4->setText(shown(saleRate));
    // The hint shows the rate the other way round: 4 in the box gives 0.25 in the hint. A zero
    // rate has no reciprocal, so the hint then shows 1 like the box.
    Edit4->setToolTip(saleRate.isZero() ? kOneRate : saleRate.reciprocal().toString());
}

void TUnitedNewAWS::cbbsalecurrExit()
{
    if (cbbsalecurr->currentText().isEmpty())
        return;
    if (cbbsalecurr->findText(cbbsalecurr->currentText()) < 0) {
        vui::messageDlg(kNotInList, vui::MsgType::Error, vui::mbOK);
        selectFirst(cbbsalecurr);
        return;
    }
    const QString local = MF ? MF->GenxCurr : QString();
    const QString purchase = cbbxcurr->currentText();
    const QString sale = cbbsalecurr->currentText();
    const bool differ = sale != purchase;
    CE15->setEnabled(differ);
    CE16->setEnabled(differ);
    // With one currency on both sides the two boxes are closed, and amounts typed for an earlier
    // sale currency must not stay in them, where gather would still read them into the price.
    if (!differ) {
        CE15->setText(services::zeroText());
        CE16->setText(services::zeroText());
    }
    // Both rates to the local currency must exist before any rate box is written. If either is
    // missing the operator is warned and the method ends, leaving the old rates in place and the
    // form unpriced. cbbxcurrExit is more lenient and shows a missing rate as 1.
    const money::Rate toLocal = core::GetExchangeRate(context(), purchase, local);
    if (toLocal.isZero()) {
        vui::messageDlg(QStringLiteral("يجب تحديد سعر صرف عملة الشراء للعملة المحلية"), vui::MsgType::Warning,
                        vui::mbOK);
        return;
    }
    const money::Rate saleToLocal = core::GetExchangeRate(context(), sale, local);
    if (saleToLocal.isZero()) {
        vui::messageDlg(QStringLiteral("يجب تحديد سعر صرف عملة البيع  للعملة المحلية"), vui::MsgType::Warning,
                        vui::mbOK);
        return;
    }
    const money::Rate saleRate = core::GetExchangeRate(context(), purchase, sale);
    Edit4->setText(saleRate.toString());
    // No purchase-to-sale rate: the hint shows nothing rather than a
    // division by zero.
    Edit4->setToolTip(saleRate.isZero() ? QString() : saleRate.reciprocal().toString());
    Prate->setText(toLocal.toString());
    Srate->setText(saleToLocal.toString());
    calOp();
}

void TUnitedNewAWS::Edit4Exit()
{
    const QString local = MF ? MF->GenxCurr : QString();
    // When the sale is in the local currency, the typed purchase-to-sale rate is also the
    // purchase-to-local rate. Typing 4.85 sets Prate to 4.85 and Srate to 1.000000; otherwise the
    // price and its local amounts would rest on two different rates.
    if (cbbsalecurr->currentText() == local && cbbxcurr->currentText() != local) {
        Prate->setText(Edit4->text());
        Srate->setText(kOneRate);
    }
    calOp();
}

void TUnitedNewAWS::AdvEdit1Exit()
{
    // A typed transaction total gives the taxes when none are entered yet.
    const int places = money::placesOf(services::zeroText());
    const auto total = services::readAmount(AdvEdit1->text(), places);
    const auto base = services::readAmount(CE1->text(), places);
    const auto taxes = services::readAmount(CE14->text(), places);
    // If one of the three texts cannot be read as an amount, no taxes are derived; calOp below
    // still runs and reports what it refuses.
    if (total && base && taxes) {
        const QString status = cbbstatus->currentText().trimmed().toUpper();
        if (const auto derived = services::taxesFromTotal(status, *total, *base, *taxes)) {
            const QString text = derived->rounded(places).format(services::zeroText());
            CE14->setText(text);
            // The derived sum is also put in the XT box, so that the panel adds up to the same
            // taxes as CE14. The total follows, because gather has to read the new XT.
            xe4->setText(text);
            xe6->setText(services::taxTotalText(gather().taxes, status));
        }
    }
    calOp();
}

// ---------------------------------------------------------------- pricing

void TUnitedNewAWS::calOp()
{
    // The whole form is priced at once, so it does not matter which box was left. handed_ keeps
    // the values priced and counts the runs.
    const RegistrationValues v = gather();
    handed_.priced = v;
    ++handed_.pricings;
    auto r = services::priceBoxes(v);
    if (r.saved()) {
        // A success forgets the last refusal. If the same mistake is made again later, its message
        // is shown again rather than taken as already told.
        lastPriceMessage_.clear();
        writeResults(r.numbers);
        return;
    }
    // The pricing runs after every amount box; the same refusal is told
    // once, not at every box the operator passes.
    if (!r.message.isEmpty() && r.message != lastPriceMessage_) {
        lastPriceMessage_ = r.message;
        vui::showOutcome(this, r);
    }
}

void TUnitedNewAWS::writeResults(const services::PriceResults& r)
{
    // A fixed entry's amount box shows the entry as typed, an entry the
    // clear button emptied as empty.
    auto entered = [](QLineEdit* amount, const QLineEdit* entry, const QPushButton* mode, const QString& computed) {
        // The caption decides how the box next to the entry is filled, so this has to run with the
        // mode buttons already set for the entry they belong to.
        amount->setText(services::amountBoxText(services::modeOfCaption(mode->text()), entry->text(), computed,
                                                services::EmptyEntry::AsTyped));
    };
    entered(CE22, CE2, CE2Btn, r.vendorCommissionAmount);
    entered(CE33, CE13, CE13Btn, r.vendorDiscountAmount);
    entered(Edit1, CE4, CE4Btn, r.companyExtraAmount);
    entered(Edit2, CE5, CE5Btn, r.customerDiscountAmount);
    // gather reads these boxes back as the results of the service, so the save takes the figures
    // shown here. After a refused pricing this method is not reached and the earlier figures stay.
    CE3->setText(r.dueToVendor);
    CE6->setText(r.dueFromCustomer);
    CE17->setText(r.netDue);
    CE9->setText(r.dueToVendorLocal);
    CE10->setText(r.saleExtraLocal);
    CE11->setText(r.saleDiscountLocal);
    CE12->setText(r.netDueLocal);
    CE18->setText(r.companyExtraLocal);
    CE19->setText(r.customerDiscountLocal);
}

// ---------------------------------------------------------------- the panel

bool TUnitedNewAWS::panelShown() const
{
    // This is also false while the form itself is not on screen, since a widget counts as visible
    // only if its ancestors are shown.
    return Panel4->isVisible();
}

void TUnitedNewAWS::ShowPC()
{
    // The panel is a child of the form but belongs to no layout, so it is placed by hand, and
    // raise puts it above the boxes it covers.
    Panel4->move(8, 145);
    Panel4->show();
    Panel4->raise();
    xR[0]->setFocus();
}

void TUnitedNewAWS::hidePanel()
{
    Panel4->move(7200, 7200);
    Panel4->hide();
}

void TUnitedNewAWS::HidePC()
{
    // hidePanel alone does not set the focus; B2Click uses it directly because it needs the focus
    // on the vendor box, not on the description.
    hidePanel();
    edtdescription->setFocus();
}

void TUnitedNewAWS::edtPaxnameExit()
{
    // For a ticket, the route and taxes are asked for right after the passenger name. If the panel
    // is already open, it is not shown again, which would throw the focus back to the first route
    // point.
    if (ticketChosen() && !panelShown())
        ShowPC();
}

void TUnitedNewAWS::taxBoxExit(QLineEdit* box, bool clearsTotal)
{
    // The box is put in the company's format before the taxes are gathered, so that an emptied box
    // enters the total as 0.
    box->setText(taxBoxText(box->text(), services::zeroText()));
    // A typed transaction total gives way once the breakdown is edited.
    if (clearsTotal)
        AdvEdit1->setText(services::zeroText());
    xe6->setText(services::taxTotalText(gather().taxes, cbbstatus->currentText()));
}

void TUnitedNewAWS::SpeedButton2Click()
{
    const QString zero = services::zeroText();
    // Enter on the last tax box comes here while that box still has the focus, so its exit has not
    // yet updated the total. The total is also needed in the zero format, because takeRoutePanel
    // compares its text with zero.
    xe6->setText(services::taxTotalText(gather().taxes, cbbstatus->currentText()));
    std::array<QString, 12> points;
    for (int i = 0; i < 12; ++i)
        points[i] = xR[i]->text();
    const bool taken = takeRoutePanel(ticketChosen(), services::routeText(points), xe6, CE14, edtdescription, zero);
    // A void keeps its taxes on the panel for its tax row, not as amounts.
    if (cbbstatus->currentText() == services::kVoid)
        CE14->setText(zero);
    // The pricing waits until a void has had its taxes set to zero; before that, it would count
    // the panel's taxes as an amount due.
    if (taken)
        calOp();
    HidePC();
}

void TUnitedNewAWS::SpeedButton3Click()
{
    vwin::openUrl(QUrl(helpVideoUrl()));
}

// ---------------------------------------------------------------- keys

bool TUnitedNewAWS::FormKeyDown(QKeyEvent* event)
{
    // Combinations with Ctrl or Alt are left to the usual key handling; Shift is not tested, so
    // Shift+F11 saves as well.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_F11:
        vui::runGuarded([this] { B1Click(); }, this);
        return true;
    case Qt::Key_Escape:
        Close();
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------- gathering

RegistrationValues TUnitedNewAWS::gather() const
{
    RegistrationValues v;
    v.vendorNo = CB1->text();
    v.vendorName = CB2->text();
    v.vendorAccount = cbbvendglaccno->text();
    // A list without a choice has index -1, which is read as the first issue type.
    v.issueType = qMax(0, xcb3->currentIndex());
    v.customerNo = EE1->text();
    v.customerName = EE2->text();
    v.customerAccount = cbbclientglaccno->text();
    v.debitLimit = EE4->text();
    v.payTypeName = cbb1->currentText();
    v.payTypeId = cbb2->currentText();
    v.date = dtp1->date();
    v.trNo = edttr->text();

    v.serviceIndex = E2->currentIndex();
    v.serviceName = E2->currentText();
    v.serviceCode = cbbsrvscode->currentText();
    v.carrier = edtcarrier->text();
    v.docNo = edtdocno->text();
    v.status = cbbstatus->currentText();
    v.paxAge = cbbpaxgae->currentText();
    v.paxName = edtPaxname->text();
    v.from = dtpfrom->date();
    v.to = dtpto->date();
    v.description = edtdescription->text();
    v.exchangedTicket = edt1->text();
    v.refNo = edtrefno->text();
    v.remarks = edtremarks->text();
    v.staffSign = cbbusersign->currentText();
    // The hint of the staff box holds what staffSignExit found for the sign, so it goes along as
    // the result of that check. A sign put in by code has not been through the check until its box
    // is left.
    v.staffSignChecked = cbbusersign->toolTip();

    v.purchaseCurrency = cbbxcurr->currentText();
    const services::BoxTexts t = prices_->texts();
    const auto percent = [](const QString& caption) { return services::modeOfCaption(caption) == services::Mode::Percent; };
    v.baseFare = t.baseFare;
    v.transactionTotal = AdvEdit1->text();
    v.vendorTaxes = t.taxes;
    // An entry is the text as typed plus the meaning of its button: "5" with "%" becomes a value
    // of 5 marked as a percentage, and with "=" the same text is a fixed amount.
    v.vendorCommission = {t.vendorCommission, percent(t.vendorCommissionMode)};
    v.vendorDiscount = {t.vendorDiscount, percent(t.vendorDiscountMode)};
    v.vendorFixed = t.vendorFixed;
    v.companyExtra = {t.customerExtra, percent(t.customerExtraMode)};
    v.customerDiscount = {t.customerDiscount, percent(t.customerDiscountMode)};
    v.saleCurrency = cbbsalecurr->currentText();
    v.saleRate = t.saleRate;
    v.saleExtra = t.saleExtra;
    v.saleDiscount = t.saleDiscount;
    v.purchaseToLocal = t.purchaseRate;
    v.saleToLocal = t.saleLocalRate;
    // The initialiser is positional, so the order of the boxes is the order of the members; a box
    // moved here would silently put its figure under another result. The order is the one in which
    // writeResults fills the boxes.
    v.results = {CE22->text(), CE33->text(), Edit1->text(), Edit2->text(), CE3->text(),  CE6->text(), CE17->text(),
                 CE9->text(),  CE10->text(), CE11->text(),  CE12->text(),  CE18->text(), CE19->text()};

    for (int i = 0; i < 12; ++i)
        v.route[i] = xR[i]->text();
    v.ticketMedium = xcb1->currentText();
    v.flight = xcb2->text();
    v.bookingClass = xcb4->currentText();
    // This too goes by position: CP and PE (xe7 and xe77) come before the total xe6, unlike the
    // numbering of the names.
    v.taxes = {xe1->text(), xe2->text(), xe3->text(), xe4->text(), xe5->text(), xe7->text(), xe77->text(), xe6->text()};
    v.lastSeqSn = GenSeqSn;
    return v;
}

// ---------------------------------------------------------------- save and clear

void TUnitedNewAWS::B1Click()
{
    const RegistrationValues values = gather();
    handed_.saved = values;
    ++handed_.saves;
    // The save works on the values gathered above, converted into a service here. If the
    // conversion is refused, the form keeps its contents and nothing has been written.
    services::NewService service;
    if (core::Outcome<> read = services::newServiceOf(values, service); !vui::showOutcome(this, read))
        return;
    service.settings = services::serviceSettings();
    {
        // The button stays closed while the save runs and while its debt
        // question is asked; the answer Yes saves past the limit.
        B1->setEnabled(false);
        // The destructor reopens the button however the block is left: after a save, at the early
        // return of a refused one, or when an exception passes through. The block ends before the
        // next question, so the button is open again by then.
        const struct Enable {
            QPushButton* b;
            ~Enable() { b->setEnabled(true); }
        } enable{B1};
        services::SaveOutcome r = services::saveNewService(context(), service);
        if (!vui::showOutcome(this, r))
            return;
        // Kept for later: SpeedButton1Click passes this number when claiming a TR number, and
        // gather hands it on as the last one saved.
        GenSeqSn = r.numbers.seqsn;
    }
    // Any answer but Yes clears the form for a wholly new service; Yes keeps the data and goes on
    // below.
    if (vui::messageDlg(services::savedQuestion(), vui::MsgType::Confirmation, vui::mbYesNo) != vui::mrYes) {
        B2Click();
        return;
    }
    // The next service with the same data: the next document number, a new
    // passenger and a new TR number.
    services::NewService saved;
    saved.docno = edtdocno->text();
    saved.paxName = edtPaxname->text();
    auto next = services::nextWithSameData(saved);
    vui::showOutcome(this, next);
    edtPaxname->setText(next.numbers.paxName);
    edtdocno->setText(next.numbers.docno);
    // The document number has been changed by code, so the status exit is run by hand. With "NW"
    // it looks nothing up; with another status the new number is searched for, and a void gets its
    // amounts set to zero again.
    cbbstatusExit();
    edttr->setText(registration::proposedTrNumber(context()));
    edtPaxname->setFocus();
}

void TUnitedNewAWS::B2Click()
{
    // The focus goes to the vendor box first, so that no box it passes on
    // its way (as the boxes it sits in are disabled) runs its exit on the
    // emptied form.
    CB1->setFocus();
    const QString zero = services::zeroText();
    // The dates and the fixed vendor amount keep their values.
    emptyBoxes(this, {AMZ});
    // The fixed lists hold a choice as they did when the form opened: the
    // next service is saved with its issue type and ticket medium.
    for (QComboBox* box : {xcb1, xcb3})
        box->setCurrentIndex(0);
    // This comes after emptyBoxes, which has just blanked these same boxes; in the other order the
    // zeros would be wiped again.
    zeroAmounts();
    // The emptied vendor and carrier are what the operator starts from: a
    // vendor typed or pasted next is a new one and proposes its commissions.
    vui::markEntered(CB1);
    vui::markEntered(edtcarrier);
    // The modes and rates of a cleared service, as the save defines it: an
    // entry typed after the clear is never a percentage left over from the
    // last service.
    const services::NewService fresh = services::cleared(services::NewService{});
    CE2Btn->setText(services::captionOf(fresh.pricing.vendorCommission.mode));
    CE13Btn->setText(services::captionOf(fresh.pricing.vendorDiscount.mode));
    CE4Btn->setText(services::captionOf(fresh.pricing.customerExtra.mode));
    CE5Btn->setText(services::captionOf(fresh.pricing.customerDiscount.mode));
    Prate->setText(fresh.pricing.purchaseRate.toString());
    Srate->setText(fresh.pricing.saleLocalRate.toString());
    for (QComboBox* box : {cbbxcurr, EE8, cbbsalecurr, XE88})
        box->setCurrentIndex(box->count() ? 0 : -1);
    // Writing the rate from code does not run Edit4Exit, so Prate and Srate keep the values set
    // just above.
    Edit4->setText(zero);
    BB1->setEnabled(false);
    edtdescription->setReadOnly(false);
    for (QLineEdit* tax : {xe1, xe2, xe3, xe4, xe5, xe6, xe7, xe77})
        tax->setText(zero);
    // With the last refusal forgotten, the first one of the next service is shown even if it reads
    // the same.
    lastPriceMessage_.clear();
    hidePanel();
    // The service section keeps its state: it follows the service box when
    // the operator next leaves it.
    edttr->setText(registration::proposedTrNumber(context()));
    cbb1->setCurrentIndex(cbb1->count() ? 0 : -1);
    cbb2->setCurrentIndex(cbb2->count() ? 0 : -1);
    CB1->setFocus();
}

// ---------------------------------------------------------------- paste

void TUnitedNewAWS::BB1Click()
{
    const QString text = QApplication::clipboard()->text();
    // The text is read before anything is cleared: a text the reader
    // refuses leaves the form as it was.
    auto r = services::readPaste(mainWindow().MyConnection2, text);
    if (!vui::showOutcome(this, r))
        return;
    const services::PastedTicket& t = r.numbers;
    // Every value that must convert is checked before a box is written.
    const int places = money::placesOf(services::zeroText());
    const bool dateOk = readDate(t.issueDate).isValid();
    // A ticket that gives an equivalent amount is priced from it instead of from its fare.
    // applyPaste makes the same choice again, and the two must stay alike, because only the amount
    // checked here is known to convert.
    const QString fare = t.equivAmount.isEmpty() ? t.fare : t.equivAmount;
    const auto fareAmount = money::Amount::parse(fare.trimmed(), places, {true, false});
    const auto total = money::Amount::parse(t.totalPrice.trimmed(), places, {true, false});
    if (!dateOk || !fareAmount || !total) {
        // One value is named in the message, the first that fails in the order issue date, fare,
        // total.
        const QString bad = !dateOk ? t.issueDate : !fareAmount ? fare : t.totalPrice;
        vui::messageDlg(QStringLiteral("'%1' قيمة غير صحيحة في نص التذكرة، لم يتم لصق شيء").arg(bad),
                        vui::MsgType::Error, vui::mbOK);
        return;
    }
    // The clearing waits until everything has been checked. The ticket is held apart from the
    // boxes, so emptying them does not touch it.
    B2Click();
    Memo1->setPlainText(text);
    applyPaste(t);
}

void TUnitedNewAWS::applyPaste(const services::PastedTicket& t)
{
    const int places = money::placesOf(services::zeroText());
    // The air ticket; the paste button stays closed until the operator
    // passes through the service box again.
    E2->setCurrentIndex(E2->count() ? 0 : -1);
    // Choosing the kind just above ran E2Change, which empties document, carrier and description.
    // These boxes are therefore filled after it; filled earlier, they would be lost.
    for (int i = 0; i < 12; ++i)
        xR[i]->setText(t.route[i].toUpper());
    std::array<QString, 12> points;
    for (int i = 0; i < 12; ++i)
        points[i] = xR[i]->text();
    const QString route = services::routeText(points);
    dtp1->setDate(readDate(t.issueDate));
    // Setting the text does not run the status exit, so a paste does not search for a sold ticket
    // or set a void's amounts to zero at this step.
    cbbstatus->setEditText(t.status);
    edtcarrier->setText(t.carrier);
    edtdocno->setText(t.ticketNo);
    edtrefno->setText(t.bookingRef);
    cbbpaxgae->setEditText(t.paxAge);
    edtPaxname->setText(t.paxName);
    edtdescription->setText(route);
    cbbusersign->setEditText(t.staffSign);
    const bool equiv = !t.equivAmount.isEmpty();
    const QString fare = equiv ? t.equivAmount : t.fare;
    const QString currency = equiv ? t.equivCurrency : t.fareCurrency;
    CE1->setText(fare.trimmed());
    // MatchFixedString ignores case, so "usd" in the ticket finds "USD". A currency that is not in
    // the list gives -1 and leaves the box without a choice.
    const int c = cbbxcurr->findText(currency, Qt::MatchFixedString);
    cbbxcurr->setCurrentIndex(c);
    auto amountOf = [places](const QString& text) {
        return money::Amount::parse(text.trimmed(), places, {true, false});
    };
    // A total of 1200.500 over a fare of 1000.000 gives taxes of 200.500. Both results are
    // dereferenced without a test, which holds because BB1Click has parsed the same texts with the
    // same options; another caller would have to check them first.
    const QString taxText = (*amountOf(t.totalPrice) - *amountOf(fare)).format(services::zeroText());
    AdvEdit1->setText(t.totalPrice.trimmed());
    CE14->setText(taxText);
    // The ticket text gives the taxes here as one sum, so it goes whole into XT and into the
    // total. The panel's OK then yields the same vendor taxes again.
    xe4->setText(taxText);
    xe6->setText(taxText);
    calOp();
    // CE3 is a result of the pricing just run, so the copy must follow calOp. The next successful
    // pricing replaces CE6 with its own figure.
    CE6->setText(CE3->text());
    cbbsalecurr->setCurrentIndex(cbbsalecurr->count() ? 0 : -1);
    // Called by hand because no focus leaves the box. It reads the rates for the pasted currency
    // and prices again, unless a rate to the local currency is missing.
    cbbsalecurrExit();
    xcb1->setCurrentIndex(0);
    xcb3->setCurrentIndex(0);
    // The customer is left for the operator to enter. Emptying the account also empties its debit
    // limit through the change handler.
    EE1->clear();
    cbbclientglaccno->clear();
    // The vendor is found by the IATA number in the ticket. If none matches, the three vendor
    // boxes are left empty to be filled by hand.
    if (const auto vendor = tickets::vendorByIata(context(), t.iataNo)) {
        cbbvendglaccno->setText(vendor->glAccount);
        CB1->setText(vendor->code);
        CB2->setText(vendor->name);
    } else {
        CB1->clear();
        CB2->clear();
        cbbvendglaccno->clear();
    }
    // The commissions depend on vendor and carrier, so they are proposed once both are in their
    // boxes, and the pricing that follows takes them in.
    DisplayComm(services::ProposedCommissions::Moment::Pasted);
    calOp();
    // The pasted sign was set as plain text and has not been looked up. With the focus placed
    // here, the operator's leaving the box runs that check.
    cbbusersign->setFocus();
}
