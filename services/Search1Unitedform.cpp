/*
 * Searches sold services in a chosen company database and steps through the matches in read-only
 * boxes. FormShow() fills the database list, and leaving that list loads the chosen database's
 * services and vendors. BB1Click() turns the ticked filters into a SearchFilter, keeps it and the
 * database for the refresh button, and stores the rows in found_. Navigation goes through
 * moveTo(), which checks the row, sets current_ and calls showRow(). showRow() also reads lookups_
 * and lists_, so both belong to the state a shown row depends on.
 */
#include "services/Search1Unitedform.h"

#include "platform/db/Db.h"
#include "platform/ui/Boxes.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Scrolling.h"
#include "refdata/Search_Agency.h"
#include "refdata/Search_vendors.h"
#include "services/core/ModifyService.h"
#include "shell/MF.h"
#include "shell/ReportWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

vui::FormRef<TSearch1Unitedform> Search1Unitedform;

namespace {


// The colours of the amount boxes are kept as the program always gave them,
// blue-green-red in one number: orange for a reviewed service, light green
// for the boxes the operator reads first.
QColor bgr(int value) { return QColor::fromRgb(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

// No colour means the style's own base colour. That branch is what takes a tint off again, because
// a box keeps its palette from one row to the next.
void paint(QLineEdit* box, const std::optional<QColor>& colour)
{
    QPalette p = box->palette();
    p.setColor(QPalette::Base, colour ? *colour : box->style()->standardPalette().color(QPalette::Base));
    box->setPalette(p);
}

// Rounds to money::kMaxPlaces first and formats afterwards. The company's GenDecimalplaces is used
// when it is set; otherwise the format is derived from the context's number of places.
QString amountText(const money::Amount& a)
{
    return a.rounded(money::kMaxPlaces).format(MF->context().settings.GenDecimalplaces.isEmpty()
                                                   ? money::formatOf(MF->context().places)
                                                   : MF->context().settings.GenDecimalplaces);
}

// The detail boxes, by the column they show, with their captions.
const QList<std::pair<const char*, QString>>& detailColumns()
{
    // The first text of a pair does three jobs: it is the column read from found_, the key in the
    // details map and the box's object name. The order here is the order on the screen. A new
    // amount column must also be added to isAmountColumn(), or showRow() prints its stored text
    // unformatted.
    static const QList<std::pair<const char*, QString>> columns = {
        {"vendglaccno", QStringLiteral("رقم المزود")},  {"clientglaccno", QStringLiteral("رقم العميل")},
        {"tr", QStringLiteral("طلب الاصدار")},          {"xdate", QStringLiteral("التاريخ")},
        {"srvscode", QStringLiteral("نوع الخدمة")},     {"docno", QStringLiteral("رقم المستند")},
        {"carrier", QStringLiteral("الناقل")},          {"status", QStringLiteral("الحالة")},
        {"paxage", QStringLiteral("العمر")},            {"paxname", QStringLiteral("الاسم")},
        {"xfrom", QStringLiteral("من")},                {"xto", QStringLiteral("الى")},
        {"description", QStringLiteral("البيــــان")},  {"refno", QStringLiteral("رقم الحجز")},
        {"remarks", QStringLiteral("ملاحظات")},         {"usersign", QStringLiteral("رمز الموظف")},
        {"opid", QStringLiteral("المشغل")},             {"xcurr", QStringLiteral("عملة الشراء")},
        {"xrate", QStringLiteral("سعر الشراء")},        {"fcrvendprice", QStringLiteral("السعر الاساسي")},
        {"fcvendcvalue", QStringLiteral("عمولة للمزود")}, {"vdiscount", QStringLiteral("تخفيض من المزود")},
        {"fccompcvalue", QStringLiteral("م. اضافي على العميل")},
        {"fcagentdvalue", QStringLiteral("تخفيض للعميل")}, {"fcvndfix", QStringLiteral("م. ثابت للمزود")},
        {"salecurr", QStringLiteral("عملة البيع")},     {"salexrate", QStringLiteral("سعر البيع")},
        {"evrate", QStringLiteral("سعر الصرف")},        {"saleaddamount", QStringLiteral("اضافي")},
        {"saledisamount", QStringLiteral("تخفيض")},
    };
    return columns;
}

bool isAmountColumn(const QString& c)
{
    // The exchange rates xrate, salexrate and evrate are left out on purpose: showRow() formats
    // them as money::Rate, and the amount format would round them to the company's money decimals.
    static const QStringList amounts = {QStringLiteral("fcrvendprice"),  QStringLiteral("fcvendcvalue"),
                                        QStringLiteral("vdiscount"),     QStringLiteral("fccompcvalue"),
                                        QStringLiteral("fcagentdvalue"), QStringLiteral("fcvndfix"),
                                        QStringLiteral("saleaddamount"), QStringLiteral("saledisamount")};
    return amounts.contains(c);
}

QLineEdit* readOnlyBox(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    return e;
}

} // namespace

TSearch1Unitedform::TSearch1Unitedform(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("Search1Unitedform"));
    setWindowTitle(QStringLiteral("بحث خدمة"));
    buildForm();
}

// Creates the widgets, then the connections. The handlers use the member pointers without a null
// check, so a widget must be assigned here before anything can call a method that touches it.
void TSearch1Unitedform::buildForm()
{
    // The search's boxes and the service found scroll where the screen is
    // short; the search's buttons and the navigator stay in sight below them.
    auto* outer = new QVBoxLayout(this);
    auto* body = new QVBoxLayout;
    auto* panel = new QGroupBox(this);
    auto* g = new QGridLayout(panel);
    body->addWidget(panel);
    auto tick = [this](const char* name, const QString& caption) {
        auto* c = new QCheckBox(caption, this);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    // A maxLength of 0 leaves Qt's default limit in place, rather than making a box that accepts
    // nothing.
    auto line = [this](const char* name, int maxLength = 0) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        return e;
    };
    auto combo = [this](const char* name, bool editable) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setEditable(editable);
        // NoInsert keeps a text typed into an editable box from being added to its list when Enter
        // is pressed.
        c->setInsertPolicy(QComboBox::NoInsert);
        return c;
    };

    cbbDatabase = combo("cbbDatabase", false);
    g->addWidget(new QLabel(QStringLiteral("قاعدة البيانات"), this), 0, 0);
    g->addWidget(cbbDatabase, 0, 1);
    CheckBox4 = tick("CheckBox4", QStringLiteral("من تاريخ"));
    DTP11 = new vui::DateEdit(this);
    DTP11->setObjectName(QStringLiteral("DTP11"));
    DTP22 = new vui::DateEdit(this);
    DTP22->setObjectName(QStringLiteral("DTP22"));
    g->addWidget(CheckBox4, 1, 0);
    g->addWidget(DTP11, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("الي تاريخ"), this), 1, 2);
    g->addWidget(DTP22, 1, 3);
    CheckBox2 = tick("CheckBox2", QStringLiteral("نوع العملة"));
    ComboBox2 = combo("ComboBox2", true);
    ComboBox2->addItems({QStringLiteral("LYD"), QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("GBP"),
                         QStringLiteral("TND")});
    // Adding items to an empty combo box selects the first one, so the selection is taken off
    // again. The box is editable, so a currency outside these five can be typed.
    ComboBox2->setCurrentIndex(-1);
    g->addWidget(CheckBox2, 2, 0);
    g->addWidget(ComboBox2, 2, 1);
    CHB2 = tick("CHB2", QStringLiteral("رقم المستند"));
    Edit8 = line("Edit8");
    g->addWidget(CHB2, 2, 2);
    g->addWidget(Edit8, 2, 3);
    CHB3 = tick("CHB3", QStringLiteral("اسم الجهة "));
    Edit5 = line("Edit5");
    // The operator types the customer number here; Edit6 and Edit7 are read-only and receive the
    // name and account from Edit5Exit() or from the customer picker.
    vui::allowDigitsOnly(Edit5);
    Edit6 = line("Edit6");
    Edit6->setReadOnly(true);
    Edit7 = line("Edit7");
    Edit7->setReadOnly(true);
    g->addWidget(CHB3, 3, 0);
    g->addWidget(Edit5, 3, 1);
    g->addWidget(Edit6, 3, 2);
    g->addWidget(Edit7, 3, 3);
    CHB7 = tick("CHB7", QStringLiteral("البيـــــــــان"));
    Edit12 = line("Edit12");
    g->addWidget(CHB7, 4, 0);
    g->addWidget(Edit12, 4, 1);
    CHB5 = tick("CHB5", QStringLiteral("حسب المزود"));
    // CB11, CB22 and CB33 hold the code, name and account of the same vendors in the same order.
    // Row n must mean one vendor in all three, because filter() takes the account from CB33
    // whichever list the operator used.
    CB11 = combo("CB11", false);
    CB22 = combo("CB22", false);
    CB33 = combo("CB33", false);
    g->addWidget(CHB5, 5, 0);
    g->addWidget(CB11, 5, 1);
    g->addWidget(CB22, 5, 2);
    g->addWidget(CB33, 5, 3);
    CHB6 = tick("CHB6", QStringLiteral("الخدمة"));
    ComboBox3 = combo("ComboBox3", false);
    // Hidden twin of ComboBox3: it holds the service codes in the order of the names shown there,
    // so that a row number leads from a name to its code.
    ComboBox1 = combo("ComboBox1", false);
    ComboBox1->setVisible(false);
    g->addWidget(CHB6, 6, 0);
    g->addWidget(ComboBox3, 6, 1);
    CheckBox1 = tick("CheckBox1", QStringLiteral("الحالة"));
    CheckListEdit1 = new QListWidget(this);
    CheckListEdit1->setObjectName(QStringLiteral("CheckListEdit1"));
    // The quotes are part of the item text, and filter() passes that text on as it stands: ticking
    // the first item gives 'NW' with its quotes.
    for (const char* s : {"'NW'", "'EX'", "'VO'", "'RF'"}) {
        auto* item = new QListWidgetItem(QLatin1String(s), CheckListEdit1);
        item->setCheckState(Qt::Unchecked);
    }
    vui::showAllItems(CheckListEdit1);
    g->addWidget(CheckBox1, 6, 2);
    g->addWidget(CheckListEdit1, 6, 3);
    CheckBox3 = tick("CheckBox3", QStringLiteral("ش. الناقلة"));
    Edit10 = line("Edit10", 3);
    CHB4 = tick("CHB4", QStringLiteral("الاسم"));
    Edit9 = line("Edit9");
    CheckBox5 = tick("CheckBox5", QStringLiteral("رقم الحجز"));
    Edit11 = line("Edit11", 20);
    g->addWidget(CheckBox3, 7, 0);
    g->addWidget(Edit10, 7, 1);
    g->addWidget(CHB4, 7, 2);
    g->addWidget(Edit9, 7, 3);
    g->addWidget(CheckBox5, 8, 0);
    g->addWidget(Edit11, 8, 1);
    auto* buttons = new QHBoxLayout;
    BB1 = new QPushButton(QStringLiteral("عرض"), this);
    BB1->setObjectName(QStringLiteral("BB1"));
    BB2 = new QPushButton(QStringLiteral("تراجع"), this);
    BB2->setObjectName(QStringLiteral("BB2"));
    BB4 = new QPushButton(QStringLiteral("خروج"), this);
    BB4->setObjectName(QStringLiteral("BB4"));
    buttons->addWidget(BB1);
    buttons->addWidget(BB2);
    buttons->addWidget(BB4);

    // ---- the current service
    auto* detailBox = new QGroupBox(this);
    auto* d = new QGridLayout(detailBox);
    body->addWidget(detailBox, 1);
    // The body is handed over once both groups are in it. The buttons and the navigator are added
    // to the outer layout instead, which keeps them outside the scrolling part.
    outer->addWidget(vui::scrollingBoxes(this, body), 1);
    outer->addLayout(buttons);
    int k = 0;
    // Lays caption and box pairs three to a row. For k = 4 the caption goes to row 1, column 2 and
    // the box to column 3.
    auto place = [&](const QString& caption, QWidget* w) {
        d->addWidget(new QLabel(caption, this), k / 3, (k % 3) * 2);
        d->addWidget(w, k / 3, (k % 3) * 2 + 1);
        ++k;
    };
    VendorNo = readOnlyBox(this, QStringLiteral("VendorNo"));
    VendorName = readOnlyBox(this, QStringLiteral("VendorName"));
    CustomerNo = readOnlyBox(this, QStringLiteral("CustomerNo"));
    CustomerName = readOnlyBox(this, QStringLiteral("CustomerName"));
    EE4 = readOnlyBox(this, QStringLiteral("EE4"));
    place(QStringLiteral("رقم المزود"), VendorNo);
    place(QString(), VendorName);
    place(QStringLiteral("رقم العميل"), CustomerNo);
    place(QString(), CustomerName);
    place(QStringLiteral("اسم الخدمة"), EE4);
    // The boxes are kept in details under their column name, which lets showRow() fill them in one
    // loop without a member for each.
    for (const auto& [column, caption] : detailColumns()) {
        QLineEdit* box = readOnlyBox(this, QLatin1String(column));
        details.insert(QLatin1String(column), box);
        place(caption, box);
    }
    // Holds the addresses of the member pointers, since the boxes do not exist yet; the loop below
    // creates each box and stores it through its address. The names array must stay in the same
    // order, or a box gets another one's object name.
    const QList<std::pair<QLineEdit**, QString>> amountBoxes = {
        {&CE14, QStringLiteral("ضرائب مزود")}, {&CE22, QStringLiteral("قيمة عمولة المزود")},
        {&CE33, QStringLiteral("قيمة تخفيض المزود")}, {&CE44, QStringLiteral("قيمة الاضافي")},
        {&CE55, QStringLiteral("قيمة تخفيض العميل")}, {&CE3, QStringLiteral("المستحق للمزود")},
        {&CE6, QStringLiteral("المستحق على العميل")}, {&CE17, QStringLiteral("صافي المستحق")}};
    const char* names[] = {"CE14", "CE22", "CE33", "CE44", "CE55", "CE3", "CE6", "CE17"};
    for (int i = 0; i < amountBoxes.size(); ++i) {
        *amountBoxes[i].first = readOnlyBox(this, QLatin1String(names[i]));
        place(amountBoxes[i].second, *amountBoxes[i].first);
    }
    isclosed = new QCheckBox(QStringLiteral("مراجعة واعتماد"), this);
    isclosed->setObjectName(QStringLiteral("isclosed"));
    // Display only: showRow() sets the tick from the row's isclosed column.
    isclosed->setEnabled(false);
    place(QString(), isclosed);

    auto* nav = new QHBoxLayout;
    outer->addLayout(nav);
    // Takes the member pointer by reference, so the new button is stored in the form as well as
    // added to the row.
    auto navButton = [&](QPushButton*& b, const char* name, const QString& caption) {
        b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        nav->addWidget(b);
    };
    navButton(nbFirst, "nbFirst", QStringLiteral("|<"));
    navButton(nbPrior, "nbPrior", QStringLiteral("<"));
    navButton(nbNext, "nbNext", QStringLiteral(">"));
    navButton(nbLast, "nbLast", QStringLiteral(">|"));
    navButton(nbPost, "nbPost", QStringLiteral("✓"));
    navButton(nbRefresh, "nbRefresh", QStringLiteral("↻"));
    nbPost->setEnabled(false);

    PopupMenu1 = new QMenu(this);
    N1 = PopupMenu1->addAction(QStringLiteral("بحث عن مزود"));
    N1->setObjectName(QStringLiteral("N1"));
    N2 = PopupMenu1->addAction(QStringLiteral("بحث عن عميل"));
    N2->setObjectName(QStringLiteral("N2"));
    Close1 = PopupMenu1->addAction(QStringLiteral("Close"));
    Close1->setObjectName(QStringLiteral("Close1"));
    // With this policy Qt emits customContextMenuRequested instead of showing a menu itself. The
    // position arrives in the form's coordinates, hence mapToGlobal() before the popup.
    setContextMenuPolicy(Qt::CustomContextMenu);
    vui::connect(this, &QWidget::customContextMenuRequested, this,
                 [this](const QPoint& pos) { PopupMenu1->popup(mapToGlobal(pos)); });
    vui::connect(N1, &QAction::triggered, this, [this] { N1Click(); });
    vui::connect(N2, &QAction::triggered, this, [this] { N2Click(); });
    vui::connect(Close1, &QAction::triggered, this, [this] { Close(); });
    vui::connect(BB1, &QPushButton::clicked, this, [this] { BB1Click(); });
    vui::connect(BB2, &QPushButton::clicked, this, [this] { BB2Click(); });
    vui::connect(BB4, &QPushButton::clicked, this, [this] { Close(); });
    // The four moves need no range check of their own. On the first row "<" asks for row -1, and
    // with nothing found ">|" asks for -1 too; moveTo() refuses both.
    vui::connect(nbFirst, &QPushButton::clicked, this, [this] { moveTo(0); });
    vui::connect(nbPrior, &QPushButton::clicked, this, [this] { moveTo(current_ - 1); });
    vui::connect(nbNext, &QPushButton::clicked, this, [this] { moveTo(current_ + 1); });
    vui::connect(nbLast, &QPushButton::clicked, this, [this] { moveTo(found_.size() - 1); });
    vui::connect(nbRefresh, &QPushButton::clicked, this, [this] {
        // Before the first search there is nothing to repeat.
        if (!lastDb_ || !lastFilter_)
            return;
        // Repeats the last search with its stored database and filter, not with what the boxes
        // hold now, so half-typed filters do not change the result.
        found_ = services::searchServices(MF->context(), *lastDb_, *lastFilter_);
        // Stays on the same row number where possible and falls back to the last row. On row 9
        // with 5 rows left, the minimum of 9 and 4 gives row 4. With no rows it gives -1, which
        // moveTo() refuses.
        moveTo(qMin(qMax(current_, 0), found_.size() - 1));
    });
    vui::onExit(cbbDatabase, [this] { cbbDatabaseExit(); });
    vui::onExit(Edit5, [this] { Edit5Exit(); });

    // A ticked filter takes the focus to its box; Enter in a box shows.
    const QList<std::pair<QCheckBox*, QWidget*>> ticks = {
        {CheckBox2, ComboBox2}, {CHB2, Edit8},  {CHB3, Edit5},  {CHB7, Edit12}, {CHB5, CB11}, {CHB6, ComboBox3},
        {CheckBox1, CheckListEdit1}, {CheckBox3, Edit10}, {CHB4, Edit9}, {CheckBox5, Edit11}};
    for (const auto& [check, box] : ticks) {
        // A plain copy for the lambda to capture, because C++ before C++20 does not allow a
        // structured binding to be captured.
        QWidget* target = box;
        vui::connect(check, &QCheckBox::toggled, this, [target](bool on) {
            if (on && vui::canFocus(target))
                target->setFocus();
        });
        // The status list is left out: it is a list to tick, not a box to type in, so Enter there
        // does not move on to the show button.
        if (box != CheckListEdit1)
            vui::onEnter(box, [this] { BB1->setFocus(); });
    }
    vui::onEnter(DTP11, [this] { DTP22->setFocus(); });
    vui::onEnter(DTP22, [this] { BB1->setFocus(); });
    // The vendor's three lists and the service's two stay on one row.
    const QList<QComboBox*> vendorBoxes = {CB11, CB22, CB33};
    for (QComboBox* box : vendorBoxes)
        vui::connect(box, &QComboBox::activated, this, [vendorBoxes](int index) {
            for (QComboBox* other : vendorBoxes)
                other->setCurrentIndex(index);
        });
    vui::connect(ComboBox3, &QComboBox::activated, this, [this](int index) { ComboBox1->setCurrentIndex(index); });
}

void TSearch1Unitedform::FormShow()
{
    const vdb::Connection& company = MF->context().company();
    // A second connection, with the company connection's server and login but on
    // information_schema, which is where the database names are looked up. It is kept in a member,
    // and showing the form again replaces it.
    schemas_ = std::make_unique<vdb::Connection>();
    schemas_->server = company.server;
    schemas_->port = company.port;
    schemas_->userName = company.userName;
    schemas_->password = company.password;
    schemas_->database = QStringLiteral("information_schema");
    schemas_->open();
    databases_ = services::companyDatabases(*schemas_, MF->context().operators(), MF->OperatorIDNo);
    cbbDatabase->clear();
    cbbDatabase->addItems(databases_);
    // When the current company database is not in the list, indexOf() gives -1 and nothing is
    // selected.
    cbbDatabase->setCurrentIndex(databases_.indexOf(MF->GenxDataBase));
    const QDate today = reportui::today();
    DTP11->setDate(today);
    DTP22->setDate(today);
    zeroAmounts();
}

std::optional<services::CompanyDatabase> TSearch1Unitedform::chosen() const
{
    // The text is matched against databases_, the list FormShow() loaded. Callers must handle an
    // empty result, which means that no database is chosen.
    return services::CompanyDatabase::chosen(databases_, cbbDatabase->currentText());
}

void TSearch1Unitedform::cbbDatabaseExit()
{
    // Emptied before the database is checked, so that the services and vendors of the previous
    // database never remain beside another choice.
    for (QComboBox* box : {ComboBox3, ComboBox1, CB11, CB22, CB33})
        box->clear();
    lists_ = {};
    const auto db = chosen();
    if (!db)
        return;
    lists_ = services::searchLists(MF->context(), *db);
    // Names and codes are added in step, as are the three vendor lists below. Skipping or sorting
    // entries in one list alone would pair a name with the wrong code or account.
    for (const auto& s : lists_.services) {
        ComboBox3->addItem(s.name);
        ComboBox1->addItem(QString::number(s.code));
    }
    for (const auto& v : lists_.vendors) {
        CB11->addItem(v.code);
        CB22->addItem(v.name);
        CB33->addItem(v.account);
    }
    // Filling an empty combo box selects its first entry; without this reset the boxes would look
    // as if a service and a vendor had been chosen.
    for (QComboBox* box : {ComboBox3, ComboBox1, CB11, CB22, CB33})
        box->setCurrentIndex(-1);
}

void TSearch1Unitedform::Edit5Exit()
{
    if (Edit5->text().trimmed().isEmpty())
        return;
    const auto c = services::filterCustomer(MF->context(), Edit5->text());
    // An unknown number empties both boxes. filter() reads the account from Edit7, so an old
    // account left there would search for the wrong customer.
    Edit6->setText(c ? c->name : QString());
    Edit7->setText(c ? c->account : QString());
}

services::SearchFilter TSearch1Unitedform::filter() const
{
    services::SearchFilter f;
    // The end date is set whether or not CheckBox4 is ticked; the tick adds the start date.
    f.to = DTP22->date();
    if (CheckBox4->isChecked())
        f.from = DTP11->date();
    if (CheckBox2->isChecked())
        f.currency = ComboBox2->currentText();
    // A filter counts when its box is ticked and its text is not blank. A ticked box with only
    // spaces gives no filter, rather than a search for an empty value, and " AB " becomes "AB".
    auto text = [](QCheckBox* check, const QString& value) -> std::optional<QString> {
        if (!check->isChecked() || value.trimmed().isEmpty())
            return std::nullopt;
        return value.trimmed();
    };
    f.docno = text(CHB2, Edit8->text());
    // The customer is filtered by the account in Edit7, not by the number typed in Edit5. A ticked
    // CHB3 therefore has no effect until a look-up or the picker has filled the account.
    f.customerAccount = text(CHB3, Edit7->text());
    f.description = text(CHB7, Edit12->text());
    f.vendorAccount = text(CHB5, CB33->currentText());
    // The code is read from ComboBox1 at ComboBox3's row, so it does not depend on which row the
    // hidden twin has selected.
    if (CHB6->isChecked() && !ComboBox3->currentText().isEmpty() && ComboBox3->currentIndex() >= 0)
        f.serviceCode = ComboBox1->itemText(ComboBox3->currentIndex()).toInt();
    if (CheckBox1->isChecked())
        for (int i = 0; i < CheckListEdit1->count(); ++i)
            if (CheckListEdit1->item(i)->checkState() == Qt::Checked)
                f.statuses << CheckListEdit1->item(i)->text();
    f.carrier = text(CheckBox3, Edit10->text());
    f.paxName = text(CHB4, Edit9->text());
    f.refno = text(CheckBox5, Edit11->text());
    return f;
}

void TSearch1Unitedform::BB1Click()
{
    const auto db = chosen();
    if (!db) {
        vui::messageDlg(services::noDatabaseMessage(), vui::MsgType::Error, vui::mbOK);
        return;
    }
    const core::Context& ctx = MF->context();
    // Kept for the refresh button, which repeats exactly this search.
    lastDb_ = db;
    lastFilter_ = filter();
    found_ = services::searchServices(ctx, *db, *lastFilter_);
    // Must be loaded before moveTo(), because showRow() takes the vendor and customer names and
    // part of the amounts' input from it.
    lookups_ = services::searchLookups(ctx);
    // Forgets the row of the previous search, whose number means nothing in the new result.
    current_ = -1;
    if (found_.size() > 0) {
        moveTo(0);
        vui::messageDlg(services::foundMessage(found_.size()), vui::MsgType::Confirmation, vui::mbOK);
    } else {
        vui::messageDlg(services::notFoundMessage(), vui::MsgType::Warning, vui::mbOK);
    }
}

bool TSearch1Unitedform::moveTo(int row)
{
    // Valid rows run from 0 to size - 1. Outside that range current_ and the boxes stay as they
    // are and the result is false.
    if (row < 0 || row >= found_.size())
        return false;
    current_ = row;
    showRow(row);
    return true;
}

void TSearch1Unitedform::showRow(int row)
{
    auto value = [&](const char* column) { return found_.value(row, QLatin1String(column)); };
    // Stored texts are reformatted by column: rates as money::Rate, amounts in the company format,
    // ISO dates in the form's date style. The remaining columns are shown as stored.
    for (auto it = details.begin(); it != details.end(); ++it) {
        QString text = found_.value(row, it.key());
        if (it.key() == QLatin1String("xrate") || it.key() == QLatin1String("salexrate") ||
            it.key() == QLatin1String("evrate"))
            text = money::Rate::fromDecimalText(text).toString();
        else if (isAmountColumn(it.key()))
            text = amountText(money::Amount::fromDecimalText(text));
        else if (it.key() == QLatin1String("xdate"))
            text = vui::formatDate(QDate::fromString(text, Qt::ISODate));  // day first, as every box reads
        it.value()->setText(text);
    }
    // The row stores accounts; the look-up gives the number (first) and the name (second).
    // Trimming keeps spaces around a stored account from spoiling the match.
    const auto vendor = lookups_.vendors.value(value("vendglaccno").trimmed());
    VendorNo->setText(vendor.first);
    VendorName->setText(vendor.second);
    const auto customer = lookups_.customers.value(value("clientglaccno").trimmed());
    CustomerNo->setText(customer.first);
    CustomerName->setText(customer.second);
    QString serviceName;
    // The name comes from the lists loaded on leaving cbbDatabase. A code that is not among them
    // leaves EE4 empty.
    for (const auto& s : lists_.services)
        if (QString::number(s.code) == value("srvscode").trimmed())
            serviceName = s.name;
    EE4->setText(serviceName);

    // These eight boxes are not plain columns: storedAmounts() gathers the input from the row and
    // the look-ups, and searchAmounts() works out the results from it.
    const services::SearchAmounts a = services::searchAmounts(services::storedAmounts(found_, row, lookups_));
    CE14->setText(amountText(a.taxes));
    CE22->setText(amountText(a.vendorCommission));
    CE33->setText(amountText(a.vendorDiscount));
    CE44->setText(amountText(a.customerExtra));
    CE55->setText(amountText(a.customerDiscount));
    CE3->setText(amountText(a.dueToVendor));
    // CE6 is shown without thousands separators, unlike the other amounts: a formatted "1,234.500"
    // becomes "1234.500".
    CE6->setText(amountText(a.dueFromCustomer).remove(QLatin1Char(',')));
    CE17->setText(amountText(a.netDue));

    const bool reviewed = value("isclosed").toInt() != 0;
    isclosed->setChecked(reviewed);
    const QList<QLineEdit*> amounts = {CE14, CE22, CE33, CE44, CE55, CE3, CE6, CE17};
    // The boxes tinted green while a service is not reviewed. CE14, CE22 and the two account boxes
    // are missing here, so they go back to the standard colour in that case.
    const QList<QLineEdit*> light = {CE33, CE44, CE55, CE3, CE6, CE17, details.value(QStringLiteral("evrate"))};
    for (QLineEdit* box : amounts + QList<QLineEdit*>{details.value(QStringLiteral("vendglaccno")),
                                                      details.value(QStringLiteral("clientglaccno")),
                                                      details.value(QStringLiteral("evrate"))}) {
        // Each box is painted on every row, since the tint of the previous row would otherwise
        // remain. 42495 is hex 00A5FF, giving red 255, green 165, blue 0; 11468718 is hex AEFFAE,
        // giving 174, 255, 174.
        if (reviewed)
            paint(box, bgr(42495));
        else if (light.contains(box))
            paint(box, bgr(11468718));
        else
            paint(box, std::nullopt);
    }
}

void TSearch1Unitedform::zeroAmounts()
{
    const QString zero = amountText(money::Amount());
    for (QLineEdit* box : {CE14, CE22, CE33, CE44, CE55, CE3, CE6, CE17})
        box->setText(zero);
}

void TSearch1Unitedform::BB2Click()
{
    // Resets the entry boxes and the amounts. The filter ticks, the dates, found_ and the last
    // filter are kept, so the navigator and the refresh button still work on the last search.
    for (QLineEdit* box : {Edit8, Edit5, Edit6, Edit7, Edit12, Edit10, Edit9, Edit11})
        box->clear();
    // ComboBox1 can keep its row, because filter() goes by the row of ComboBox3.
    for (QComboBox* box : {cbbDatabase, CB11, CB22, CB33, ComboBox3, ComboBox2}) {
        box->setCurrentIndex(-1);
        // A typed currency that is not in the list may already stand at index -1. Setting -1 again
        // then changes nothing, so the text has to be emptied separately.
        if (box->isEditable())
            box->setEditText(QString());
    }
    zeroAmounts();
}

void TSearch1Unitedform::N1Click()
{
    Search_vendors = new TSearch_vendors;
    // The picker is a separate form and may still be open when this one is gone. The QPointer
    // turns null in that case, and the callback returns without touching the boxes.
    QPointer<TSearch1Unitedform> self(this);
    Search_vendors->onPick = [self](const QString& code, const QString& name, const QString& account) {
        if (!self)
            return;
        // Matched by account, the value filter() uses. A vendor not yet listed is appended to all
        // three lists, which keeps them in step: after three entries it becomes row 3 in each.
        int index = self->CB33->findText(account);
        if (index < 0) {
            self->CB11->addItem(code);
            self->CB22->addItem(name);
            self->CB33->addItem(account);
            index = self->CB33->count() - 1;
        }
        for (QComboBox* box : {self->CB11, self->CB22, self->CB33})
            box->setCurrentIndex(index);
    };
    Search_vendors->showEmbedded();
}

void TSearch1Unitedform::N2Click()
{
    Search_Agency = new TSearch_Agency;
    QPointer<TSearch1Unitedform> self(this);
    Search_Agency->onPick = [self](const QString& number, const QString& name, const QString& account) {
        if (!self)
            return;
        // Fills number, name and account together, so no look-up through Edit5Exit() is needed.
        // CHB3 must still be ticked for the customer to count in the search.
        self->Edit5->setText(number);
        self->Edit6->setText(name);
        self->Edit7->setText(account);
    };
    Search_Agency->showEmbedded();
}

bool TSearch1Unitedform::FormKeyDown(QKeyEvent* event)
{
    // Escape with Ctrl or Alt held is left alone; Escape by itself or with Shift closes the form.
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        Close();
        return true;
    }
    return false;
}
