/*
 * Runs the form that finds stored services, shows them one at a time and saves the operator's
 * edits. BB1Click() fills rows_ (values to show) and loaded_ (snapshots by serial) together;
 * showRow() puts one row into the boxes, prices it and keeps the result in shown_. An edit is
 * whatever makes gather() differ from shown_, and Post() turns that difference into core input,
 * checks it, saves it and searches again. While filling_ is set, the handlers that keep boxes in
 * step stay still. FormShow() has to load the lists before a search, as many values are found by
 * list position.
 */
#include "services/ModifyUnitedform.h"

#include "platform/clock/Clock.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Scrolling.h"
#include "platform/ui/ShowOutcome.h"
#include "refdata/Search_Agency.h"
#include "refdata/Search_vendors.h"
#include "services/RegistrationValues.h"
#include "services/core/Pricing.h"
#include "shell/FormTable.h"
#include "shell/MF.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

vui::FormRef<TModifyUnitedform> ModifyUnitedform;

using services::ModifyValues;
using vui::BoxKind;
using vui::KeyFilter;

namespace {

const QString kNotInList = QStringLiteral("هذا الاختيار غير موجود");
const QString kNotFound = QStringLiteral("لم يتم العثور على اي معاملة وفق شروط البحث المحددة");
const QString kBadRate = QStringLiteral("سعر الصرف غير صحيح");
const QString kZeroKey = QStringLiteral("لا يمكن تعديل معاملة برقم مرجعي يساوي صفر");
const QString kOneRate = QStringLiteral("1.000000");
const QString kRateFormat = QStringLiteral("0.000000");

// One slot shared by all forms of this class. useContext() sets it and the constructor copies it,
// so a form already built is not touched by a later change.
std::optional<core::Context>& contextForNewForms()
{
    static std::optional<core::Context> context;
    return context;
}


// Serves both as the format of an amount and as the text of an empty one. With 0.000 a box shows
// three decimals, and places() gives 3.
QString zero()
{
    return services::modifyZeroText();
}

int places()
{
    return money::placesOf(zero());
}

QString shownAmount(const money::Amount& a)
{
    return a.format(zero());
}

// The route: the twelve points joined with "-", every "--" removed in one
// pass from the left, the last character dropped when the length is even
// (a trailing "-" after three-letter codes), and a lone "-" emptied.
QString routeText(const std::array<QString, 12>& points)
{
    // Three codes and nine empty points join to 20 characters, AAA-BBB-CCC followed by nine
    // dashes. Removing the pairs takes eight of those dashes and leaves AAA-BBB-CCC with one dash
    // behind it, 12 characters. Two codes end in ten dashes, which all go, and AAA-BBB remains.
    QString joined = QStringList(points.begin(), points.end()).join(QLatin1Char('-'));
    joined.replace(QStringLiteral("--"), QString());
    // A number n of three-letter codes with single dashes between them makes 4n - 1 characters,
    // which is odd. An even length therefore means that one trailing dash is left.
    if (joined.size() % 2 == 0 && !joined.isEmpty())
        joined.chop(1);
    // Twelve empty points give eleven dashes; five pairs go and this one remains.
    if (joined == QStringLiteral("-"))
        joined.clear();
    return joined;
}

QString localCurrency()
{
    return mainContext().localCurrency;
}

QDate today()
{
    return vclock::serverNow().date();
}

// Selects the entry with that text; a text the list lacks is shown as typed
// in a list that takes typing, and leaves a pick-only list without entry.
void setListText(QComboBox* box, const QString& text)
{
    // MatchFixedString compares the whole text but ignores case, so usd selects USD and the box
    // then shows the spelling of the list.
    const int i = box->findText(text, Qt::MatchFixedString);
    // Has to come before the text is set: choosing no entry also empties the edit field of a list
    // that takes typing.
    box->setCurrentIndex(i);
    if (i < 0 && box->isEditable())
        box->setEditText(text);
}

// The entry whose hidden key (a twin list) is `key`.
void selectByKey(QComboBox* names, const QList<services::LookupItem>& items, const QString& key)
{
    // Works only if the box was filled from these items in the same order, since the position
    // found here is used in the box. With keys 1, 3 and 5, key 3 selects entry 1; an unknown key
    // leaves no entry.
    int at = -1;
    for (int i = 0; i < items.size(); ++i)
        if (items[i].key == key) {
            at = i;
            break;
        }
    names->setCurrentIndex(at);
}

// The way back from selectByKey(). No entry (-1) gives an empty key, which gather() turns into the
// number 0.
QString keyAt(const QList<services::LookupItem>& items, int index)
{
    return index >= 0 && index < items.size() ? items[index].key : QString();
}

// Text that cannot be read gives a zero amount, and the box's name goes into bad. Only the first
// such name is kept, so the message names the first box in reading order. A caller that passes no
// bad cannot tell such a zero from a real one, which is enough for comparing but not for saving.
money::Amount amountIn(const QLineEdit* box, QString* bad)
{
    if (const auto a = services::readAmount(box->text(), money::kMaxPlaces))
        return *a;
    if (bad && bad->isEmpty())
        *bad = box->objectName();
    return {};
}

// Keeps to the same rule as amountIn(): an unreadable rate is zero, and the first bad box is
// named.
money::Rate rateIn(const QLineEdit* box, QString* bad)
{
    if (const auto r = services::readRate(box->text()))
        return *r;
    if (bad && bad->isEmpty())
        *bad = box->objectName();
    return {};
}

} // namespace

// Touches only forms built afterwards. An empty context sends them back to that of the main
// window.
void TModifyUnitedform::useContext(std::optional<core::Context> context)
{
    contextForNewForms() = std::move(context);
}

const core::Context& TModifyUnitedform::context() const
{
    return own_ ? *own_ : mainWindow().context();
}

// The order matters. The context is copied first, then the boxes are made, and only then are the
// handlers connected: they use the box members, and the changes that building causes in the lists
// must not reach them.
TModifyUnitedform::TModifyUnitedform(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("ModifyUnitedform"));
    setWindowTitle(QStringLiteral("تعديل خدمة"));
    own_ = contextForNewForms();
    buildForm();
    wireHandlers();
    vui::selectWhenEntered(this);
}

TModifyUnitedform::~TModifyUnitedform() = default;

// ---------------------------------------------------------------- building

void TModifyUnitedform::buildForm()
{
    // Each box gets its member by the name in its specification. Post() also looks a box up by
    // that name to quote its text, so renaming a box means changing the specification, the member
    // lookup and the names used in the pricing code together.
    auto* outer = new QVBoxLayout(this);

    // ---- the filter panel
    auto* filters = new QGroupBox(QStringLiteral("شروط البحث"), this);
    filters->setObjectName(QStringLiteral("FilterPanel"));
    auto* filterGrid = new QGridLayout(filters);
    outer->addWidget(filters);
    // An entry gives name, caption, kind and grid cell; the box name further on is where Enter
    // leads, as from DTP11 to DTP22 and from there to BB1. ComboBox3 has no cell because it is
    // never shown.
    filterBoxes_ = vui::buildBoxes(this, filterGrid, {
        {"CheckBox4",  QStringLiteral("من تاريخ"),      BoxKind::Check, 0, 0},
        {"DTP11",      {},                              BoxKind::Date,  0, 1, 1, 0, "DTP22"},
        {"DTP22",      QStringLiteral("الي تاريخ"),     BoxKind::Date,  0, 2, 1, 0, "BB1"},
        {"CheckBox2",  QStringLiteral("نوع العملة"),    BoxKind::Check, 0, 3},
        {"ComboBox2",  {},                              BoxKind::Combo, 0, 4, 1, 0, "BB1"},
        {"CHB2",       QStringLiteral("رقم المستند"),   BoxKind::Check, 1, 0},
        {"Edit8",      {},                              BoxKind::Edit,  1, 1, 1, 0, "BB1", KeyFilter::None, 20},
        {"CHB3",       QStringLiteral("اسم الجهة "),    BoxKind::Check, 1, 2},
        {"Edit5",      {},                              BoxKind::Edit,  1, 3, 1, 0, "BB1", KeyFilter::Digits},
        {"Edit6",      {},                              BoxKind::Edit,  1, 4, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"Edit7",      {},                              BoxKind::Edit,  1, 5, 1, 0, "BB1", KeyFilter::Digits},
        {"CHB4",       QStringLiteral("البيـــــــــان"), BoxKind::Check, 2, 0},
        {"Edit9",      {},                              BoxKind::Edit,  2, 1, 1, 0, "BB1", KeyFilter::None, 75},
        {"CHB5",       QStringLiteral("حسب المزود"),    BoxKind::Check, 2, 2},
        {"CB11",       {},                              BoxKind::Combo, 2, 3, 1, 0, "BB1", KeyFilter::Digits},
        {"CB22",       {},                              BoxKind::Combo, 2, 4, 1, 0, "BB1"},
        {"CB33",       {},                              BoxKind::Combo, 2, 5, 1, 0, "BB1", KeyFilter::Digits},
        {"CHB6",       QStringLiteral("الخدمة"),        BoxKind::Check, 3, 0},
        {"ComboBox1",  {},                              BoxKind::List,  3, 1, 1, 0, "BB1"},
        {"CheckBox1",  QStringLiteral("الحالة"),        BoxKind::Check, 3, 2},
        {"CheckBox3",  QStringLiteral("ش. الناقلة"),    BoxKind::Check, 3, 4},
        {"Edit10",     {},                              BoxKind::Edit,  3, 5, 1, 0, "BB1", KeyFilter::Digits, 3},
        {"CheckBox5",  QStringLiteral("ر. الحجز"),      BoxKind::Check, 4, 0},
        {"Edit11",     {},                              BoxKind::Edit,  4, 1, 1, 0, "BB1", KeyFilter::None, 6},
        {"BB1",        QStringLiteral("عرض"),           BoxKind::Button, 4, 3},
        {"BB2",        QStringLiteral("تراجع"),         BoxKind::Button, 4, 4},
        {"BB4",        QStringLiteral("خروج"),          BoxKind::Button, 4, 5},
        {"ComboBox3",  {},                              BoxKind::List},
    });
    // The text of an item is the status itself, which criteria() hands to the filter unchanged. A
    // caption in its place would need a mapping there.
    CheckListEdit1 = new QListWidget(filters);
    CheckListEdit1->setObjectName(QStringLiteral("CheckListEdit1"));
    CheckListEdit1->setFlow(QListView::LeftToRight);
    for (const char* status : {"NW", "EX", "VO", "RF"}) {
        auto* item = new QListWidgetItem(QLatin1String(status), CheckListEdit1);
        // Without the selectable flag a click can only tick an item, not mark it.
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
    }
    vui::showAllItems(CheckListEdit1);
    filterGrid->addWidget(CheckListEdit1, 3, 7);

    auto fcheck = [this](const char* n) { return filterBoxes_.get<QCheckBox>(QLatin1String(n)); };
    auto fline = [this](const char* n) { return filterBoxes_.get<QLineEdit>(QLatin1String(n)); };
    auto fcombo = [this](const char* n) { return filterBoxes_.get<QComboBox>(QLatin1String(n)); };
    auto fdate = [this](const char* n) { return filterBoxes_.get<vui::DateEdit>(QLatin1String(n)); };
    CheckBox4 = fcheck("CheckBox4"); CheckBox2 = fcheck("CheckBox2"); CHB2 = fcheck("CHB2"); CHB3 = fcheck("CHB3");
    CHB4 = fcheck("CHB4"); CHB5 = fcheck("CHB5"); CHB6 = fcheck("CHB6"); CheckBox1 = fcheck("CheckBox1");
    CheckBox3 = fcheck("CheckBox3"); CheckBox5 = fcheck("CheckBox5");
    DTP11 = fdate("DTP11"); DTP22 = fdate("DTP22");
    ComboBox2 = fcombo("ComboBox2"); ComboBox1 = fcombo("ComboBox1"); ComboBox3 = fcombo("ComboBox3");
    CB11 = fcombo("CB11"); CB22 = fcombo("CB22"); CB33 = fcombo("CB33");
    Edit8 = fline("Edit8"); Edit5 = fline("Edit5"); Edit6 = fline("Edit6"); Edit7 = fline("Edit7");
    Edit9 = fline("Edit9"); Edit10 = fline("Edit10"); Edit11 = fline("Edit11");
    BB1 = filterBoxes_.get<QPushButton>(QStringLiteral("BB1"));
    BB2 = filterBoxes_.get<QPushButton>(QStringLiteral("BB2"));
    BB4 = filterBoxes_.get<QPushButton>(QStringLiteral("BB4"));
    // Holds the service codes at the same positions as the names in ComboBox1. criteria() reads
    // the code from here, so the two must be filled and moved together.
    ComboBox3->hide();

    // ---- the shown service, in the order Enter walks it. It scrolls with
    // its prices where the screen is short; the search's buttons above it
    // and the navigator below it stay in sight.
    auto* shown = new QVBoxLayout;
    auto* grid = new QGridLayout;
    shown->addLayout(grid);
    // E22 holds the codes of the service names in E2, and CB1, CB2 and CB3 show one vendor in
    // three ways, as EE1 to EE3 show one customer. The handlers keep each group on one entry.
    boxes_ = vui::buildBoxes(this, grid, {
        {"CB1",   QStringLiteral("رقم المزود"),   BoxKind::List,  0, 0, 1, 0, "CB3"},
        {"CB2",   {},                             BoxKind::List,  0, 1},
        {"CB3",   {},                             BoxKind::Combo, 0, 2, 1, 0, "E1", KeyFilter::None, 20},
        {"E1",    QStringLiteral("طلب الاصدار"),  BoxKind::Edit,  0, 3, 1, 0, "EE1"},
        {"EE1",   QStringLiteral("رقم العميل"),   BoxKind::List,  1, 0, 1, 0, "EE3"},
        {"EE2",   {},                             BoxKind::List,  1, 1},
        {"EE3",   {},                             BoxKind::Combo, 1, 2, 1, 0, "DTP1", KeyFilter::None, 20},
        {"DTP1",  QStringLiteral("التاريخ"),      BoxKind::Date,  1, 3, 1, 0, "E22"},
        {"E22",   {},                             BoxKind::List,  2, 0, 1, 0, "Edit3"},
        {"E2",    QStringLiteral("نوع الخدمة"),   BoxKind::List,  2, 1},
        {"Edit3", QStringLiteral("ش. الناقلة"),   BoxKind::Edit,  2, 2, 1, 0, "E3", KeyFilter::Digits, 3},
        {"E3",    QStringLiteral("رقم المستند"),  BoxKind::Edit,  2, 3, 1, 0, "E4", KeyFilter::None, 20},
        {"E4",    QStringLiteral("الحالة"),       BoxKind::List,  3, 0, 1, 0, "E5"},
        {"E5",    QStringLiteral("العمر"),        BoxKind::List,  3, 1, 1, 0, "E6"},
        {"E6",    QStringLiteral("الاسم"),        BoxKind::Edit,  3, 2, 2, 0, "DTP2", KeyFilter::None, 75},
        {"DTP2",  QStringLiteral("من "),          BoxKind::Date,  4, 0, 1, 0, "DTP3"},
        {"DTP3",  QStringLiteral("الى"),          BoxKind::Date,  4, 1, 1, 0, "E9"},
        {"E9",    QStringLiteral("البيــــان"),    BoxKind::Edit,  4, 2, 2, 0, "E10", KeyFilter::None, 200},
        {"E10",   QStringLiteral("رقم الحجز"),    BoxKind::Edit,  5, 0, 1, 0, "E7", KeyFilter::None, 20},
        {"dbedtrefno", QStringLiteral("التذكرة المستبدلة"), BoxKind::Edit, 5, 1, 1, 0, nullptr, KeyFilter::None, 20},
        {"E7",    QStringLiteral("ملاحظات"),      BoxKind::Edit,  5, 2, 2, 0, nullptr, KeyFilter::None, 200},
        {"DBEdit1", QStringLiteral("رمز الموظف"), BoxKind::Edit,  6, 0, 1, 0, nullptr, KeyFilter::None, 50},
        {"DBEdit2", QStringLiteral("المشغل"),     BoxKind::Edit,  6, 1, 1, 0, nullptr, KeyFilter::None, 50},
        {"dblkcbbclientglaccno", QStringLiteral("طريقة السداد"), BoxKind::List, 6, 2},
        {"dblkcbbBName", QStringLiteral("الفرع"), BoxKind::List,  6, 3},
    });

    // ---- prices: the pricing panel, with the two currency lists and the
    // settlement numbers of this form in its rows
    prices_ = new services::PricingPanel(this, {{
        {"E8",    QStringLiteral("عملة الشراء"),  BoxKind::Combo, 0, 0, 1, 0, "CE1", KeyFilter::None, 10},
        {"CE1",   QStringLiteral("اساسي مزود"),   BoxKind::Edit,  0, 1, 1, 0, "CE14", KeyFilter::Decimal},
        {"CE14",  QStringLiteral("ضرائب مزود"),   BoxKind::Edit,  0, 2, 1, 0, "CE2", KeyFilter::None, 0, true},
        {"CE3",   QStringLiteral("المستحق للمزود"), BoxKind::Edit, 0, 3, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"CE2",   QStringLiteral("عمولة للمزود"), BoxKind::Edit,  1, 0, 1, 0, "CE2Type", KeyFilter::Decimal},
        {"CE2Type", {},                           BoxKind::List,  1, 1, 1, 0, "CE13"},
        {"CE22",  {},                             BoxKind::Edit,  1, 2, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"AMZ",   QStringLiteral("م. ثابت للمزود"), BoxKind::Edit, 1, 3, 1, 0, "CE4", KeyFilter::Decimal},
        {"CE13",  QStringLiteral("تخفيض من المزود"), BoxKind::Edit, 2, 0, 1, 0, "CE13Type", KeyFilter::Decimal},
        {"CE13Type", {},                          BoxKind::List,  2, 1, 1, 0, "AMZ"},
        {"CE33",  {},                             BoxKind::Edit,  2, 2, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"CE6",   QStringLiteral("المستحق على العميل"), BoxKind::Edit, 2, 3, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"CE4",   QStringLiteral("م. اضافي على العميل"), BoxKind::Edit, 3, 0, 1, 0, "CE4Type", KeyFilter::Decimal},
        {"CE4Type", {},                           BoxKind::List,  3, 1, 1, 0, "CE5"},
        {"Edit1", {},                             BoxKind::Edit,  3, 2, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"CE5",   QStringLiteral("تخفيض للعميل"), BoxKind::Edit,  4, 0, 1, 0, "CE5Type", KeyFilter::Decimal},
        {"CE5Type", {},                           BoxKind::List,  4, 1, 1, 0, "XE8"},
        {"Edit2", {},                             BoxKind::Edit,  4, 2, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"XE8",   QStringLiteral("عملة البيع"),   BoxKind::Combo, 5, 0, 1, 0, nullptr, KeyFilter::None, 10},
        {"Edit4", QStringLiteral("سعر الصرف"),    BoxKind::Edit,  5, 1, 1, 0, nullptr, KeyFilter::Decimal},
        {"CE15",  QStringLiteral("اضافي بعملة البيع"), BoxKind::Edit, 5, 2, 1, 0, "CE16", KeyFilter::Decimal},
        {"CE16",  QStringLiteral("تخفيض بعملة البيع"), BoxKind::Edit, 5, 3, 1, 0, "BB1", KeyFilter::Decimal},
        {"CE17",  QStringLiteral("صافي المستحق"), BoxKind::Edit,  6, 0, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"DBEdit3", QStringLiteral("تسوية مزود"), BoxKind::Edit,  6, 1, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"DBEdit4", QStringLiteral("تسوية عميل"), BoxKind::Edit,  6, 2, 1, 0, nullptr, KeyFilter::None, 0, true},
    }, services::PricingPanel::ModeBoxes::Lists,
       {"CE1", "CE14", "CE2", "CE22", "CE13", "CE33", "AMZ", "CE3", "CE4", "Edit1", "CE5", "Edit2", "CE6", "CE15",
        "CE16", "CE17", "CE10", "CE11", "CE9", "CE18", "CE19", "CE12"},
       this, KeyFilter::Decimal});
    shown->addWidget(prices_);
    shown->addStretch(1);
    outer->addWidget(vui::scrollingBoxes(this, shown), 1);
    // E8 belongs to the pricing panel, which is built after these boxes, so the step from E7 to it
    // is connected by hand.
    vui::onEnter(boxes_["E7"], [this] { E8->setFocus(); });
    auto line = [this](const char* n) { return boxes_.get<QLineEdit>(QLatin1String(n)); };
    auto combo = [this](const char* n) { return boxes_.get<QComboBox>(QLatin1String(n)); };
    auto date = [this](const char* n) { return boxes_.get<vui::DateEdit>(QLatin1String(n)); };
    CB1 = combo("CB1"); CB2 = combo("CB2"); CB3 = combo("CB3"); E1 = line("E1");
    EE1 = combo("EE1"); EE2 = combo("EE2"); EE3 = combo("EE3"); DTP1 = date("DTP1");
    E22 = combo("E22"); E2 = combo("E2"); Edit3 = line("Edit3"); E3 = line("E3"); E4 = combo("E4"); E5 = combo("E5");
    E6 = line("E6"); DTP2 = date("DTP2"); DTP3 = date("DTP3"); E9 = line("E9"); E10 = line("E10");
    DTP1->setDocumentDate(true);
    dbedtrefno = line("dbedtrefno"); E7 = line("E7"); DBEdit1 = line("DBEdit1"); DBEdit2 = line("DBEdit2");
    dblkcbbclientglaccno = combo("dblkcbbclientglaccno"); dblkcbbBName = combo("dblkcbbBName");
    const vui::Boxes& priceBoxes = prices_->boxes();
    E8 = priceBoxes.get<QComboBox>(QStringLiteral("E8"));
    XE8 = priceBoxes.get<QComboBox>(QStringLiteral("XE8"));
    DBEdit3 = priceBoxes.get<QLineEdit>(QStringLiteral("DBEdit3"));
    DBEdit4 = priceBoxes.get<QLineEdit>(QStringLiteral("DBEdit4"));
    // Copies the panel's box pointers into the part of the form that has the same type, so that
    // the code below can use CE1, Prate and the others as members of the form. It has to run
    // before the first use of such a member, which is the colouring a few lines down.
    static_cast<services::PricingBoxes&>(*this) = *prices_;
    DBEdit2->setEnabled(false);
    E4->addItems({"NW", "VO", "EX", "RF", "MD"});
    E5->addItems({"ADT", "CHD", "INF"});
    // Computed amounts are drawn on light green.
    for (QLineEdit* computed : {CE22, CE33, CE3, Edit1, Edit2, CE6, CE17, CE14})
        computed->setStyleSheet(QStringLiteral("background-color: #AEFFAE;"));

    // ---- hidden: the branch keys twinned with the branch list
    hiddenBoxes_ = vui::buildBoxes(this, nullptr, {
        {"dbcbbBID", {}, BoxKind::List, vui::kHidden},
    });
    // Holds the branch number at the position of the name in dblkcbbBName. gather() reads the
    // number from here.
    dbcbbBID = hiddenBoxes_.get<QComboBox>(QStringLiteral("dbcbbBID"));

    // ---- the navigator
    DBNavigator1 = new QWidget(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    auto* nav = new QHBoxLayout(DBNavigator1);
    auto navButton = [this, nav](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, DBNavigator1);
        b->setObjectName(QLatin1String(name));
        nav->addWidget(b);
        return b;
    };
    nbFirst = navButton("nbFirst", QStringLiteral("|<"));
    nbPrior = navButton("nbPrior", QStringLiteral("<"));
    nbNext = navButton("nbNext", QStringLiteral(">"));
    nbLast = navButton("nbLast", QStringLiteral(">|"));
    nbPost = navButton("nbPost", QStringLiteral("✓"));
    nbRefresh = navButton("nbRefresh", QStringLiteral("↻"));
    nbPost->setToolTip(QStringLiteral("حفظ التعديل"));
    nav->addStretch(1);
    outer->addWidget(DBNavigator1);

    // ---- the tax and route panel, kept outside the visible area until shown
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* flight = new QWidget;
    flight->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(flight, QStringLiteral("Flight"));
    PageControl1->addTab(new QWidget, QStringLiteral("Hotels"));
    PageControl1->addTab(new QWidget, QStringLiteral("Insurance"));
    auto* panelGrid = new QGridLayout(flight);
    static const char* const routeNames[12] = {"mr1", "mr2", "mr3", "mr4", "mr5", "mr6",
                                               "mr7", "mr8", "mr9", "mr10", "mr11", "mr12"};
    QList<vui::BoxSpec> panel;
    // Two rows of six: i = 6, the box mr7, lands in row 1, column 0. Enter runs through the points
    // and leaves the last one for xcb4.
    for (int i = 0; i < 12; ++i)
        panel.append({routeNames[i], i == 0 ? QStringLiteral("المسار") : QString(), BoxKind::Edit, i / 6, i % 6, 1,
                      48, i < 11 ? routeNames[i + 1] : "xcb4", KeyFilter::None, 3});
    panel.append({
        {"xcb2",      QStringLiteral("الرحلة"),  BoxKind::Combo, 2, 0, 1, 90, nullptr, KeyFilter::None, 10},
        {"xcb4",      QStringLiteral("الدرجة"),  BoxKind::Combo, 2, 1, 1, 50, "Mxe1", KeyFilter::None, 5},
        {"DBlookcb1", QStringLiteral("تذكرة"),   BoxKind::List,  2, 2, 1, 90},
        {"DBlookcb2", QStringLiteral("الاصدار"), BoxKind::List,  2, 3, 1, 90},
        {"Mxe1",      QStringLiteral("WV"),      BoxKind::Edit,  3, 0, 1, 70, "Mxe2"},
        {"Mxe2",      QStringLiteral("YR"),      BoxKind::Edit,  3, 1, 1, 70, "Mxe3"},
        {"Mxe3",      QStringLiteral("YQ"),      BoxKind::Edit,  3, 2, 1, 70, "Mxe4"},
        {"Mxe4",      QStringLiteral("XT"),      BoxKind::Edit,  3, 3, 1, 70, "Mxe5"},
        {"Mxe5",      QStringLiteral("LY"),      BoxKind::Edit,  4, 0, 1, 70, "Mxe6"},
        {"Mxe6",      QStringLiteral("CP"),      BoxKind::Edit,  4, 1, 1, 70, "Mxe7"},
        {"Mxe7",      QStringLiteral("PE"),      BoxKind::Edit,  4, 2, 1, 70, "mxe8"},
        {"mxe8",      QStringLiteral("Tax"),     BoxKind::Edit,  4, 3, 1, 70, nullptr, KeyFilter::None, 0, true},
        {"SpeedButton2", QStringLiteral("OK"),   BoxKind::Button, 5, 0},
    });
    panelBoxes_ = vui::buildBoxes(PageControl1, panelGrid, panel);
    for (int i = 0; i < 12; ++i)
        mr[i] = panelBoxes_.get<QLineEdit>(QLatin1String(routeNames[i]));
    auto pline = [this](const char* n) { return panelBoxes_.get<QLineEdit>(QLatin1String(n)); };
    auto pcombo = [this](const char* n) { return panelBoxes_.get<QComboBox>(QLatin1String(n)); };
    xcb2 = pcombo("xcb2"); xcb4 = pcombo("xcb4"); DBlookcb1 = pcombo("DBlookcb1"); DBlookcb2 = pcombo("DBlookcb2");
    Mxe1 = pline("Mxe1"); Mxe2 = pline("Mxe2"); Mxe3 = pline("Mxe3"); Mxe4 = pline("Mxe4"); Mxe5 = pline("Mxe5");
    Mxe6 = pline("Mxe6"); Mxe7 = pline("Mxe7"); mxe8 = pline("mxe8");
    SpeedButton2 = panelBoxes_.get<QPushButton>(QStringLiteral("SpeedButton2"));
    xcb2->addItems({QStringLiteral("دولية"), QStringLiteral("محلية")});
    xcb4->addItems({"F", "C", "J", "A", "D", "Z", "Y", "B"});
    // The panel is in no layout, so nothing else gives it the size of its contents.
    PageControl1->adjustSize();
    PageControl1->move(3950, 290);
    PageControl1->hide();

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
    N2 = item("N2", QStringLiteral("بحث عن عميل"), {});
    Close1 = item("Close1", QStringLiteral("Close"), QKeySequence(Qt::Key_Escape));
    setContextMenuPolicy(Qt::CustomContextMenu);

    // Has to be the last step, since clearRow() reads all the boxes through gather(). It leaves no
    // current row and an empty shown_ to compare with.
    clearRow();
}

void TModifyUnitedform::wireHandlers()
{
    vui::connect(this, &QWidget::customContextMenuRequested, this,
                 [this](const QPoint& pos) { PopupMenu1->popup(mapToGlobal(pos)); });
    vui::connect(N1, &QAction::triggered, this, [this] { N1Click(); });
    vui::connect(N2, &QAction::triggered, this, [this] { N2Click(); });
    vui::connect(Close1, &QAction::triggered, this, [this] { Close(); });
    vui::connect(BB1, &QPushButton::clicked, this, [this] { BB1Click(); });
    vui::connect(BB2, &QPushButton::clicked, this, [this] { BB2Click(); });
    vui::connect(BB4, &QPushButton::clicked, this, [this] { Close(); });
    // The four targets may lie outside the rows, such as -1 before the first one. moveTo() brings
    // them back into range and does nothing when there are no rows.
    vui::connect(nbFirst, &QPushButton::clicked, this, [this] { moveTo(0); });
    vui::connect(nbPrior, &QPushButton::clicked, this, [this] { moveTo(current_ - 1); });
    vui::connect(nbNext, &QPushButton::clicked, this, [this] { moveTo(current_ + 1); });
    vui::connect(nbLast, &QPushButton::clicked, this, [this] { moveTo(rowCount() - 1); });
    vui::connect(nbPost, &QPushButton::clicked, this, [this] { Post(); });
    // With IsDisplayed at 1 the search stays on the service in GenUSN and does not announce how
    // many it found.
    vui::connect(nbRefresh, &QPushButton::clicked, this, [this] {
        IsDisplayed = 1;
        BB1Click();
    });

    // ---- the filter panel: a ticked filter takes the focus to its box
    const QList<std::pair<QCheckBox*, QWidget*>> ticks = {
        {CheckBox4, DTP11}, {CheckBox2, ComboBox2}, {CHB2, Edit8},    {CHB3, Edit5},   {CHB4, Edit9},
        {CHB5, CB11},       {CHB6, ComboBox1},      {CheckBox1, CheckListEdit1}, {CheckBox3, Edit10},
        {CheckBox5, Edit11}};
    for (const auto& [check, box] : ticks) {
        if (check == CheckBox4)
            continue;
        vui::connect(check, &QCheckBox::toggled, this, [box](bool on) {
            if (on && vui::canFocus(box))
                box->setFocus();
        });
    }
    vui::onExit(Edit5, [this] { Edit5Exit(); });
    // The three vendor filter lists, and the service names with their codes,
    // stay on one entry.
    for (QComboBox* c : {CB11, CB22, CB33})
        vui::connect(c, &QComboBox::editTextChanged, this, [this, c] { syncVendorBoxes(c); });
    // One direction is enough: ComboBox3 is hidden, so the operator cannot move it.
    vui::connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this](int i) { ComboBox3->setCurrentIndex(i); });

    // ---- the shown service
    vui::connect(CB1, &QComboBox::activated, this, [this] { syncVendorBoxes(CB1); });
    vui::connect(CB2, &QComboBox::activated, this, [this] { syncVendorBoxes(CB2); });
    // CB1 and CB2 report only a choice made by the operator, but CB3 takes typing and reports
    // every change of its text, also one made by code. syncVendorBoxes() therefore blocks the
    // signals of all three while it sets them. The customer boxes below work the same way.
    vui::connect(CB3, &QComboBox::currentTextChanged, this, [this] { syncVendorBoxes(CB3); });
    vui::connect(EE1, &QComboBox::activated, this, [this] { syncCustomerBoxes(EE1); });
    vui::connect(EE2, &QComboBox::activated, this, [this] { syncCustomerBoxes(EE2); });
    vui::connect(EE3, &QComboBox::currentTextChanged, this, [this] { syncCustomerBoxes(EE3); });
    // Each follows the other quietly: an editable list set to no entry
    // reports a change again, and the two would call each other for ever
    // (a service whose kind has left the list).
    auto follow = [](QComboBox* to, int i) {
        const QSignalBlocker quiet(to);
        to->setCurrentIndex(i);
    };
    vui::connect(E2, &QComboBox::currentIndexChanged, this, [this, follow](int i) { follow(E22, i); });
    vui::connect(E22, &QComboBox::currentIndexChanged, this, [this, follow](int i) { follow(E2, i); });
    vui::connect(dblkcbbBName, &QComboBox::currentIndexChanged, this,
                 [this](int i) { dbcbbBID->setCurrentIndex(i); });
    vui::onExit(E4, [this] { E4Exit(); });
    vui::onExit(E8, [this] { E8Exit(); });
    vui::connect(XE8, &QComboBox::currentTextChanged, this, [this] { XE8Change(); });
    vui::onExit(XE8, [this] { XE8Exit(); });
    vui::onExit(Edit4, [this] { Edit4Exit(); });
    vui::onExit(Prate, [this] { PrateExit(); });
    vui::onExit(Srate, [this] { SrateExit(); });
    // Leaving one of these boxes prices the whole service again. CE14 and the rate boxes have
    // handlers of their own, because something must be put right in them before the pricing.
    for (QLineEdit* box : {CE1, CE2, CE4, CE5, CE13, AMZ, CE15, CE16, CE10, CE11})
        vui::onExit(box, [this] { calOp(); });
    vui::onExit(CE14, [this] {
        if (CE14->text().trimmed().isEmpty())
            CE14->setText(zero());
        calOp();
    });
    prices_->onModeChanged([this] { calOp(); });
    vui::onDblClick(CE14, [this] { ShowPanel(true); });
    vui::onDblClick(E9, [this] { ShowPanel(false); });
    vui::onDblClick(CE3, [this] { CE3DblClick(); });
    vui::onDblClick(CE6, [this] { CE6DblClick(); });
    vui::onDblClick(DBEdit3, [this] { DBEdit3DblClick(); });
    vui::onDblClick(DBEdit4, [this] { DBEdit4DblClick(); });

    // Enter where the sale-currency boxes may be closed.
    vui::onEnter(XE8, [this] {
        if (vui::canFocus(CE15))
            CE15->setFocus();
        else
            Edit4->setFocus();
    });
    vui::onEnter(Edit4, [this] {
        if (vui::canFocus(CE15))
            CE15->setFocus();
        else
            CE17->setFocus();
    });

    // ---- the tax and route panel
    for (QLineEdit* route : mr) {
        vui::onExit(route, [route] { route->setText(route->text().toUpper()); });
    }
    for (QLineEdit* tax : {Mxe1, Mxe2, Mxe3, Mxe4, Mxe5, Mxe6, Mxe7}) {
        vui::allowDigitsOnly(tax, QStringLiteral(".-"));
        // One decimal point at most.
        vui::onKeyPress(tax, [tax](QKeyEvent* event) {
            // A point that replaces a selection holding the old one is not refused: with 12.50
            // fully selected, a typed point is let through.
            return event->text() == QLatin1String(".") && tax->text().contains(QLatin1Char('.'))
                   && !tax->selectedText().contains(QLatin1Char('.'));
        });
        vui::onExit(tax, [this, tax] { taxBoxExit(tax); });
    }
    vui::connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
}

// ---------------------------------------------------------------- opening

void TModifyUnitedform::FormShow()
{
    // Runs once per form. Showing the form again keeps its lists, its rows and an edit in
    // progress.
    if (opened_)
        return;
    opened_ = true;
    // With both at 0 a search reports its result, and the status filter reads the ticked list
    // instead of GenStatusin1.
    WhoCallMe = 0;
    GenFlag = 0;
    // Installation 80 keeps the customer of a service to its top level.
    const core::Context& ctx = mainContext();
    // At company 80 level 3 is locked and level 4 is not. Disabled boxes can still be set by code,
    // so showRow() goes on showing the customer.
    const bool customerLocked = ctx.compId == 80 && ctx.operatorLevel < 4;
    for (QComboBox* c : {EE1, EE2, EE3})
        c->setEnabled(!customerLocked);
    loadLists();
    // Filling the lists chose their first entries: the boxes of the shown
    // service stay empty until a service is loaded.
    clearRow();
    const QDate d = today();
    // These dates come after clearRow() has taken shown_, so they differ from it. That does not
    // count as an edit, because modified() is false while no row is current.
    for (vui::DateEdit* box : {DTP11, DTP22, DTP1, DTP2, DTP3})
        box->setDate(d);
}

// Fills the boxes from one reading of the lists. Boxes that show the same thing in different forms
// get their entries in the same loop, so that position i means the same entry in each; a new twin
// list has to be filled there too.
void TModifyUnitedform::loadLists()
{
    lists_ = services::modifyLists();
    // The handlers of these five boxes set other lists, and while the lists are being refilled
    // their positions do not match yet.
    const QSignalBlocker q1(E2), q2(E22), q3(ComboBox1), q4(CB3), q5(EE3);
    for (QComboBox* c : {ComboBox1, ComboBox3, E2, E22, E8, XE8, ComboBox2, EE3, CB11, CB22, CB33, CB3, CB1, CB2,
                         EE1, EE2, dbcbbBID, dblkcbbBName, dblkcbbclientglaccno, CE2Type, CE13Type, CE4Type,
                         CE5Type, DBlookcb1, DBlookcb2})
        c->clear();
    for (const auto& s : lists_.services) {
        ComboBox1->addItem(s.text);
        ComboBox3->addItem(s.key);
        E2->addItem(s.text);
        E22->addItem(s.key);
    }
    for (QComboBox* c : {E8, XE8, ComboBox2})
        c->addItems(lists_.currencies);
    // EE3 has only the accounts offered to this operator, EE1 and EE2 have all customers. Their
    // positions therefore differ, and syncCustomerBoxes() has to go through lists_.customers by
    // account.
    EE3->addItems(lists_.customerAccounts);
    for (const auto& c : lists_.customers) {
        EE1->addItem(c.number);
        EE2->addItem(c.name);
    }
    for (const auto& v : lists_.vendors) {
        CB1->addItem(v.code);
        CB2->addItem(v.name);
        // CB1 and CB2 hold all vendors, the other four only the active ones. With vendors A, B
        // (inactive) and C, C is entry 2 in CB1 but entry 1 in CB3. An index of CB1 therefore fits
        // lists_.vendors, while an index of CB3 does not.
        if (v.active) {
            CB11->addItem(v.code);
            CB22->addItem(v.name);
            CB33->addItem(v.account);
            CB3->addItem(v.account);
        }
    }
    for (const auto& b : lists_.branches) {
        dbcbbBID->addItem(b.key);
        dblkcbbBName->addItem(b.text);
    }
    for (const auto& p : lists_.payTypes)
        dblkcbbclientglaccno->addItem(p.text);
    for (QComboBox* kind : {CE2Type, CE13Type, CE4Type, CE5Type})
        kind->addItems(lists_.discountKinds);
    for (const auto& t : lists_.ticketTypes)
        DBlookcb1->addItem(t.text);
    for (const auto& t : lists_.flightTypes)
        DBlookcb2->addItem(t.text);
    // Adding the first entry selects it, and a filter list has to start without one. ComboBox3 is
    // named here as well because the signals of ComboBox1 are blocked and do not move it.
    for (QComboBox* c : {ComboBox1, ComboBox3, ComboBox2, CB11, CB22, CB33})
        c->setCurrentIndex(-1);
}

// ---------------------------------------------------------------- keeping lists in step

void TModifyUnitedform::syncVendorBoxes(QComboBox* from)
{
    // showRow() sets all the vendor boxes itself, in its own order.
    if (filling_)
        return;
    // The three filter lists hold the same active vendors in the same order, so the position found
    // in one is right for the others. Text typed halfway matches no entry and leaves the others
    // where they are.
    if (from == CB11 || from == CB22 || from == CB33) {
        const int i = from->findText(from->currentText());
        if (i < 0)
            return;
        for (QComboBox* c : {CB11, CB22, CB33}) {
            if (c == from || c->currentIndex() == i)
                continue;
            // Without this, the changed text of the second list would call this method again for
            // the first.
            const QSignalBlocker quiet(c);
            c->setCurrentIndex(i);
        }
        return;
    }
    const QSignalBlocker q1(CB1), q2(CB2), q3(CB3);
    if (from == CB3) {
        // CB3 may hold a typed account that is not in its list, so the text is looked up and not
        // the position. If vendors share an account the last one counts, as in showRow(); an
        // unknown account leaves number and name empty.
        int at = -1;
        for (int i = 0; i < lists_.vendors.size(); ++i)
            if (lists_.vendors[i].account == CB3->currentText())
                at = i;
        CB1->setCurrentIndex(at);
        CB2->setCurrentIndex(at);
        return;
    }
    // Number and name have equal positions, and these fit lists_.vendors too. The account of an
    // inactive vendor is not in the list of CB3, so setListText() shows it as typed text.
    const int i = from->currentIndex();
    (from == CB1 ? CB2 : CB1)->setCurrentIndex(i);
    if (i >= 0 && i < lists_.vendors.size())
        setListText(CB3, lists_.vendors[i].account);
}

void TModifyUnitedform::syncCustomerBoxes(QComboBox* from)
{
    if (filling_)
        return;
    const QSignalBlocker q1(EE1), q2(EE2), q3(EE3);
    // The account decides: it is looked up among all customers, also those that EE3 does not
    // offer, and gives number and name their common position. From either of those two the way
    // back is by position, as with the vendors.
    if (from == EE3) {
        int at = -1;
        for (int i = 0; i < lists_.customers.size(); ++i)
            if (lists_.customers[i].account == EE3->currentText())
                at = i;
        EE1->setCurrentIndex(at);
        EE2->setCurrentIndex(at);
        return;
    }
    const int i = from->currentIndex();
    (from == EE1 ? EE2 : EE1)->setCurrentIndex(i);
    if (i >= 0 && i < lists_.customers.size())
        setListText(EE3, lists_.customers[i].account);
}

// A code that is not in the list leaves both boxes without an entry. gather() then reads an empty
// code for shown_ and again at the post; the two are equal, and applyChanges() keeps the stored
// code. A service whose kind has left the list can thus be changed without losing it.
void TModifyUnitedform::selectService(const QString& code)
{
    const int i = E22->findText(code);
    E22->setCurrentIndex(i);
    E2->setCurrentIndex(i);
}

// ---------------------------------------------------------------- finding

services::ModifyCriteria TModifyUnitedform::criteria() const
{
    services::ModifyCriteria c;
    c.to = DTP22->date();
    if (CheckBox4->isChecked())
        c.from = DTP11->date();
    // A ticked filter with an empty box sets no condition, and neither does a filled box whose
    // tick is missing.
    auto filled = [](const QCheckBox* check, const QString& text) -> std::optional<QString> {
        if (!check->isChecked() || text.isEmpty())
            return std::nullopt;
        return text;
    };
    c.currency = filled(CheckBox2, ComboBox2->currentText());
    c.docNo = filled(CHB2, Edit8->text());
    c.customerAccount = filled(CHB3, Edit7->text());
    c.paxName = filled(CHB4, Edit9->text());
    c.vendorAccount = filled(CHB5, CB33->currentText());
    // The box with the names is ComboBox1; the condition needs the code from its hidden twin.
    c.serviceCode = filled(CHB6, ComboBox3->currentText());
    if (CheckBox1->isChecked()) {
        // With GenFlag at 1 the status comes from GenStatusin1 and the ticked list is not read. An
        // empty text there means no condition on the status.
        if (GenFlag == 1) {
            if (!GenStatusin1.isEmpty())
                c.statuses << GenStatusin1;
        } else {
            for (int i = 0; i < CheckListEdit1->count(); ++i)
                if (CheckListEdit1->item(i)->checkState() == Qt::Checked)
                    c.statuses << CheckListEdit1->item(i)->text();
        }
    }
    c.carrier = filled(CheckBox3, Edit10->text());
    c.refNo = filled(CheckBox5, Edit11->text());
    return c;
}

// Searches with the filter panel and shows one of the services found. WhoCallMe silences the
// messages, and IsDisplayed at 1 keeps the form on the service in GenUSN; a search that shows a
// row sets both back to 0. An edit that has not been posted is dropped with the old rows, so a
// caller that wants to keep it has to post first.
void TModifyUnitedform::BB1Click()
{
    const qint64 keep = GenUSN;
    // The found services replace the form's rows: their snapshots replace
    // every one kept before. One batch load: a fixed number of statements
    // however many are found.
    rows_.clear();
    loaded_.clear();
    // Criteria that can match nothing give no filter. The loading is then skipped, and the form
    // goes on as with a search that found nothing.
    if (const std::optional<services::ServiceFilter> filter = services::filterOf(criteria()))
        for (const services::LoadedService& l : services::loadServices(context(), *filter)) {
            loaded_.insert(l.sn, l);
            rows_.append(services::valuesOf(l));
        }
    // The old position would point into the new rows, so no row is current until showRow() sets
    // one.
    current_ = -1;
    if (rows_.isEmpty()) {
        if (!WhoCallMe)
            vui::messageDlg(kNotFound, vui::MsgType::Warning, vui::mbOK);
        GenUSN = 0;
        clearRow();
        return;
    }
    // A reload after a change stays on the changed service.
    int row = 0;
    // The service is looked for by its serial, since its position may have moved. If the edit took
    // it out of the filter, for example through a new status, it is not among the rows and the
    // first one is shown.
    if (IsDisplayed == 1)
        for (int i = 0; i < rows_.size(); ++i)
            if (rows_[i].usn == keep)
                row = i;
    showRow(row);
    if (!WhoCallMe && IsDisplayed != 1)
        vui::messageDlg(QStringLiteral("تم العثور على عدد ") + QString::number(rows_.size()) + QStringLiteral(" معاملة"),
                        vui::MsgType::Information, vui::mbOK);
    IsDisplayed = 0;
    WhoCallMe = 0;
}

void TModifyUnitedform::Edit5Exit()
{
    // An empty number leaves name and account alone, so that an account typed straight into Edit7
    // is kept.
    const QString number = Edit5->text().trimmed();
    if (number.isEmpty())
        return;
    if (const auto found = services::filterCustomer(mainWindow().context(), number)) {
        Edit6->setText(found->name);
        Edit7->setText(found->account);
    } else {
        // Removes the customer found before, whose account would otherwise still be searched for.
        Edit6->clear();
        Edit7->clear();
    }
}

// ---------------------------------------------------------------- showing one service

void TModifyUnitedform::showRow(int row)
{
    if (row < 0 || row >= rows_.size())
        return;
    const ModifyValues& v = rows_[row];
    current_ = row;
    // Setting the boxes one by one fires their handlers while half of them still show the previous
    // service. The flag stops those that would move the vendor and customer lists or clear the
    // sale rate.
    filling_ = true;
    {
        const QSignalBlocker q1(XE8);
        E1->setText(v.tr);
        // The account is what the service stores; number and name are then found by it in the full
        // lists. The handler that normally does this is muted here.
        setListText(CB3, v.vendorAccount);
        int vendorAt = -1;
        for (int i = 0; i < lists_.vendors.size(); ++i)
            if (lists_.vendors[i].account == v.vendorAccount)
                vendorAt = i;
        CB1->setCurrentIndex(vendorAt);
        CB2->setCurrentIndex(vendorAt);
        setListText(EE3, v.customerAccount);
        int customerAt = -1;
        for (int i = 0; i < lists_.customers.size(); ++i)
            if (lists_.customers[i].account == v.customerAccount)
                customerAt = i;
        EE1->setCurrentIndex(customerAt);
        EE2->setCurrentIndex(customerAt);
        DTP1->setDate(v.date);
        selectService(v.serviceCode);
        Edit3->setText(v.carrier);
        E3->setText(v.docNo);
        setListText(E4, v.status);
        setListText(E5, v.paxAge);
        E6->setText(v.paxName);
        // A service without these dates shows its own date in both. That is not taken for an edit,
        // since shown_ is gathered after the boxes are filled, and the stored fields stay without
        // dates.
        DTP2->setDate(v.from.isValid() ? v.from : v.date);
        DTP3->setDate(v.to.isValid() ? v.to : v.date);
        E9->setText(v.description);
        E10->setText(v.refNo);
        dbedtrefno->setText(v.exchangedTicket);
        E7->setText(v.remarks);
        DBEdit1->setText(v.staffSign);
        DBEdit2->setText(v.operatorId);
        selectByKey(dblkcbbclientglaccno, lists_.payTypes, QString::number(v.payType));
        selectByKey(dblkcbbBName, lists_.branches, QString::number(v.officeId));
        dbcbbBID->setCurrentIndex(dblkcbbBName->currentIndex());

        setListText(E8, v.purchaseCurrency);
        CE1->setText(shownAmount(v.baseFare));
        // The stored kind is turned into its caption, and the caption is looked up in the kind
        // list, so a changed order of that list does no harm. A caption that is missing there
        // leaves the kind without an entry.
        auto kinded = [](QLineEdit* value, QComboBox* kind, const services::KindedAmount& k) {
            value->setText(shownAmount(k.value));
            kind->setCurrentIndex(kind->findText(services::captionOf(services::Mode(k.kind))));
        };
        kinded(CE2, CE2Type, v.vendorCommission);
        CE22->setText(shownAmount(v.vendorCommissionAmount));
        kinded(CE13, CE13Type, v.vendorDiscount);
        CE33->setText(shownAmount(v.vendorDiscountAmount));
        AMZ->setText(shownAmount(v.vendorFixed));
        kinded(CE4, CE4Type, v.customerExtra);
        Edit1->setText(shownAmount(v.customerExtraAmount));
        kinded(CE5, CE5Type, v.customerDiscount);
        Edit2->setText(shownAmount(v.customerDiscountAmount));
        setListText(XE8, v.saleCurrency);
        CE15->setText(shownAmount(v.saleExtra));
        CE16->setText(shownAmount(v.saleDiscount));
        CE17->setText(shownAmount(v.netDue));
        Prate->setText(v.purchaseRate.toString());
        Srate->setText(v.saleLocalRate.toString());
        CE10->setText(shownAmount(v.saleExtraLocal));
        CE11->setText(shownAmount(v.saleDiscountLocal));
        // The sale rate is shown with the six decimals it is stored and
        // priced with, so that the net due shown is the one a save writes.
        Edit4->setText(v.saleRate.toString());
        // The tip shows the rate the other way round: 0.250000 gives 4.000000. Zero has no
        // reciprocal and gets no tip.
        Edit4->setToolTip(v.saleRate.isZero() ? QString() : v.saleRate.reciprocal().toString());

        for (int i = 0; i < 12; ++i)
            mr[i]->setText(v.route[i]);
        setListText(xcb2, v.flight);
        setListText(xcb4, v.bookingClass);
        selectByKey(DBlookcb1, lists_.ticketTypes, QString::number(v.ticketMedium));
        selectByKey(DBlookcb2, lists_.flightTypes, QString::number(v.issueType));
        const QList<std::pair<QLineEdit*, money::Amount>> taxes = {
            {Mxe1, v.taxes.wv}, {Mxe2, v.taxes.yr}, {Mxe3, v.taxes.yq},     {Mxe4, v.taxes.xt},
            {Mxe5, v.taxes.libya}, {Mxe6, v.taxes.cp}, {Mxe7, v.taxes.penalty}};
        for (const auto& [box, amount] : taxes)
            box->setText(shownAmount(amount));
        DBEdit3->setText(v.vendorSettlement);
        DBEdit4->setText(v.customerSettlement);

        // These two amounts are entered in the sale currency and are open only when it differs
        // from that of the purchase.
        const bool differ = !sameCurrencies();
        CE15->setEnabled(differ);
        CE16->setEnabled(differ);
    }
    // Has to be set before gather(), which takes the serial of shown_ from here.
    GenUSN = v.usn;
    // The taxes come first: their total goes into CE14, which is not filled above, and calOp()
    // reads it there for the prices.
    FullTaxcalc();
    calOp();
    filling_ = false;
    // Taken after the pricing, so that amounts which changed by rounding or a new calculation are
    // part of the starting point and do not look like an edit. Earlier, merely showing a service
    // could make modified() true and cause a post on leaving it.
    shown_ = gather();
}

// Empties all boxes of the shown service except its dates and leaves no row current. GenUSN is
// left to the caller: both the search that finds nothing and BB2Click() set it to 0 first, so that
// shown_ gets the 0 as well.
void TModifyUnitedform::clearRow()
{
    filling_ = true;
    {
        const QSignalBlocker q1(XE8), q2(E2), q3(E22), q4(CB3), q5(EE3);
        for (QLineEdit* box : {E1, Edit3, E3, E6, E9, E10, dbedtrefno, E7, DBEdit1, DBEdit2, DBEdit3, DBEdit4,
                               Edit4, Prate, Srate})
            box->clear();
        for (QLineEdit* route : mr)
            route->clear();
        for (QComboBox* c : {CB1, CB2, CB3, EE1, EE2, EE3, E22, E2, E4, E5, dblkcbbclientglaccno, dblkcbbBName,
                             dbcbbBID, E8, XE8, CE2Type, CE13Type, CE4Type, CE5Type, xcb2, xcb4, DBlookcb1,
                             DBlookcb2}) {
            c->setCurrentIndex(-1);
            if (c->isEditable())
                c->setEditText(QString());
        }
        zeroAmounts();
        for (QLineEdit* tax : {Mxe1, Mxe2, Mxe3, Mxe4, Mxe5, Mxe6, Mxe7, mxe8})
            tax->setText(zero());
    }
    filling_ = false;
    current_ = -1;
    shown_ = gather();
}

// ---------------------------------------------------------------- the navigator and the post

bool TModifyUnitedform::modified() const
{
    // All gathered values count, the computed ones too, and text is compared exactly: a space
    // added to a document number is an edit. Without a current row nothing counts as changed.
    return current_ >= 0 && gather() != shown_;
}

// Returns true when the wanted row is shown, also if it already was, and false when there are no
// rows or the post of the edited one was refused. Staying on the same row does not post.
bool TModifyUnitedform::moveTo(int row)
{
    if (rows_.isEmpty())
        return false;
    // With five rows and the last one shown, the next button asks for 5 and gets 4, which is the
    // current row.
    row = qBound(0, row, rowCount() - 1);
    if (row == current_)
        return true;
    // Leaving a changed service posts it; a refusal keeps it on the screen.
    if (modified() && !Post(false))
        return false;
    // A successful post has searched again, so the rows are no longer those the target was chosen
    // from. There may be none left, and there may be fewer: with target 4 and only four rows
    // remaining, row 3 is shown.
    if (current_ < 0)
        return false;
    showRow(qMin(row, rowCount() - 1));
    return true;
}

// Gathers the edit, builds the core's input in prepare(), has it checked, saves it and searches
// again; the first refusal ends the way. The result tells whether the caller may go on: true when
// saved and also when there was nothing to post, false when the edit was refused. postButton only
// steers how a refusal is handled.
bool TModifyUnitedform::Post(bool postButton)
{
    if (current_ < 0 || !modified())
        return true;
    if (GenUSN == 0) {
        vui::messageDlg(kZeroKey, vui::MsgType::Error, vui::mbOK);
        return false;
    }
    QString bad;
    services::ModifyRequest request;
    request.stored = rows_[current_];
    request.loaded = shown_;
    request.edited = gather(&bad);
    // An unreadable box was gathered as zero. Going on would store that zero in place of the
    // amount the operator meant.
    if (!bad.isEmpty()) {
        // This refusal is only shown. The reply's reload is not acted on here, so the edit stays
        // on the screen and the named box can be corrected.
        showReply(services::replyOf(
            services::ModifyOutcome::refuse(
                services::badAmountMessage(services::boxCaption(bad), findChild<QLineEdit*>(bad)->text()), bad,
                core::Severity::Error),
            postButton));
        return false;
    }
    request.places = places();
    request.localCurrency = localCurrency();
    request.postButton = postButton;

    // Shared end of the refusals by the core. WhoCallMe has to be set before the search, which
    // reads it to stay silent. The result is false in every case, so callers can return it
    // directly.
    auto refused = [this](const services::ModifyReply& r) {
        showReply(r);
        if (r.quiet)
            WhoCallMe = 1;
        // A change a settled row forbids is dropped: the service is shown
        // again as it is stored, without the count.
        if (r.reload) {
            WhoCallMe = 1;
            BB1Click();
        }
        return false;
    };
    lastPost_ = request;
    services::ModifyReply notLoaded;
    const auto input = prepare(request, notLoaded);
    if (!input)
        return refused(notLoaded);
    const auto& [loaded, changed] = *input;
    // The check runs on the same pair that is saved afterwards, and its refusal leaves before
    // anything is written.
    const services::ModifyReply checked =
        services::replyOf(services::checkModification(context(), loaded, changed), postButton);
    if (!checked.ok())
        return refused(checked);
    const services::ModifyOutcome result = services::saveModification(context(), loaded, changed);
    // Saved, or changed elsewhere: the snapshot has served, the service is
    // loaded again.
    if (services::reloads(result))
        loaded_.remove(request.stored.usn);
    const services::ModifyReply saved = services::replyOf(result, postButton);
    if (!saved.ok())
        return refused(saved);
    // A refund's reload tells the count again; any other stays quiet on the
    // changed service.
    const bool refund = request.edited.isRefund();
    vui::showCompletion(result);
    if (!refund)
        IsDisplayed = 1;
    // The search replaces rows_, loaded_ and shown_, so the next edit is compared with the service
    // as it is stored now.
    BB1Click();
    return true;
}

// Gives the service as loaded together with a copy of its fields that carries the edit. Without a
// result, refused holds the reply to show. The first of the pair must stay unedited, because the
// core compares it with the stored rows to notice a change made elsewhere.
std::optional<std::pair<services::LoadedService, services::ServiceFields>> TModifyUnitedform::prepare(
    const services::ModifyRequest& request, services::ModifyReply& refused)
{
    const qint64 usn = request.stored.usn;
    std::optional<services::LoadedService> l;
    // Uses the snapshot of the search if there is one. Post() removes it when the core asks for a
    // reload, and the service is then read from the database by its serial.
    if (auto it = loaded_.constFind(usn); it != loaded_.constEnd())
        l = *it;
    else if (usn > 0)
        l = services::loadService(context(), usn);
    // The form's row must be the service as the form loaded it: a service
    // read again since then (or changed by another workstation before a
    // first read here) is shown again before it is changed.
    if (usn > 0 && (!l || services::valuesOf(*l) != request.stored)) {
        // The argument is true when the service could not be loaded at all, and false when it was
        // loaded but differs from the row shown.
        refused = services::replyOf(services::changedElsewhere(!l), request.postButton);
        return std::nullopt;
    }
    if (!l) {
        // A zero key: the core refuses it with its own message.
        l = services::LoadedService{};
        l->fields = services::ServiceFields{};
    }
    // Starts from the loaded fields and not from the boxes, so what the form does not show, or
    // shows rounded, goes back as it was. The settings are taken fresh at each post.
    services::ServiceFields changed = l->fields;
    services::applyChanges(request.loaded, request.edited, changed);
    changed.settings = services::serviceSettings();
    return std::make_pair(std::move(*l), std::move(changed));
}

void TModifyUnitedform::showReply(const services::ModifyReply& reply)
{
    services::ModifyOutcome shown = reply.outcome;
    vui::showOutcome(this, shown);
}

// ---------------------------------------------------------------- reset

void TModifyUnitedform::BB2Click()
{
    // The screen is cleared, nothing else: the found services are let go,
    // so no post can carry the emptied boxes into a stored service.
    for (QLineEdit* box : {Edit8, Edit5, Edit6, Edit7, Edit9, Edit10, Edit11})
        box->clear();
    for (QComboBox* c : {ComboBox1, ComboBox3, ComboBox2, CB11, CB22, CB33}) {
        // Keeps the handlers from moving the other lists; each one is emptied by this loop itself.
        const QSignalBlocker quiet(c);
        c->setCurrentIndex(-1);
        if (c->isEditable())
            c->setEditText(QString());
    }
    rows_.clear();
    // Before clearRow(), which gathers shown_ with this serial.
    GenUSN = 0;
    clearRow();
    CE15->setEnabled(false);
    CE16->setEnabled(false);
    HidePanel();
}

// ---------------------------------------------------------------- the pick-lists

void TModifyUnitedform::N1Click()
{
    Search_vendors = new TSearch_vendors;
    Search_vendors->PLACE = 2;
    Search_vendors->showEmbedded();
}

void TModifyUnitedform::N2Click()
{
    Search_Agency = new TSearch_Agency;
    Search_Agency->PLACE = 9;
    Search_Agency->showEmbedded();
}

// ---------------------------------------------------------------- statements and settlements

namespace {

// All items named must be enabled; a single disabled one refuses.
bool granted(std::initializer_list<const char*> items)
{
    const TMF& mf = mainWindow();
    for (const char* item : items)
        if (!mf.menuItemEnabled(QLatin1String(item)))
            return false;
    return true;
}

// Opens another form by its class name, or returns null when it is not available or cannot be
// made. The values are set before the form is shown, so they are there when it opens. Qt accepts a
// property name the form does not declare without an error, so the names used by the callers have
// to match exactly.
vui::Form* openLinked(const QString& className, const QList<std::pair<const char*, QVariant>>& values)
{
    if (!formAvailable(className))
        return nullptr;
    vui::Form* form = createForm(className);
    if (!form)
        return nullptr;
    for (const auto& [name, value] : values)
        form->setProperty(name, value);
    form->showEmbedded();
    return form;
}

} // namespace

// Opens the vendor's statement, for which both menu items are needed. Vendor, date and currency
// come from shown_, the service before the edit, so a vendor chosen but not yet posted has no
// effect here.
vui::Form* TModifyUnitedform::CE3DblClick()
{
    if (current_ < 0 || !granted({"AA4", "R19"}))
        return nullptr;
    return openLinked(QStringLiteral("TVendorStatement"),
                      {{"CallerCode", 2}, {"CallerDate", shown_.date},
                       {"GenVendorGL", shown_.vendorAccount.toLongLong()}, {"GenXcurr", shown_.purchaseCurrency}});
}

// The same for the customer, with the customer number in place of the account. Text that is no
// number is passed as 0.
vui::Form* TModifyUnitedform::CE6DblClick()
{
    if (current_ < 0 || !granted({"R13", "AA4"}))
        return nullptr;
    return openLinked(QStringLiteral("TComp_Rep"), {{"CallerCode", 2},
                                                    {"CallerAgencyID", shown_.customerNo.toLongLong()},
                                                    {"CallerDate", shown_.date}});
}

vui::Form* TModifyUnitedform::DBEdit3DblClick()
{
    const QString number = DBEdit3->text().trimmed();
    if (number.isEmpty() || number == QStringLiteral("0"))
        return nullptr;
    // An empty number or 0 means that the ledger row is not settled. The number is filled up to
    // six digits, so 123 becomes 000123; a longer one is passed uncut.
    return openLinked(QStringLiteral("TReprintCompromise"),
                      {{"XTableName", QStringLiteral("vendorstatment")}, {"ComboBox1", 1},
                       {"ComboBox2", E8->currentText()},
                       {"Edit4", QStringLiteral("%1").arg(number.toLongLong(), 6, 10, QLatin1Char('0'))},
                       {"callerID", 0}});
}

// The customer's side of the same form: it reads the other ledger table and takes the sale
// currency where the vendor's side takes the purchase currency.
vui::Form* TModifyUnitedform::DBEdit4DblClick()
{
    const QString number = DBEdit4->text().trimmed();
    if (number.isEmpty() || number == QStringLiteral("0"))
        return nullptr;
    return openLinked(QStringLiteral("TReprintCompromise"),
                      {{"XTableName", QStringLiteral("agentmove")}, {"ComboBox1", 0},
                       {"ComboBox2", XE8->currentText()},
                       {"Edit4", QStringLiteral("%1").arg(number.toLongLong(), 6, 10, QLatin1Char('0'))},
                       {"callerID", 1}});
}

// ---------------------------------------------------------------- status, currencies and rates

void TModifyUnitedform::zeroAmounts()
{
    prices_->zero(zero());
}

void TModifyUnitedform::E4Exit()
{
    // A void charges and owes nothing; its rates stay as they were.
    if (E4->currentText() != QStringLiteral("VO"))
        return;
    zeroAmounts();
    // The tax boxes must be emptied along with the amounts, or the next FullTaxcalc() would put
    // their total back into CE14.
    for (QLineEdit* tax : {Mxe1, Mxe2, Mxe3, Mxe4, Mxe5, Mxe6, Mxe7, mxe8})
        tax->setText(zero());
    Edit4->setText(QStringLiteral("1.000"));
}

void TModifyUnitedform::E8Exit()
{
    // An empty currency is let through here, unlike in XE8Exit(). A text that is not in the list
    // is replaced by the first entry after the message, or by none when the list is empty.
    const QString text = E8->currentText();
    if (text.isEmpty() || E8->findText(text) >= 0) {
        if (!text.isEmpty())
            E8->setCurrentIndex(E8->findText(text));
        return;
    }
    vui::messageDlg(kNotInList, vui::MsgType::Error, vui::mbOK);
    E8->setCurrentIndex(E8->count() ? 0 : -1);
}

void TModifyUnitedform::XE8Change()
{
    // The rate belonged to the previous currency. Emptied, it is priced as 0, so the due shows 0
    // until a new rate is entered. While showRow() fills the boxes the stored rate has to stay.
    if (!filling_)
        Edit4->clear();
}

bool TModifyUnitedform::sameCurrencies() const
{
    // Compares the texts as shown, so two empty boxes count as the same currency.
    return XE8->currentText() == E8->currentText();
}

void TModifyUnitedform::XE8Exit()
{
    // A sale currency is required: an empty box gets the same message as an unknown one.
    const QString text = XE8->currentText();
    if (text.isEmpty() || XE8->findText(text) < 0) {
        vui::messageDlg(kNotInList, vui::MsgType::Error, vui::mbOK);
        XE8->setCurrentIndex(XE8->count() ? 0 : -1);
        return;
    }
    // With one currency the sale rate can only be 1, and XE8Change() may just have emptied it. The
    // two amounts in the sale currency are set to zero before their boxes close, so that none
    // stays behind where the operator cannot reach it.
    if (sameCurrencies()) {
        Edit4->setText(kOneRate);
        CE15->setText(zero());
        CE16->setText(zero());
        CE15->setEnabled(false);
        CE16->setEnabled(false);
    } else {
        CE15->setEnabled(true);
        CE16->setEnabled(true);
    }
    calOp();
}

void TModifyUnitedform::Edit4Exit()
{
    const QString local = localCurrency();
    // When a foreign purchase is sold in the local currency, the sale rate is also the purchase
    // currency's rate to local. A typed 4.85 goes into Prate, and Srate becomes 1, since the sale
    // currency is the local one.
    if (XE8->currentText() == local && E8->currentText() != local) {
        Prate->setText(Edit4->text());
        Srate->setText(kOneRate);
    }
    const auto rate = services::readRate(Edit4->text());
    if (!rate) {
        vui::messageDlg(QStringLiteral("'%1' قيمة غير صحيحة").arg(Edit4->text()), vui::MsgType::Error, vui::mbOK);
        return;
    }
    // A zero rate has no reciprocal for the tip below and would make the due 0.
    if (rate->isZero()) {
        vui::messageDlg(kBadRate, vui::MsgType::Error, vui::mbOK);
        return;
    }
    Edit4->setToolTip(rate->reciprocal().toString());
    if (sameCurrencies()) {
        Prate->setText(Edit4->text());
        Srate->setText(kOneRate);
        Edit4->setText(kOneRate);
    }
    calOp();
    // Shown as it is priced and saved: six decimals.
    const money::Rate now = services::readRate(Edit4->text()).value_or(*rate);
    Edit4->setText(now.toString());
}

// If purchase and sale use the same foreign currency, both rates convert it to the local one and
// have to agree, so 4.85 entered here is copied to Srate. SrateExit() does the same the other way.
// Setting the text does not count as leaving a box, so the two do not call each other.
void TModifyUnitedform::PrateExit()
{
    if (sameCurrencies() && E8->currentText() != localCurrency())
        Srate->setText(Prate->text());
    calOp();
}

void TModifyUnitedform::SrateExit()
{
    if (sameCurrencies() && E8->currentText() != localCurrency())
        Prate->setText(Srate->text());
    calOp();
}

// ---------------------------------------------------------------- pricing

services::PricingInput TModifyUnitedform::pricingInput(QString* badBox) const
{
    services::PricingInput in;
    in.places = places();
    in.status = E4->currentText();
    // Chooses the modify form's formula in the shared pricing routine; without it the service
    // would be priced by the other one.
    in.modifyForm = true;
    in.purchaseCurrency = E8->currentText();
    in.saleCurrency = XE8->currentText();
    // An empty sale rate is a rate of 0, as on the registration form: the
    // due shows 0 and the save asks for it, rather than a rate nobody typed.
    const QString bad = services::readBoxes(prices_->texts(), in);
    if (badBox)
        *badBox = bad;
    return in;
}

// Prices the service from the boxes and writes the result back into them. If one box cannot be
// read the operator is told and nothing is shown, so the computed amounts stay those of the last
// good pricing.
void TModifyUnitedform::calOp()
{
    QString bad;
    const services::PricingInput in = pricingInput(&bad);
    if (!bad.isEmpty()) {
        vui::messageDlg(prices_->badAmountMessage(bad), vui::MsgType::Error, vui::mbOK);
        return;
    }
    prices_->show(services::price(in), zero());
}

void TModifyUnitedform::FullTaxcalc()
{
    // Adds up the seven tax boxes. Empty ones first get the zero text, and one that cannot be read
    // counts as 0 without a message; Post() reports it later.
    for (QLineEdit* tax : {Mxe1, Mxe2, Mxe3, Mxe4, Mxe5, Mxe6, Mxe7})
        if (tax->text().trimmed().isEmpty())
            tax->setText(zero());
    const int p = places();
    auto read = [p](const QLineEdit* box) {
        return services::readAmount(box->text(), p).value_or(money::Amount::fromInt(0, p));
    };
    const services::Taxes t{read(Mxe1), read(Mxe2), read(Mxe3), read(Mxe4), read(Mxe5), read(Mxe6), read(Mxe7)};
    const QString total = shownAmount(services::taxTotal(t, E4->currentText(), p, true));
    // The total goes to the panel and to CE14, from which the pricing reads it. The prices
    // themselves are not worked out here: showRow() calls calOp() afterwards.
    mxe8->setText(total);
    CE14->setText(total);
}

// With three decimals 12.5 becomes 12.500, and an empty box becomes zero. Text that cannot be read
// stays in the box for the operator to see; it adds 0 to the total, and gather() names the box
// when the service is posted.
void TModifyUnitedform::taxBoxExit(QLineEdit* box)
{
    QString text = box->text().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("0");
    if (const auto a = services::readAmount(text, places()))
        box->setText(shownAmount(*a));
    FullTaxcalc();
}

// ---------------------------------------------------------------- the tax and route panel

void TModifyUnitedform::ShowPanel(bool fromTaxes)
{
    // The panel is in no layout, so it is placed by hand and raised above the boxes it covers.
    PageControl1->move(8, 290);
    PageControl1->show();
    PageControl1->raise();
    FullTaxcalc();
    (fromTaxes ? Mxe1 : mr[0])->setFocus();
}

void TModifyUnitedform::HidePanel()
{
    PageControl1->move(3950, 290);
    PageControl1->hide();
    // BB2Click() comes here too, even if the panel was not open, so the focus goes to the name
    // after a reset as well.
    if (isVisible() && vui::canFocus(E6))
        E6->setFocus();
}

void TModifyUnitedform::SpeedButton2Click()
{
    FullTaxcalc();
    std::array<QString, 12> points;
    for (int i = 0; i < 12; ++i)
        points[i] = mr[i]->text();
    const QString route = routeText(points);
    const bool firstService = E2->currentIndex() == 0;
    // Comparing texts is enough, because FullTaxcalc() has just written the total in the same
    // format as zero(). Entry 0 of E2 is the first service by sn.
    if (mxe8->text() != zero() && firstService) {
        CE14->setText(mxe8->text());
        CE14->setReadOnly(true);
        E9->setReadOnly(true);
        E9->setText(route);
        calOp();
    } else {
        // The first service without taxes still gets its route as a description closed to typing.
        // Another service has no route, so its description is emptied and opened.
        if (firstService) {
            E9->setReadOnly(true);
            E9->setText(route);
        } else {
            E9->setReadOnly(false);
            E9->clear();
        }
        CE14->setText(zero());
    }
    HidePanel();
}

// ---------------------------------------------------------------- keys

bool TModifyUnitedform::FormKeyDown(QKeyEvent* event)
{
    // Together with Ctrl or Alt the key is not handled here; with Shift it still closes the form.
    // The result tells whether the key was used.
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        Close();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- gathering

ModifyValues TModifyUnitedform::gather(QString* badBox) const
{
    // Reads the boxes as they stand, both for shown_ and for the edit. As the same reading makes
    // both sides, a list without an entry or a rounded amount is equal in the two and does not
    // count as a change. badBox gets the first box that could not be read; comparisons leave it
    // out.
    ModifyValues v;
    v.usn = GenUSN;
    // No box shows this number, so it is taken from the row. Without a current row it stays 0.
    if (current_ >= 0 && current_ < rows_.size())
        v.seqsn = rows_[current_].seqsn;
    v.tr = E1->text();
    v.date = DTP1->date();
    v.vendorAccount = CB3->currentText();
    v.vendorCode = CB1->currentText();
    v.vendorName = CB2->currentText();
    v.customerAccount = EE3->currentText();
    v.customerNo = EE1->currentText();
    v.customerName = EE2->currentText();
    v.serviceCode = E22->currentText();
    v.serviceName = E2->currentText();
    v.carrier = Edit3->text();
    v.docNo = E3->text();
    v.status = E4->currentText();
    v.paxAge = E5->currentText();
    v.paxName = E6->text();
    v.from = DTP2->date();
    v.to = DTP3->date();
    v.description = E9->text();
    v.refNo = E10->text();
    v.exchangedTicket = dbedtrefno->text();
    v.remarks = E7->text();
    v.staffSign = DBEdit1->text();
    v.operatorId = DBEdit2->text();
    // The list holds only names; the stored number is found by position. No entry gives 0.
    v.payType = keyAt(lists_.payTypes, dblkcbbclientglaccno->currentIndex()).toInt();
    v.payTypeName = dblkcbbclientglaccno->currentText();
    v.officeId = dbcbbBID->currentText().toInt();

    QString* bad = badBox;
    // The kind goes from caption to mode to stored number: 5 with the percent symbol chosen gives
    // the value 5 and kind 1.
    auto kinded = [bad](const QLineEdit* value, const QComboBox* kind) {
        return services::KindedAmount{amountIn(value, bad),
                                      services::kindOf(services::modeOfCaption(kind->currentText()))};
    };
    v.purchaseCurrency = E8->currentText();
    v.baseFare = amountIn(CE1, bad);
    v.vendorTaxes = amountIn(CE14, bad);
    v.vendorCommission = kinded(CE2, CE2Type);
    v.vendorCommissionAmount = amountIn(CE22, bad);
    v.vendorDiscount = kinded(CE13, CE13Type);
    v.vendorDiscountAmount = amountIn(CE33, bad);
    v.vendorFixed = amountIn(AMZ, bad);
    // The dues the pricing works out are gathered as well, though valuesOf() leaves them unset.
    // For this reason an edit is told by comparing with shown_ and never with rows_.
    v.dueToVendor = amountIn(CE3, bad);
    v.customerExtra = kinded(CE4, CE4Type);
    v.customerExtraAmount = amountIn(Edit1, bad);
    v.customerDiscount = kinded(CE5, CE5Type);
    v.customerDiscountAmount = amountIn(Edit2, bad);
    v.dueFromCustomer = amountIn(CE6, bad);
    v.saleCurrency = XE8->currentText();
    v.saleRate = rateIn(Edit4, bad);
    v.saleExtra = amountIn(CE15, bad);
    v.saleDiscount = amountIn(CE16, bad);
    v.netDue = amountIn(CE17, bad);
    v.purchaseRate = rateIn(Prate, bad);
    v.saleLocalRate = rateIn(Srate, bad);
    v.saleExtraLocal = amountIn(CE10, bad);
    v.saleDiscountLocal = amountIn(CE11, bad);
    v.dueToVendorLocal = amountIn(CE9, bad);
    v.netDueLocal = amountIn(CE12, bad);

    for (int i = 0; i < 12; ++i)
        v.route[i] = mr[i]->text();
    v.flight = xcb2->currentText();
    v.bookingClass = xcb4->currentText();
    v.ticketMedium = keyAt(lists_.ticketTypes, DBlookcb1->currentIndex()).toInt();
    v.issueType = keyAt(lists_.flightTypes, DBlookcb2->currentIndex()).toInt();
    // Filled by position, in the order in which showRow() spreads the taxes over Mxe1 to Mxe7.
    // Changing one means changing the other.
    v.taxes = {amountIn(Mxe1, bad), amountIn(Mxe2, bad), amountIn(Mxe3, bad), amountIn(Mxe4, bad),
               amountIn(Mxe5, bad), amountIn(Mxe6, bad), amountIn(Mxe7, bad)};
    v.vendorSettlement = DBEdit3->text();
    v.customerSettlement = DBEdit4->text();
    return v;
}
