/*
 * Runs the services report: the ticked filters become one filter object, the query fills a grid,
 * and the rows can then be sorted, printed, exported, traced or opened for changes. gather reads
 * the boxes and may refuse them, list runs the query into rows_, and listed_ keeps the filter
 * those rows came from. The two are emptied together before each run, and listed_ is set again
 * once the query has returned, so the code can tell what the rows really hold even after the boxes
 * have changed. The grid reads rows_ by index. FormShow has to load the choice lists first,
 * because names are turned into codes by their position in them.
 */
#include "reports/UnitedRep.h"

#include "platform/ui/Boxes.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/RowGrid.h"
#include "refdata/Search_Agency.h"
#include "refdata/TraceSEQ.h"
#include "reports/ServicesExport.h"
#include "reports/ServicesReportPrint.h"
#include "services/ModifyUnitedform.h"
#include "shell/MF.h"
#include "shell/StatusBar.h"
#include "shell/core/AmountText.h"
#include "tickets/TicketFormParts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

using money::Amount;
using reports::ServiceRow;

vui::FormRef<TUnitedRep> UnitedRep;

namespace {

QCheckBox* tick(QWidget* parent, const char* name, const QString& caption)
{
    return vui::namedChoice<QCheckBox>(parent, name, caption);
}

// Pass false where typing makes no sense: the fixed choices and the hidden lists of codes, whose
// items have to stay exactly as they were loaded.
QComboBox* combo(QWidget* parent, const char* name, bool editable = true)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(editable);
    return c;
}

// The text of an item is also its value: ticked() reads it back and unquoted() strips the quotes,
// so changing a caption here changes what is filtered.
QListWidget* checkList(QWidget* parent, const char* name, const QStringList& items)
{
    auto* l = new QListWidget(parent);
    l->setObjectName(QLatin1String(name));
    l->setFlow(QListView::LeftToRight);
    for (const QString& text : items) {
        auto* item = new QListWidgetItem(text, l);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Qt draws a check box only for an item that has a check state, so the flag alone would
        // not be enough.
        item->setCheckState(Qt::Unchecked);
    }
    return l;
}

// The items of a check-list as they show ('NW') without their quotes, as
// the report binds them.
QStringList unquoted(const QStringList& items)
{
    QStringList out;
    for (QString text : items) {
        text = text.trimmed();
        // The length test keeps a lone quote from counting as both the opening and the closing
        // one. For example 'O''B' loses its outer quotes and becomes O'B, while text without both
        // quotes is only trimmed.
        if (text.size() >= 2 && text.startsWith(u'\'') && text.endsWith(u'\''))
            text = text.mid(1, text.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        out << text;
    }
    return out;
}

// The code on the index of the name chosen in `names` (its twin list
// `codes` holds the codes); none for a name typed that is not in the list.
std::optional<int> chosenCode(const QComboBox* names, const QComboBox* codes)
{
    // The index comes from the text shown, not from the current index, which can lag behind a
    // typed name. findText compares the whole text with its case, so a partly typed name gives -1
    // and no code. Both lists must have been filled in the same order.
    const int i = names->findText(names->currentText());
    bool number = false;
    const int code = i >= 0 ? codes->itemText(i).toInt(&number) : 0;
    return number ? std::optional<int>(code) : std::nullopt;
}

// The staff sign as its check-list item shows it: in quotes, a quote in it doubled.
QString quoted(const QString& sign)
{
    // The inverse of unquoted(): O'B becomes 'O''B' here and O'B again there. The copy is needed
    // because replace() changes the string it is called on.
    return u'\'' + QString(sign).replace(QStringLiteral("'"), QStringLiteral("''")) + u'\'';
}

} // namespace

// Creates the filter boxes, lays them out, defines the grid columns and the menu, and connects the
// handlers last. The lists that come from the database stay empty until FormShow.
TUnitedRep::TUnitedRep(QWidget* parent) : reportui::ReportWindow(parent)
{
    setObjectName(QStringLiteral("UnitedRep"));
    setWindowTitle(QStringLiteral("تقرير الخدمات "));
    setLayoutDirection(Qt::RightToLeft);
    resize(1250, 700);

    auto* filters = new QWidget(this);
    auto* grid = new QGridLayout(filters);
    grid->setContentsMargins(0, 0, 0, 0);

    // The issue kind, at the right edge.
    auto* kind = new QGroupBox(filters);
    auto* kindRows = new QVBoxLayout(kind);
    RB1 = vui::namedChoice<QRadioButton>(kind, "RB1", QStringLiteral("جميع الاصدارات"));
    RB2 = vui::namedChoice<QRadioButton>(kind, "RB2", QStringLiteral("اصدار مكتب"));
    RB3 = vui::namedChoice<QRadioButton>(kind, "RB3", QStringLiteral("تسجيل خدمة"));
    // Matches gather, which falls back to all issues when neither RB2 nor RB3 is checked.
    RB1->setChecked(true);
    for (QRadioButton* b : {RB1, RB2, RB3})
        kindRows->addWidget(b);
    kind->setMinimumWidth(kind->sizeHint().width());
    grid->addWidget(kind, 0, 0);

    DTP1 = makeDateBox("DTP1");
    DTP2 = makeDateBox("DTP2");
    CB5 = tick(filters, "CB5", QStringLiteral("عملة المزود"));
    E7 = combo(filters, "E7");
    CHB2 = tick(filters, "CHB2", QStringLiteral("رقم المستند"));
    E2 = vui::namedEdit(filters, "E2");
    CHB3 = tick(filters, "CHB3", QStringLiteral("العميل"));
    CB1 = vui::namedEdit(filters, "CB1");
    CB2 = vui::namedEdit(filters, "CB2");
    CB3 = vui::namedEdit(filters, "CB3");
    // The name and account are filled by CB1Exit or by the customer search and cannot be typed.
    // gather filters on the account, so a hand-made one would not belong to the number shown.
    CB2->setReadOnly(true);
    CB3->setReadOnly(true);
    CHB5 = tick(filters, "CHB5", QStringLiteral("المزود"));
    CB11 = combo(filters, "CB11");
    CB22 = combo(filters, "CB22");
    CB33 = combo(filters, "CB33");
    cbbCasaNo = combo(filters, "cbbCasaNo", false);
    cbbCasaNo->hide();
    CHB4 = tick(filters, "CHB4", QStringLiteral("الاسم"));
    E3 = vui::namedEdit(filters, "E3");
    CHB6 = tick(filters, "CHB6", QStringLiteral("الخدمة"));
    EE2 = combo(filters, "EE2");
    E22 = combo(filters, "E22", false);
    // Holds the service codes at the same positions as the names in EE2, and chosenCode reads it
    // although it is never seen. CB77 does the same for the branches in CB66.
    E22->hide();
    CheckBox1 = tick(filters, "CheckBox1", QStringLiteral("الحالــة"));
    CheckListEdit1 = checkList(filters, "CheckListEdit1", {"'NW'", "'EX'", "'VO'", "'RF'", "'MD'"});
    vui::showAllItems(CheckListEdit1);
    CheckBox2 = tick(filters, "CheckBox2", QStringLiteral("الموظف"));
    // Starts empty; FormShow adds the staff signs.
    edt1 = checkList(filters, "edt1", {});
    // The signs may be many: they wrap in two lines and scroll.
    edt1->setWrapping(true);
    edt1->setMaximumHeight(48);
    CheckBox3 = tick(filters, "CheckBox3", QStringLiteral("الخطوط"));
    Edit1 = vui::namedEdit(filters, "Edit1", 3);
    CheckBox4 = tick(filters, "CheckBox4", QStringLiteral("عملة العميل"));
    ComboBox1 = combo(filters, "ComboBox1");
    CheckBox5 = tick(filters, "CheckBox5", QStringLiteral("نوع الاصدار"));
    ComboBox2 = combo(filters, "ComboBox2", false);
    ComboBox2->addItems({QStringLiteral("خارجية"), QStringLiteral("داخلية")});
    // No choice at first, and gather ignores the filter while that is so, even if it is ticked.
    // Otherwise the index itself is the ticket type, 0 for the first item and 1 for the second, so
    // the order of the two items matters.
    ComboBox2->setCurrentIndex(-1);
    CheckBox6 = tick(filters, "CheckBox6", QStringLiteral("الفرع"));
    CB66 = combo(filters, "CB66");
    CB77 = combo(filters, "CB77", false);
    CB77->hide();
    CheckBox7 = tick(filters, "CheckBox7", QStringLiteral("العمر"));
    CheckListEdit2 = checkList(filters, "CheckListEdit2", {"'ADT'", "'CHD'", "'INF'"});
    vui::showAllItems(CheckListEdit2);
    CheckBox8 = tick(filters, "CheckBox8", QStringLiteral("ر.الحجز"));
    CheckBox8->setToolTip(QStringLiteral("رقم الحجز PNR"));
    Edit2 = vui::namedEdit(filters, "Edit2", 6);
    CheckBox9 = tick(filters, "CheckBox9", QStringLiteral("البيان"));
    Edit3 = vui::namedEdit(filters, "Edit3");
    chk1 = tick(filters, "chk1", QStringLiteral("التسوية"));
    cbbE4 = combo(filters, "cbbE4", false);
    // gather casts the index of these items straight to reports::Settlement, so their order has to
    // follow that enum: picking the third item passes the value 2. The first item, index 0, means
    // no settlement filter.
    cbbE4->addItems({QStringLiteral("عرض الكل"), QStringLiteral("مسواة من العميل"), QStringLiteral("مسواة من المزود"),
                     QStringLiteral("مسواة من الطرفين"), QStringLiteral("غير مسواة")});
    cbbE4->setCurrentIndex(-1);
    chk2 = tick(filters, "chk2", QStringLiteral("اظهار ر. الفاتورة"));

    B1 = makeButton("B1", QStringLiteral("عرض"));
    BitBtn2 = makeButton("BitBtn2", QStringLiteral("طباعة"));
    B3 = makeButton("B3", QStringLiteral("خروج"));
    DBGrid1 = makeGrid("DBGrid1");
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);

    // Right to left: the issue kind at the right edge, the dates and the
    // filters in rows across the top, the buttons at the far (left) end.
    auto* rowsBox = new QVBoxLayout;
    auto row = [rowsBox, filters](const QList<QWidget*>& boxes) {
        auto* line = new QHBoxLayout;
        for (QWidget* w : boxes) {
            // A caption is never cut to make room.
            if (qobject_cast<QCheckBox*>(w) || qobject_cast<QLabel*>(w))
                w->setMinimumWidth(w->sizeHint().width());
            line->addWidget(w);
        }
        line->addStretch(1);
        rowsBox->addLayout(line);
    };
    auto caption = [filters](const QString& text) { return new QLabel(text, filters); };
    // A common width for the short boxes; the next lines narrow CB1, Edit1 and Edit2 again, so
    // they have to come after this loop.
    for (QWidget* w : std::initializer_list<QWidget*>{E2, CB1, E3, Edit1, Edit2})
        w->setFixedWidth(110);
    CB1->setFixedWidth(70);
    Edit1->setFixedWidth(50);
    Edit2->setFixedWidth(80);
    CB2->setMinimumWidth(180);
    CB3->setFixedWidth(90);
    CB11->setFixedWidth(70);
    CB22->setMinimumWidth(160);
    CB33->setFixedWidth(100);
    EE2->setMinimumWidth(130);
    CB66->setMinimumWidth(120);
    Edit3->setMinimumWidth(130);
    row({caption(QStringLiteral("من")), DTP1, caption(QStringLiteral("الي")), DTP2, CB5, E7, CheckBox4, ComboBox1,
         CheckBox6, CB66});
    row({CHB2, E2, CHB3, CB1, CB2, CB3, CHB5, CB11, CB22, CB33});
    row({CHB4, E3, CHB6, EE2, CheckBox3, Edit1, CheckBox5, ComboBox2, CheckBox8, Edit2, CheckBox9, Edit3});
    row({CheckBox1, CheckListEdit1, CheckBox7, CheckListEdit2, CheckBox2, edt1, chk1, cbbE4, chk2});
    edt1->setMinimumWidth(120);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {B1, BitBtn2, B3})
        buttons->addWidget(b);
    buttons->addStretch(1);
    grid->addLayout(rowsBox, 0, 1);
    grid->addLayout(buttons, 0, 2);
    grid->setColumnStretch(1, 1);
    column()->addWidget(filters);
    addBody(DBGrid1);

    // The grid's columns, bound by the result's field names.
    // The report's own short day (dd/mm/yy) on its lines; the service's
    // period keeps its four-digit years.
    const QString day = QStringLiteral("dd/MM/yy");
    // Goes through the window to rows_ at each call, so the columns follow every new run without
    // being rebuilt. The lambda holds only the window pointer and is copied into each column,
    // which lets it outlive the constructor. The index is not checked: the grid must not be told
    // of more rows than rows_ has.
    auto at = [this](int r) -> const ServiceRow& { return rows_[r]; };
    auto text = [at](const char* name, const char* caption, QString ServiceRow::*member) {
        return vui::RowGridModel::Column(QLatin1String(name), QString::fromUtf8(caption),
                                         [at, member](int r) { return at(r).*member; });
    };
    auto amount = [this, at](const char* name, const char* caption, Amount ServiceRow::*member) {
        return vui::RowGridModel::Column(QLatin1String(name), QString::fromUtf8(caption),
                                         [this, at, member](int r) {
                                             // The company's amount format ("0.000"): no thousands separators.
                                             return money::shown(at(r).*member, places(), money::Shown::Plain);
                                         },
                                         true);
    };
    // Rates keep two decimals, whatever number of places the amounts use.
    auto percent = [at](const char* name, const char* caption, Amount ServiceRow::*member) {
        return vui::RowGridModel::Column(
            QLatin1String(name), QString::fromUtf8(caption),
            [at, member](int r) { return money::shown(at(r).*member, 2, money::Shown::Plain); }, true);
    };
    auto date = [at](const char* name, const char* caption, QDate ServiceRow::*member, const QString& format) {
        return vui::RowGridModel::Column(QLatin1String(name), QString::fromUtf8(caption),
                                         [at, member, format](int r) { return (at(r).*member).toString(format); });
    };
    // Three states are shown: an empty cell when the row carries no mark, 0 for false and 1 for
    // true.
    auto mark = [at](const char* name, std::optional<bool> ServiceRow::*member) {
        return vui::RowGridModel::Column(QLatin1String(name), QString(), [at, member](int r) {
            const std::optional<bool>& m = at(r).*member;
            return m ? QString::number(int(*m)) : QString();
        });
    };
    // The first string of each column is more than a label: a click on the heading passes it to
    // reports::sortField and on into the query's order, so renaming one breaks sorting by it.
    DBGrid1->gridModel()->setColumns({
        {QStringLiteral("invno"), QStringLiteral("رقم الفاتورة"),
         [this, at](int r) {
             // Asks the filter the rows were listed with, not the tick box as it stands now.
             // Ticking chk2 after a run therefore shows no numbers until the report is run again.
             return listed_ && listed_->withInvoiceNo && at(r).hasInvoice() ? QString::number(at(r).invno) : QString();
         }},
        {QStringLiteral("tr"), QStringLiteral("طلب اصدار"), [at](int r) { return QString::number(at(r).tr); }},
        date("xdate", "التاريخ", &ServiceRow::xdate, day),
        text("agencyid", "العميل", &ServiceRow::agencyid),
        text("code", "المزود", &ServiceRow::code),
        text("servname", "الخدمة", &ServiceRow::servname),
        text("carrier", "الخطوط", &ServiceRow::carrier),
        text("docno", "ر. المستند", &ServiceRow::docno),
        text("status", "الحالة", &ServiceRow::status),
        text("refno", "رقم الحجز", &ServiceRow::refno),
        text("Paxname", "الاسم", &ServiceRow::paxname),
        amount("fcrvendprice", "الاساسي", &ServiceRow::fcrvendprice),
        amount("vendortax", "ضرائب", &ServiceRow::vendortax),
        amount("basic", "الاجمالي ", &ServiceRow::basic),
        amount("fcvendcamount", "اضافي للمزود", &ServiceRow::fcvendcamount),
        percent("vdiscount", "ع. من المزود%", &ServiceRow::vdiscount),
        amount("vdisvalue", "ع. من المزود=", &ServiceRow::vdisvalue),
        amount("vendue", "مستحق للمزود", &ServiceRow::vendue),
        amount("fccompcamount", "اضافي على العميل", &ServiceRow::fccompcamount),
        percent("fcagentdvalue", "عمولة عميل%", &ServiceRow::fcagentdvalue),
        amount("fcagentdamount", "قيمة العمولة=", &ServiceRow::fcagentdamount),
        amount("fcagentdue", "المستحق", &ServiceRow::fcagentdue),
        text("xcurr", "العملة", &ServiceRow::xcurr),
        {QStringLiteral("evrate"), QStringLiteral("س. الصرف"), [at](int r) { return at(r).evrate.toString(); }, true},
        amount("saleaddamount", "اضافي بالعملة المحلية", &ServiceRow::saleaddamount),
        amount("saledisamount", "تخفيض بالعملة المحلية", &ServiceRow::saledisamount),
        amount("clientdue", "مستحق على العميل", &ServiceRow::clientdue),
        text("usersign", "الموظف", &ServiceRow::usersign),
        text("paxage", "العمر", &ServiceRow::paxage),
        text("description", "البيان", &ServiceRow::description),
        text("remarks", "ملاحظات", &ServiceRow::remarks),
        text("flightno", "", &ServiceRow::flightno),
        {QStringLiteral("sn"), QStringLiteral("ر.م"), [at](int r) { return QString::number(at(r).sn); }},
        mark("applyx", &ServiceRow::applyx),
        mark("vapplyx", &ServiceRow::vapplyx),
        date("xfrom", "", &ServiceRow::xfrom, QStringLiteral("dd/MM/yyyy")),
        date("xto", "", &ServiceRow::xto, QStringLiteral("dd/MM/yyyy")),
    });
    // Services already on an invoice stand out while their numbers are shown.
    DBGrid1->gridModel()->rowKind = [this](int r) {
        // The highlight needs the tick box as well as the filter of the last run, so unticking
        // chk2 drops the colour at the next repaint while the numbers stay until a new run.
        return chk2->isChecked() && listed_ && listed_->withInvoiceNo && rows_[r].hasInvoice()
                   ? vui::RowGridModel::RowKind::Invoiced
                   : vui::RowGridModel::RowKind::Plain;
    };

    // The window's menu, so that its keys work anywhere on it.
    PopupMenu1 = new QMenu(this);
    N14 = PopupMenu1->addAction(QStringLiteral("متابعة حركة عملية محددة"));
    N14->setObjectName(QStringLiteral("N14"));
    N10 = PopupMenu1->addAction(QStringLiteral("بحث عن عميل"));
    N10->setObjectName(QStringLiteral("N10"));
    PopupMenu1->addSeparator();
    ExporttoExcel1 = PopupMenu1->addAction(QStringLiteral("Export to Excel"));
    ExporttoExcel1->setObjectName(QStringLiteral("ExporttoExcel1"));
    ExporttoExcel1->setShortcut(QKeySequence(Qt::Key_F12));
    PopupMenu1->addSeparator();
    Esc1 = PopupMenu1->addAction(QStringLiteral("اغلاق"));
    Esc1->setObjectName(QStringLiteral("Esc1"));
    Esc1->setShortcut(QKeySequence(Qt::Key_Escape));
    for (QAction* a : {N14, N10, ExporttoExcel1, Esc1}) {
        // Limits the keys to this window and the boxes inside it, so F12 or Esc pressed in another
        // window does not reach these actions. The context is judged by the widget that owns the
        // action, hence the addAction on the window itself and not just on the menu.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    setContextMenuPolicy(Qt::CustomContextMenu);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(DBGrid1)})
        vui::connect(w, &QWidget::customContextMenuRequested, this,
                     [this, w](const QPoint& pos) { PopupMenu1->popup(w->mapToGlobal(pos)); });
    vui::connect(N14, &QAction::triggered, this, [this] { N14Click(); });
    vui::connect(N10, &QAction::triggered, this, [this] { N10Click(); });
    vui::connect(ExporttoExcel1, &QAction::triggered, this, [this] { ExporttoExcel1Click(); });
    vui::connect(Esc1, &QAction::triggered, this, [this] { Close(); });
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { Close(); });
    vui::connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(); });
    vui::connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
                 [this](int column) { DBGrid1TitleClick(column); });
    buildActionItems(buttons);

    // Lists of one record kept on one index.
    tickets::keepInStep({CB11, CB22, CB33, cbbCasaNo}, tickets::UnknownPick::NumberFirst);
    // Keeps the hidden codes on the same item as the visible names. chosenCode does not depend on
    // this, since it finds the position from the text each time.
    tickets::keepInStep({EE2, E22}, tickets::UnknownPick::Own);
    tickets::keepInStep({CB66, CB77}, tickets::UnknownPick::Own);
    makeImportActions();

    // CB1Exit converts the customer number without testing the conversion, and letters would turn
    // into number 0; refusing them at the keyboard prevents that.
    for (QWidget* digits : {static_cast<QWidget*>(CB1), static_cast<QWidget*>(CB11), static_cast<QWidget*>(Edit1)})
        vui::allowDigitsOnly(digits);
    vui::onExit(CB1, [this] { CB1Exit(); });
    // gather passes this text on with only the spaces trimmed, so the capitals have to be in place
    // by the time the box is left.
    vui::onExit(Edit2, [this] { Edit2->setText(Edit2->text().toUpper()); });

    // Enter: from the first date to the second, from any other filter box
    // to "عرض", so that a second Enter runs the report.
    vui::onEnter(DTP1, [this] { DTP2->setFocus(); });
    for (QWidget* box : std::initializer_list<QWidget*>{DTP2, E2, Edit2, E3, CB2, CB3, Edit3, E7, ComboBox1, EE2,
                                                        ComboBox2, CheckListEdit1, CheckListEdit2, CB1, CB11, Edit1})
        vui::onEnter(box, [this] { B1->setFocus(); });

    // A filter ticked takes the focus to its box.
    const QList<std::pair<QCheckBox*, QWidget*>> companions = {
        {CB5, E7},         {CHB2, E2},       {CHB3, CB1},       {CHB5, CB11},      {CHB4, E3},
        {CHB6, EE2},       {CheckBox1, CheckListEdit1},         {CheckBox3, Edit1}, {CheckBox4, ComboBox1},
        {CheckBox5, ComboBox2},              {CheckBox6, CB66}, {CheckBox7, CheckListEdit2},
        {CheckBox8, Edit2}, {CheckBox9, Edit3}, {chk1, cbbE4}};
    for (const auto& [box, companion] : companions)
        vui::connect(box, &QCheckBox::toggled, this, [companion](bool on) {
            // Unticking a filter leaves the focus where it is and keeps the value in the box,
            // ready for when it is ticked again.
            if (on)
                companion->setFocus();
        });
}

TUnitedRep::~TUnitedRep() = default;

// Reloads the choice lists on each showing, so new vendors, services, branches or staff appear
// without restarting. The order is fixed: empty the lists, fill them, and only then set which item
// is chosen.
void TUnitedRep::FormShow()
{
    MSWhoCallMe = 1;
    lists_ = reports::servicesReportLists(context());
    for (QComboBox* box : {CB11, CB22, CB33, cbbCasaNo, EE2, E22, CB66, CB77, E7, ComboBox1}) {
        // Signals are held back while a list is emptied or filled. Otherwise the twins kept in
        // step would react to index changes when some lists are filled and others are not.
        const QSignalBlocker quiet(box);
        box->clear();
    }
    // Each vendor adds one item to all four lists in the same pass, so one index means one vendor
    // in each of them. Skipping an empty value in a single list would shift every vendor after it.
    for (const reports::VendorItem& v : lists_.vendors)
        for (auto [box, value] : {std::pair{CB11, v.code}, {CB22, v.name}, {CB33, v.account}, {cbbCasaNo, v.casaNo}}) {
            const QSignalBlocker quiet(box);
            box->addItem(value);
        }
    for (const reports::CodeName& s : lists_.services) {
        // The code is stored as text at the position of its name, and chosenCode turns it back
        // into a number.
        const QSignalBlocker a(EE2), b(E22);
        EE2->addItem(s.name);
        E22->addItem(QString::number(s.code));
    }
    for (const reports::CodeName& b : lists_.branches) {
        const QSignalBlocker x(CB66), y(CB77);
        CB66->addItem(b.name);
        CB77->addItem(QString::number(b.code));
    }
    for (QComboBox* box : {CB11, CB22, CB33, cbbCasaNo, EE2, E22, CB66, CB77}) {
        const QSignalBlocker quiet(box);
        // Qt selects the first item added to an empty combo box, so the choice has to be cleared
        // after filling; otherwise the first vendor, service and branch would look chosen.
        box->setCurrentIndex(-1);
    }
    for (QComboBox* box : {E7, ComboBox1}) {
        const QSignalBlocker quiet(box);
        box->addItems(lists_.currencies);
        // The first currency is preselected, or nothing when no currency was loaded.
        box->setCurrentIndex(lists_.currencies.isEmpty() ? -1 : 0);
    }
    // Rebuilding the list also drops the ticks made during an earlier showing.
    edt1->clear();
    for (const QString& sign : lists_.staffSigns) {
        auto* item = new QListWidgetItem(quoted(sign), edt1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    DTP1->setDate(reportui::today());
    DTP2->setDate(reportui::today());
    DTP1->setFocus();
}

bool TUnitedRep::FormKeyDown(QKeyEvent* event) { return tickets::closeOnEsc(this, event); }

// Returns the texts in list order with their quotes still on; gather removes those before the
// values go into the filter.
QStringList TUnitedRep::ticked(const QListWidget* list) const
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            out << list->item(i)->text();
    return out;
}

void TUnitedRep::CB1Exit()
{
    const QString number = CB1->text().trimmed();
    // Leaves the name and account as they were. That does no harm to the report, because gather
    // looks at CB1 first and skips the customer filter when it is empty.
    if (number.isEmpty())
        return;
    const std::optional<reports::CustomerFound> c = reports::customerByNumber(context(), number.toLongLong());
    // An unknown number empties the account, and that empty account is how gather recognises a
    // wrong number and refuses it.
    CB2->setText(c ? c->name : QString());
    CB3->setText(c ? c->account : QString());
}

// Builds the filter from the ticked boxes alone, starting from an empty one so that nothing of an
// earlier run survives. On a value it cannot use it shows a message, moves the focus to the box at
// fault and returns false; f is then only partly filled and must not be run.
bool TUnitedRep::gather(reports::ServicesFilter& f)
{
    // These two members keep the items as displayed, quotes included, for instance 'NW' , 'EX'.
    // The query does not use them: it gets separate unquoted values further down. They are updated
    // even when a later check refuses the filters.
    GenStatusin1 = ticked(CheckListEdit1).join(QStringLiteral(" , "));
    GenStatusin2 = ticked(CheckListEdit2).join(QStringLiteral(" , "));
    auto refuse = [this](const QString& text, QWidget* box) {
        vui::messageDlg(text, vui::MsgType::Error, vui::mbOK);
        box->setFocus();
        return false;
    };
    f = {};
    f.from = DTP1->date();
    f.to = DTP2->date();
    f.issue = RB2->isChecked()   ? reports::IssueKind::Office
              : RB3->isChecked() ? reports::IssueKind::Registration
                                 : reports::IssueKind::All;
    if (CB5->isChecked())
        f.vendorCurrency = E7->currentText().trimmed();
    if (CHB2->isChecked())
        f.docno = E2->text().trimmed();
    // Ticked with no number means no customer filter. A number without an account is refused
    // instead, since dropping the filter silently would list every customer as if they were the
    // one asked for.
    if (CHB3->isChecked() && !CB1->text().trimmed().isEmpty()) {
        if (CB3->text().trimmed().isEmpty())
            return refuse(QStringLiteral("رقم العميل غير صحيح"), CB1);
        f.customerAccount = CB3->text().trimmed();
    }
    // The name decides whether the filter applies, while the account in CB33 is what is passed;
    // both stand for the same vendor because the lists are kept in step.
    if (CHB5->isChecked() && !CB22->currentText().isEmpty())
        f.vendorAccount = CB33->currentText().trimmed();
    if (CHB4->isChecked())
        f.paxName = E3->text();
    // An empty box leaves the filter out, but a name that is not in the list is refused, so the
    // report does not run for all services when one was meant. The branch below follows the same
    // rule.
    if (CHB6->isChecked() && !EE2->currentText().isEmpty()) {
        f.serviceCode = chosenCode(EE2, E22);
        if (!f.serviceCode)
            return refuse(QStringLiteral("يجب اختيار الخدمة من القائمة"), EE2);
    }
    if (CheckBox1->isChecked())
        f.statuses = unquoted(ticked(CheckListEdit1));
    if (CheckBox2->isChecked())
        f.staffSigns = unquoted(ticked(edt1));
    if (CheckBox3->isChecked())
        f.carrier = Edit1->text().trimmed();
    if (CheckBox4->isChecked())
        f.saleCurrency = ComboBox1->currentText().trimmed().toUpper();
    if (CheckBox5->isChecked() && ComboBox2->currentIndex() >= 0)
        f.ticketType = ComboBox2->currentIndex();
    if (CheckBox6->isChecked() && !CB66->currentText().isEmpty()) {
        f.branch = chosenCode(CB66, CB77);
        if (!f.branch)
            return refuse(QStringLiteral("يجب اختيار الفرع من القائمة"), CB66);
    }
    if (CheckBox7->isChecked())
        f.ages = unquoted(ticked(CheckListEdit2));
    if (CheckBox8->isChecked())
        f.bookingRef = Edit2->text().trimmed();
    if (CheckBox9->isChecked())
        f.descriptionStart = Edit3->text();
    // Greater than 0 rules out both -1, nothing chosen, and 0, the item that shows all.
    if (chk1->isChecked() && cbbE4->currentIndex() > 0)
        f.settlement = static_cast<reports::Settlement>(cbbE4->currentIndex());
    f.withInvoiceNo = chk2->isChecked();
    // Called after every box has been read, so that whatever it sets cannot be overwritten by a
    // filter the operator ticked. No box sets ownSign, which B1Click tests later.
    restrictFilter(f);
    return true;
}

// Drops the rows, the filter they came from and the grid's row count together. Leaving any one
// behind would have the grid ask for rows that are gone, or the headings describe a list that is
// not there.
void TUnitedRep::clearRows()
{
    rows_.clear();
    listed_.reset();
    reportui::showRows(DBGrid1, 0);
}

void TUnitedRep::list(const reports::ServicesFilter& filter)
{
    // A run that fails leaves the grid empty, never the last run's rows
    // under the new filters.
    clearRows();
    reports::servicesReport(context(), filter, rows_);
    // Set only once the query has returned, so a filter held here means rows_ is the complete
    // answer to it.
    listed_ = filter;
    reportui::showRows(DBGrid1, rows_.size());
}

void TUnitedRep::B1Click()
{
    reports::ServicesFilter f;
    if (!gather(f)) {
        // A refused filter empties the grid as well, so rows of an earlier run are not taken for
        // the result of what the boxes now say.
        clearRows();
        return;
    }
    list(f);
    // A report of the operator's own sales that finds none says whose it
    // reads: an administrator registers no sales under his own sign.
    if (rows_.isEmpty() && f.ownSign)
        vui::messageDlg(QStringLiteral("لا توجد خدمات مسجلة برمز الموظف \"%1\" خلال هذه الفترة، فهذا التقرير "
                                       "يعرض مبيعات المستخدم الحالي وحده")
                            .arg(*f.ownSign),
                        vui::MsgType::Information, vui::mbOK);
}

void TUnitedRep::DBGrid1TitleClick(int column)
{
    // Sorting runs the query again, so it needs an earlier successful run with rows; the column
    // index is checked before it is used to read the field name.
    if (rows_.isEmpty() || !listed_ || column < 0 || column >= DBGrid1->gridModel()->columns().size())
        return;
    const QString name = DBGrid1->gridModel()->columns()[column].name;
    // Only a field the rows listed hold: the invoice number while it is not
    // shown, and the settlement marks before a first sort, are none.
    if (!reports::sortField(*listed_, name))
        return;
    // Read again from the boxes, not copied from listed_, so filters changed since the last run
    // take effect with the sort too.
    reports::ServicesFilter f;
    if (!gather(f)) {
        clearRows();
        return;
    }
    f.withSettlementMarks = true;
    f.orderBy = name;
    // The second test is against the new filter. If chk2 was unticked after the last run, the
    // invoice number is still a field of the rows shown but not of the query about to run; the
    // click is then ignored and the grid stays as it is.
    if (!reports::sortField(f, name))
        return;
    list(f);
    // Comes after list has returned, so the heading marked is the one the rows are really ordered
    // by.
    DBGrid1->gridModel()->setHighlightedColumn(column);
    PrevCoIndex = column;
}

QList<int> TUnitedRep::selectedRows() const
{
    QList<int> out;
    for (const QModelIndex& i : DBGrid1->selectionModel()->selectedRows())
        if (i.row() < rows_.size())
            out << i.row();
    // Qt gives the selected rows in the order of the selection, not of the grid; sorting lets
    // callers rely on the order seen on screen.
    std::sort(out.begin(), out.end());
    return out;
}

void TUnitedRep::DBGrid1DblClick()
{
    const int r = DBGrid1->currentRow();
    if (r < 0 || r >= rows_.size())
        return;
    // Only an operator who may modify services opens one.
    if (!MF || !MF->menuItemReachable(QStringLiteral("N29")))
        return;
    // A copy, so that nothing below depends on rows_ staying unchanged while the other form is
    // shown and run.
    const ServiceRow row = rows_[r];
    auto* f = new TModifyUnitedform;
    // The report frees the form with itself, wherever the main window put it.
    connect(this, &QObject::destroyed, f, [f] { f->deleteLater(); });
    ModifyUnitedform = f;
    // Document number, carrier and status are handed over, with filters ticked, before the form is
    // shown; BB1Click is called last, when all of it is in place.
    f->Edit8->setText(row.docno);
    f->Edit10->setText(row.carrier);
    f->GenStatusin1 = row.status;
    f->CheckBox1->setChecked(true);
    f->CHB2->setChecked(true);
    f->CheckBox3->setChecked(true);
    f->showEmbedded();
    f->GenFlag = 1;
    f->BB1Click();
}

reports::ServicesPrintHead TUnitedRep::printHead() const
{
    const core::Context& ctx = context();
    reports::ServicesPrintHead head;
    head.office = ctx.settings.PrnOfficeName;
    // The rows listed, under the period they were listed for.
    head.from = listed_ ? listed_->from : DTP1->date();
    head.to = listed_ ? listed_->to : DTP2->date();
    head.printedAt = ctx.workstationNow();
    // The operator's name is read from the main window's status bar. Without a main window or a
    // status bar the name is left empty and the print still goes ahead.
    head.operatorName = MF && MF->SB1 ? MF->SB1->panelText(6) : QString();
    head.places = places();
    return head;
}

// Prints the rows already listed without running the query again, so paper and grid agree even if
// the boxes have changed since.
void TUnitedRep::BitBtn2Click() { print(reports::servicesReportPrint(rows_, printHead())); }

void TUnitedRep::ExporttoExcel1Click()
{
    if (rows_.isEmpty())
        return;
    exportRows(reports::servicesExportRows(rows_, places()), reports::servicesExportOptions());
    // Leaves the last row as the current one; with 20 rows that is index 19. The check for an
    // empty list above keeps this from becoming -1.
    DBGrid1->setCurrentRow(int(rows_.size()) - 1);
}

void TUnitedRep::N10Click()
{
    // The pick comes back to this window, whatever window the variable
    // holds by then; the customer filter is left for the operator to tick.
    QPointer<TUnitedRep> self(this);
    Search_Agency = new TSearch_Agency(this);
    Search_Agency->onPick = [self](const QString& number, const QString& name, const QString& account) {
        // The guarded pointer turns null when this window is destroyed, so a pick arriving after
        // that does nothing.
        if (!self)
            return;
        // All three boxes are set here because setting the text does not count as leaving CB1, so
        // CB1Exit does not run. With the number alone, gather would find an account that is
        // missing or belongs to another customer.
        self->CB1->setText(number);
        self->CB2->setText(name);
        self->CB3->setText(account);
    };
    Search_Agency->showEmbedded();
}

void TUnitedRep::N14Click()
{
    const int r = DBGrid1->currentRow();
    // Does nothing without a current row, or for a service whose sequence number is 0, which has
    // no chain of operations to follow.
    if (r < 0 || r >= rows_.size() || rows_[r].seqsn == 0)
        return;
    TTraceSEQ::openFor(this, rows_[r].seqsn);
}
