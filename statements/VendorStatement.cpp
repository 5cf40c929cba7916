/*
 * Shows a vendor's account statement on screen. The boxes at the top become a statements::Request
 * in request(); B6Click computes the statement from it, while a click on a column title loads the
 * stored balances and sorts by that column. Both replace statement_ and then call showLines, which
 * lays out the columns and lists the rows. The grid reads statement_, rows_ and places_ through
 * pointers, so these must be right before it is refreshed. A caller opens the window through
 * openVendorStatement, which sets the properties FormShow uses to fill the boxes and, for codes 1
 * to 3, to show the statement at once.
 */
#include "statements/VendorStatement.h"

#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Rights.h"
#include "platform/ui/ShowOutcome.h"
#include "refdata/Search_vendors.h"
#include "refdata/UserRights.h"
#include "shell/core/Lookups.h"
#include "statements/core/Ledgers.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

// openVendorStatement points this at the form it has just made, so after a second call it refers
// to the newer window.
vui::FormRef<TVendorStatement> VendorStatement;

using statements::PartyEntry;
using statements::View;

namespace {

// The first text of each entry is the key that a title click hands to sortLines, the second is the
// caption. The order here is the order in the grid, and the Col positions depend on it.
const QList<statements::ColumnSpec>& lineColumns()
{
    static const QList<statements::ColumnSpec> columns{
        {"xdate", QStringLiteral("التاريخ")},
        {"servname", QStringLiteral("الخدمة")},
        {"status", QStringLiteral("الحالة")},
        {"docno", QStringLiteral("ر. المستند")},
        {"debit", QStringLiteral("مدين")},
        {"credit", QStringLiteral("دائن")},
        {"balance", QStringLiteral("الرصيد")},
        {"description", QStringLiteral("البيـــــان")},
        {"xcurr", QStringLiteral("العملة")},
        {"amount", QStringLiteral("المبلغ")},
        {"xrate", QStringLiteral("س. الصرف")},
        {"compromise", QStringLiteral("ر.التسوية")},
        {"applied", QStringLiteral("مسواة")},
        {"airlineid", QStringLiteral("الناقل")},
        {"triproute", QStringLiteral("المسار")},
    };
    return columns;
}

// Where the columns stand in the grid.
enum Col { kDebit = 4, kCredit = 5, kBalance = 6, kCurrency = 8, kAmount = 9, kRate = 10 };

} // namespace

TVendorStatement::TVendorStatement(QWidget* parent) : reportui::ReportWindow(parent)
{
    setObjectName(QStringLiteral("VendorStatement"));
    setWindowTitle(QStringLiteral("كشف حساب مزود"));
    resize(1150, 650);

    CB11 = statements::listBox(this, "CB11");
    vui::allowDigitsOnly(CB11);
    CB22 = statements::listBox(this, "CB22");
    CB22->setMinimumWidth(220);
    CB33 = statements::listBox(this, "CB33");
    vui::allowDigitsOnly(CB33);
    CB44 = statements::listBox(this, "CB44");
    DTP1 = makeDateBox("DTP1");
    DTP2 = makeDateBox("DTP2");
    XE7 = statements::listBox(this, "XE7");
    // Hidden companion of XE7: the two lists are filled together and kept on the same index, and
    // decimalsOf reads both to find the decimals of the chosen currency.
    cbbXE73 = statements::listBox(this, "cbbXE73", false);
    cbbXE73->hide();
    // The boxes get a function instead of the context itself, so context() is called when they
    // need it and not while the window is still being built.
    const statements::AirlineBoxes airline =
        statements::makeAirlineBoxes(this, [this]() -> const core::Context& { return context(); });
    Edit1 = airline.number;
    E2 = airline.name;
    views_ = statements::makeViews(this, QStringLiteral("عرض الخدمات الغير مسواة"), QStringLiteral("عرض الخدمات المسواة"));
    RB2 = views_.all;
    RB1 = views_.unsettled;
    RB3 = views_.settled;
    CheckBox1 = new QCheckBox(QStringLiteral("الخدمة"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckListEdit1 = new QToolButton(this);
    CheckListEdit1->setObjectName(QStringLiteral("CheckListEdit1"));
    CheckListEdit1->setPopupMode(QToolButton::InstantPopup);
    CheckListEdit1->setMenu(new QMenu(CheckListEdit1));
    CheckListEdit1->setMinimumWidth(160);
    CheckBox2 = new QCheckBox(QStringLiteral("الفرع"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CB66 = statements::listBox(this, "CB66", false);
    CB77 = statements::listBox(this, "CB77", false);
    CB77->hide();
    B6 = makeButton("B6", QStringLiteral("عرض"));
    B5 = makeButton("B5", QStringLiteral("خروج"));
    DBGrid1 = makeGrid("DBGrid1");
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    L01 = makeTotalBox("L01");
    L02 = makeTotalBox("L02");
    L03 = makeTotalBox("L03");
    for (QLineEdit* l : {L01, L02, L03})
        l->setText(QStringLiteral("0.000"));

    auto* row1 = new QHBoxLayout;
    row1->addWidget(new QLabel(QStringLiteral("اسم المزود"), this));
    row1->addWidget(CB11);
    row1->addWidget(CB22, 1);
    row1->addWidget(CB33);
    row1->addWidget(new QLabel(QStringLiteral("بريد الكتروني"), this));
    row1->addWidget(CB44);
    row1->addWidget(B6);
    row1->addWidget(B5);
    auto* row2 = new QHBoxLayout;
    row2->addWidget(new QLabel(QStringLiteral("من"), this));
    row2->addWidget(DTP1);
    row2->addWidget(new QLabel(QStringLiteral("الى"), this));
    row2->addWidget(DTP2);
    row2->addWidget(new QLabel(QStringLiteral("العملة"), this));
    row2->addWidget(XE7);
    row2->addWidget(new QLabel(QStringLiteral("الناقل"), this));
    row2->addWidget(Edit1);
    row2->addWidget(E2);
    row2->addWidget(CheckBox1);
    row2->addWidget(CheckListEdit1);
    row2->addWidget(CheckBox2);
    row2->addWidget(CB66);
    row2->addStretch();
    auto* row3 = new QHBoxLayout;
    row3->addWidget(RB2);
    row3->addWidget(RB1);
    row3->addWidget(RB3);
    row3->addStretch();
    column()->addLayout(row1);
    column()->addLayout(row2);
    column()->addLayout(row3);
    addBody(DBGrid1);
    addTotals({{QStringLiteral("دائـن"), L01}, {QStringLiteral("مديـن"), L02}, {QStringLiteral("الرصيد النهائي"), L03}});

    // The model keeps the addresses of these three members, so a new statement, row list or number
    // of places reaches the grid without setting the columns again.
    DBGrid1->gridModel()->setColumns(statements::statementColumns(lineColumns(), &statement_, &rows_, &places_));
    DBGrid1->gridModel()->rowKind = [this](int r) { return statements::lineKind(statement_, rows_[r], QString()); };
    for (int c : {kCurrency, kAmount, kRate})
        DBGrid1->setColumnHidden(c, true);

    // ---- the pop-up menu
    const vui::CloseMenu close = vui::addCloseMenu(this);
    PopupMenu1 = close.menu;
    N9 = close.item;
    N3 = new QAction(QStringLiteral("ضبط"), this);
    N3->setObjectName(QStringLiteral("N3"));
    N3->setShortcut(QKeySequence(Qt::Key_F10));
    N4 = new QAction(QStringLiteral("بحث عن مزود"), this);
    N4->setObjectName(QStringLiteral("N4"));
    N4->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F3));
    // With this shortcut context a key works only while the focus is inside this window, and Qt
    // needs the action added to the window itself for that; being in the pop-up menu is not
    // enough.
    for (QAction* a : {N3, N4}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        PopupMenu1->insertAction(N9, a);
    }
    // The items come back in the order of this list, and the five assignments below pick them by
    // index; a status inserted in the middle shifts those that follow.
    const statements::StatusMenu statuses = statements::addStatusMenu(
        this, PopupMenu1, N9,
        {{QStringLiteral("NW"), "NW1"}, {QStringLiteral("EX"), "EX1"}, {QStringLiteral("RF"), "RF1"},
         {QStringLiteral("PM"), "PM1"}, {QStringLiteral("All"), "All1"}},
        [this](const QString& code) { statusFilter(code); });
    NW1 = statuses.items[0];
    EX1 = statuses.items[1];
    RF1 = statuses.items[2];
    PM1 = statuses.items[3];
    All1 = statuses.items[4];
    vui::connect(N3, &QAction::triggered, this, [this] { N3Click(); });
    vui::connect(N4, &QAction::triggered, this, [this] { N4Click(); });

    // ---- handlers
    vui::connect(B6, &QPushButton::clicked, this, [this] { B6Click(); });
    vui::connect(B5, &QPushButton::clicked, this, [this] { Close(); });
    vui::connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
                 [this](int c) { DBGrid1TitleClick(c); });
    // activated fires only for a choice made by the user, so the setCurrentIndex calls in FormShow
    // do not clear anything here.
    vui::connect(XE7, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        // Another currency: the statement shown no longer stands.
        statement_ = {};
        // Emptied together with statement_: its entries are positions in the statement just
        // dropped, and the grid would look them up there.
        rows_.clear();
        DBGrid1->gridModel()->reset(0);
        cbbXE73->setCurrentIndex(i);
    });
    vui::onExit(XE7, [this] { XE7Exit(); });
    vui::connect(CheckBox2, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            CB66->setFocus();
    });
    for (QComboBox* box : {CB11, CB22, CB33})
        vui::onExit(box, [this, box] { vendorBoxExit(box); });
    // Enter leads the clerk through the form: first date, second date, currency, vendor number,
    // then the show button. From any of the four vendor boxes it goes straight to the button.
    for (QComboBox* box : {CB11, CB22, CB33, CB44})
        vui::onEnter(box, [this] { B6->setFocus(); });
    vui::onEnter(XE7, [this] { CB11->setFocus(); });
    vui::onEnter(DTP1, [this] { DTP2->setFocus(); });
    vui::onEnter(DTP2, [this] { XE7->setFocus(); });

    // Has to come before the lines below, which place the output buttons in the third row and the
    // output entries in the menu.
    makeOutputs();
    for (QPushButton* b : {B3, B2, BB2, B4})
        row3->addWidget(b);
    PopupMenu1->insertActions(N9, {N8, N13, N14});

    // Ties each box to one field of the party list, so that selecting a party by its index sets
    // the number, name, account and e-mail together.
    parties_.add(CB11, &PartyEntry::number);
    parties_.add(CB22, &PartyEntry::name);
    parties_.add(CB33, &PartyEntry::account);
    parties_.add(CB44, &PartyEntry::email);
}

TVendorStatement::~TVendorStatement() = default;

// Fills the lists, then acts on CallerCode. The order matters: the vendor and currency can be
// looked up only once their boxes are filled, and B6Click comes last because request() reads the
// boxes. With any code other than 1, 2 or 3 the window stays empty with both dates on today.
void TVendorStatement::FormShow()
{
    // The format a caller passed (the properties are set before the show).
    const QString callerFormat = CasaDecimalFormat;
    const core::Context& ctx = context();
    vui::enableByRight(N13, ctx.rights.GenDeleteRecord, RightCaption(FormRight::GenDeleteRecord));
    parties_.fill(statements::vendors(ctx));
    statements::fillBranches(ctx, CB66, CB77);
    QMenu* menu = CheckListEdit1->menu();
    // The services are listed anew at each show; without clearing, a second show would list them
    // twice. Ticks made earlier go with the old entries.
    menu->clear();
    for (const statements::ServiceEntry& s : statements::vendorServices(ctx)) {
        QAction* a = menu->addAction(s.name);
        a->setCheckable(true);
        a->setData(s.code);
        vui::connect(a, &QAction::toggled, this, [this] { refreshTickText(); });
    }
    statements::fillCurrencies(ctx, XE7, cbbXE73);
    places_ = CasaDecimalp = statements::decimalsOf(XE7, cbbXE73, ctx.places);
    CasaDecimalFormat = money::formatOf(CasaDecimalp);

    const QDate today = reportui::today();
    DTP1->setDate(today);
    DTP2->setDate(today);
    DTP1->setFocus();
    switch (CallerCode) {
    // The thirty days up to today: opened on 31 March, the statement starts on 1 March.
    case 1: DTP1->setDate(today.addDays(-30)); break;
    case 2:
        DTP1->setDate(CallerDate);
        DTP2->setDate(CallerDate);
        break;
    case 3:
        DTP1->setDate(FrCallerDate);
        DTP2->setDate(ToCallerDate);
        break;
    default: return;
    }
    // The vendor by account: an account that is no active vendor's keeps
    // its number, and its lines are still shown.
    const QString account = QString::number(GenVendorGL);
    if (parties_.selectBy(&PartyEntry::account, account) < 0)
        CB33->setEditText(account);
    // The match ignores case. An unknown currency gives -1, which empties both boxes; the caller's
    // text is therefore written after the index is set, and request() still picks it up.
    const int i = XE7->findText(GenXcurr, Qt::MatchFixedString);
    XE7->setCurrentIndex(i);
    cbbXE73->setCurrentIndex(i);
    if (i < 0)
        XE7->setEditText(GenXcurr);
    if (CallerCode == 1) {
        // A list opens the statement in its own format (three places unless
        // it says otherwise), whatever the currency's, until the clerk
        // chooses a currency.
        callerPlaces_ = money::placesOf(callerFormat);
        CasaDecimalp = *callerPlaces_;
        CasaDecimalFormat = money::formatOf(CasaDecimalp);
    }
    B6Click();
}

// The places a caller's format fixed win over those of the chosen currency until XE7Exit drops
// them.
int TVendorStatement::shownPlaces() const
{
    return callerPlaces_ ? *callerPlaces_ : statements::decimalsOf(XE7, cbbXE73, CasaDecimalp);
}

void TVendorStatement::refreshTickText()
{
    QStringList names;
    for (QAction* a : CheckListEdit1->menu()->actions())
        if (a->isChecked())
            names << a->text();
    CheckListEdit1->setText(names.join(QStringLiteral(" , ")));
}

// Changes only the entries whose code is in the list and leaves other ticks alone. Each entry that
// really changes fires toggled, which renews the text on the button.
void TVendorStatement::tickServices(const QList<int>& codes, bool ticked)
{
    for (QAction* a : CheckListEdit1->menu()->actions())
        if (codes.contains(a->data().toInt()))
            a->setChecked(ticked);
}

// Codes in menu order, each once: ticked entries with codes 3, 5 and 3 give 3 and 5.
QList<int> TVendorStatement::tickedServices() const
{
    QList<int> out;
    for (QAction* a : CheckListEdit1->menu()->actions())
        if (a->isChecked() && !out.contains(a->data().toInt()))
            out.append(a->data().toInt());
    return out;
}

// Leaving the currency box ends the caller's own format even when the currency is still the same.
// The format text is derived again afterwards so that it agrees with CasaDecimalp.
void TVendorStatement::XE7Exit()
{
    callerPlaces_.reset();
    statements::leaveCurrency(XE7, cbbXE73, CasaDecimalp);
    CasaDecimalFormat = money::formatOf(CasaDecimalp);
}

// Brings the other vendor boxes into line with the one just left. The trimmed text must match an
// entry whole and in the same case; otherwise the clerk is told and all three boxes are emptied.
// An empty box is left without a message and changes nothing.
void TVendorStatement::vendorBoxExit(QComboBox* box)
{
    const QString text = box->currentText().trimmed();
    if (text.isEmpty())
        return;
    const int i = box->findText(text, Qt::MatchExactly);
    if (i >= 0) {
        parties_.select(i);
        return;
    }
    vui::messageDlg(QStringLiteral("لا توجد جهة بهذا الاسم"), vui::MsgType::Error, vui::mbOK);
    box->setEditText(QString());
    for (QComboBox* b : {CB11, CB22, CB33})
        b->setCurrentIndex(-1);
}

// Reads the boxes as they stand, so an account typed or passed in that belongs to no listed vendor
// is asked for as well. The currency is trimmed and upper-cased: " usd " becomes "USD".
statements::Request TVendorStatement::request() const
{
    statements::Request r;
    r.party = CB33->currentText().trimmed();
    r.currency = XE7->currentText().trimmed().toUpper();
    r.from = DTP1->date();
    r.to = DTP2->date();
    r.view = views_.view();
    r.amounts = statements::amountsFor(context(), r.currency);
    if (CheckBox1->isChecked()) {
        r.filters.services = tickedServices();
        // The airline counts only while the service box is ticked and an airline name is shown.
        // Its number passes through an integer, so "077" is asked for as "77".
        if (!E2->text().isEmpty())
            r.filters.airline = QString::number(Edit1->text().trimmed().toInt());
    }
    if (CheckBox2->isChecked() && CB77->currentIndex() >= 0)
        r.filters.branch = CB77->currentText().toInt();
    return r;
}

// Chooses between debit, credit and balance (true) and amount and rate (false). It also drops the
// status filter, so a newly loaded statement starts with all its statuses; statement_ must already
// hold the new lines.
void TVendorStatement::showLines(bool localColumns)
{
    for (int c : {kCurrency, kAmount, kRate})
        DBGrid1->setColumnHidden(c, localColumns);
    // The loop above would show the currency column when localColumns is false; this keeps it
    // hidden in both layouts.
    DBGrid1->setColumnHidden(kCurrency, true);
    for (int c : {kDebit, kCredit, kBalance})
        DBGrid1->setColumnHidden(c, !localColumns);
    status_.clear();
    statements::showStatusRows(DBGrid1, statement_, status_, rows_);
}

void TVendorStatement::B6Click()
{
    if (CB33->currentText().trimmed().isEmpty())
        return;
    const statements::Request r = request();
    auto o = statements::computed(context(), statements::vendorLedger(), r);
    o.severity = core::Severity::Error;
    // On a refusal the window keeps the former statement, rows and totals, since nothing has been
    // replaced yet.
    if (!vui::showOutcome(this, o))
        return;
    statement_ = std::move(o.numbers);
    // Set before showLines, because the grid formats its amounts with places_ while it is being
    // refilled.
    places_ = CasaDecimalp = shownPlaces();
    CasaDecimalFormat = money::formatOf(places_);
    showLines(true);
    Before = statements::shownAmount(statement_.opening, places_);
    // The totals run credit, debit, closing balance, so L01 takes the credit although the debit
    // column comes first in the grid.
    L01->setText(statements::shownAmount(statement_.credit, places_));
    L02->setText(statements::shownAmount(statement_.debit, places_));
    L03->setText(statements::shownAmount(statement_.closing(), places_));
}

// Loads the statement again with its stored balances instead of re-sorting the lines on screen.
// The clicked position is an index into the model's columns, hidden ones included, and its key
// tells sortLines what to sort by.
void TVendorStatement::DBGrid1TitleClick(int column)
{
    const QList<vui::RowGridModel::Column>& columns = DBGrid1->gridModel()->columns();
    if (column < 0 || column >= columns.size() || CB33->currentText().trimmed().isEmpty())
        return;
    statements::Request r = request();
    // Taken before r.amounts is overwritten; it decides further down which columns are shown and
    // how the totals boxes are filled.
    const bool local = r.amounts == statements::Amounts::Local;
    // The stored balances are kept in the local currency.
    r.amounts = statements::Amounts::Local;
    auto o = statements::stored(context(), statements::vendorLedger(), r);
    o.severity = core::Severity::Error;
    if (!vui::showOutcome(this, o))
        return;
    statement_ = std::move(o.numbers);
    places_ = shownPlaces();
    statements::sortLines(statement_, columns[column].name);
    DBGrid1->gridModel()->setHighlightedColumn(column);
    showLines(local);
    Before = statements::shownAmount(statement_.opening, places_);
    if (local) {
        L01->setText(statements::shownAmount(statement_.credit, places_));
        L02->setText(statements::shownAmount(statement_.debit, places_));
        L03->setText(statements::shownAmount(statement_.closing(), places_));
    } else {
        for (QLineEdit* l : {L01, L02, L03})
            l->setText(money::formatOf(places_));
    }
}

void TVendorStatement::N3Click() { B6Click(); }

// A single status only picks rows from the statement already loaded, so the totals still cover the
// whole statement. "All" computes afresh, which also brings back the computed balances and order
// after a title click.
void TVendorStatement::statusFilter(const QString& status)
{
    if (status == QLatin1String("All")) {
        status_.clear();
        B6Click();
        return;
    }
    status_ = status;
    statements::showStatusRows(DBGrid1, statement_, status_, rows_);
}

void TVendorStatement::N4Click()
{
    Search_vendors = new TSearch_vendors;
    Search_vendors->PLACE = 1;
    Search_vendors->showEmbedded();
}

namespace statements {

// The properties must be set before showEmbedded, because FormShow reads them to choose the
// vendor, currency and dates. Code 2 uses day, code 3 uses from and to, and code 1 needs no date.
TVendorStatement* openVendorStatement(const VendorCall& call)
{
    auto* form = new TVendorStatement;
    VendorStatement = form;
    form->CallerCode = call.code;
    form->GenVendorGL = call.account;
    form->GenXcurr = call.currency;
    form->CallerDate = call.day;
    form->FrCallerDate = call.from;
    form->ToCallerDate = call.to;
    form->showEmbedded();
    return form;
}

} // namespace statements
