/*
 * Lists one customer's account lines for a period, with the opening, debit, credit and final
 * figures, the sales by pay type and the receipts by method. A show turns the boxes into a
 * request, gets the statement either computed (btn1Click) or from the stored balances
 * (showStored), keeps it in statement_ and fills the grid, labels and summaries from it. rows_
 * ties the grid's rows to the lines of statement_, so the status filter and the line actions work
 * on line indexes. Undo, delete and a saved cash sale go through showAgain, which repeats the kind
 * of show last used. A caller's customer, period and currency must be in the form's fields before
 * FormShow runs.
 */
#include "statements/Comp_Rep.h"

#include "statements/core/InstallationStatement.h"

#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Rights.h"
#include "platform/ui/ShowOutcome.h"
#include "refdata/Search_Agency.h"
#include "refdata/UserRights.h"
#include "invoicing/GLproforma.h"
#include "invoicing/core/ChosenServices.h"
#include "services/ModifyUnitedform.h"
#include "shell/MF.h"
#include "shell/core/Lookups.h"
#include "shell/core/Numbers.h"
#include "statements/StatementFormParts.h"
#include "statements/core/InstallationStatement.h"
#include "statements/core/Ledgers.h"
#include "statements/LineActions.h"
#include "statements/core/StatementActions.h"
#include "vouchers/GLModifyRecepit.h"
#include "vouchers/Modifypaidout.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

vui::FormRef<TComp_Rep> Comp_Rep;

using statements::Amounts;
using statements::PartyEntry;
using statements::View;

namespace {

using statements::tickBox;

// The grid's columns, in their order; 6 to 8 (the line's currency, rate and
// amount) are shown only by the foreign stored-balance statement, whose
// second column on installation 172 is the service's registration number.
QList<statements::ColumnSpec> lineColumns(bool registration = false)
{
    // The positions matter as much as the names: showLines and the view buttons hide columns by
    // fixed index (5 to 11), so a column inserted or moved here shifts what they hide. The names
    // are also the sort keys that a title click hands to showStored.
    return {
        {"xdate", QStringLiteral("التاريخ")},
        registration ? statements::ColumnSpec{"refno", QStringLiteral("رقم التسجيل")}
                     : statements::ColumnSpec{"tr", QStringLiteral("TR")},
        {"servname", QStringLiteral("الخدمة")},
        {"status", QStringLiteral("الحالة")},
        {"docno", QStringLiteral("ر. المستند")},
        {"paxname", QStringLiteral("البيـــــــــــــــــان")},
        {"xcurr", QStringLiteral("ع. البيع")},
        {"xrate", QStringLiteral("س. صرف")},
        {"amount", QStringLiteral("القيمة بالعملة")},
        {"debit", QStringLiteral("مدين")},
        {"credit", QStringLiteral("دائن")},
        {"balance", QStringLiteral("الرصيد")},
        {"compromise", QStringLiteral("ر. التسوية")},
        {"remarks", QStringLiteral("ملاحظات")},
        {"applyx", QStringLiteral("تسوية")},
        {"adj", QStringLiteral("مضبوط")},
        {"sn", QStringLiteral("ر.م")},
        {"routex", QStringLiteral("خط السير")},
        {"triproute", QStringLiteral("المسار")},
        {"Genusn", QStringLiteral("Sn")},
        {"seqsn", QStringLiteral("SeqSn")},
    };
}

} // namespace

TComp_Rep::TComp_Rep(QWidget* parent) : reportui::ReportWindow(parent)
{
    setObjectName(QStringLiteral("Comp_Rep"));
    setWindowTitle(QStringLiteral("كشف حساب جهة"));
    resize(1150, 680);

    // The boxes get a function that fetches the context, not a context taken now, so it is looked
    // up when they need it. The members assigned below are second names for the widgets held in
    // boxes_.
    boxes_.make(this, [this]() -> const core::Context& { return context(); });
    DTP1 = boxes_.from;
    DTP2 = boxes_.to;
    CheckBox3 = boxes_.currencyTick;
    ComboBox1 = boxes_.currency;
    cbbXE73 = boxes_.decimals;
    CB2 = boxes_.number;
    CB1 = boxes_.name;
    CB3 = boxes_.account;
    CB4 = boxes_.phone;
    CB5 = boxes_.email;
    cbb1 = statements::listBox(this, "cbb1");
    setTabOrder(CB5, cbb1);
    CB44 = boxes_.serviceTick;
    ComboBox2 = boxes_.service;
    ComboBox3 = boxes_.serviceCode;
    CheckBox2 = boxes_.branchTick;
    CB66 = boxes_.branch;
    CB77 = boxes_.branchNumber;
    CheckBox1 = boxes_.airlineTick;
    Edit1 = boxes_.airline.number;
    E2 = boxes_.airline.name;
    views_ = statements::makeViews(this, QStringLiteral("عرض التذاكر الغير مسواة"), QStringLiteral("عرض التذاكر المسواة"));
    RB2 = views_.all;
    RB1 = views_.unsettled;
    RB3 = views_.settled;
    btn1 = makeButton("btn1", QStringLiteral("عرض"));
    BB1 = makeButton("BB1", QStringLiteral("تسوية"));
    BitBtn5 = makeButton("BitBtn5", QStringLiteral("عرض"));
    BitBtn3 = makeButton("BitBtn3", QStringLiteral("خروج"));
    // The button is hidden, yet its handler is still in use: FormShow calls BitBtn5Click to show
    // the statement a caller asked for.
    BitBtn5->hide();

    DBGrid1 = makeGrid("DBGrid1");
    // Several lines can be marked at once because settling, invoicing and the cash receipt take
    // all the selected lines, while the other line actions use the current one.
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dbgrd2 = makeGrid("dbgrd2");
    dbgrd3 = makeGrid("dbgrd3");
    for (vui::RowGrid* small : {dbgrd2, dbgrd3})
        small->setMaximumHeight(110);

    Label7 = statements::captionLabel(this, "Label7", QStringLiteral("رصيد اول المدة"));
    lblOpenBalance = statements::figureLabel(this, "lblOpenBalance", Qt::blue);
    Label3 = statements::captionLabel(this, "Label3", QStringLiteral("مديـن"));
    L02 = statements::figureLabel(this, "L02", Qt::red);
    Label2 = statements::captionLabel(this, "Label2", QStringLiteral("دائـن"));
    L01 = statements::figureLabel(this, "L01", Qt::darkGreen);
    Label4 = statements::captionLabel(this, "Label4", QStringLiteral("الرصيد النهائي"));
    L03 = statements::figureLabel(this, "L03", Qt::black);

    // ---- layout: the period, currency and customer; the filters; the views
    QHBoxLayout* row1 =
        statements::periodAndPartyRow(this, DTP1, DTP2, {CheckBox3, ComboBox1}, CB2, CB1, {btn1, BB1, BitBtn3});
    auto* row2 = new QHBoxLayout;
    row2->addWidget(new QLabel(QStringLiteral("هاتف"), this));
    row2->addWidget(CB4);
    row2->addWidget(CB5);
    row2->addWidget(new QLabel(QStringLiteral("اقصى مديونية"), this));
    row2->addWidget(cbb1);
    row2->addWidget(CB44);
    row2->addWidget(ComboBox2);
    row2->addWidget(CheckBox2);
    row2->addWidget(CB66);
    row2->addWidget(CheckBox1);
    row2->addWidget(Edit1);
    row2->addWidget(E2);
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
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(dbgrd2, 1);
    bottom->addWidget(dbgrd3, 1);
    auto* figures = new QGridLayout;
    const QList<std::pair<QLabel*, QLabel*>> pairs{{Label7, lblOpenBalance}, {Label3, L02}, {Label2, L01}, {Label4, L03}};
    // Each caption goes in row 0 and its figure below it in row 1 of the same column, so i = 1
    // puts Label3 over L02.
    for (int i = 0; i < pairs.size(); ++i) {
        figures->addWidget(pairs[i].first, 0, i);
        figures->addWidget(pairs[i].second, 1, i);
    }
    bottom->addLayout(figures);
    column()->addLayout(bottom);

    // ---- the grids
    DBGrid1->gridModel()->setColumns(statements::statementColumns(lineColumns(), &statement_, &rows_, &places_));
    // r is a row of the grid, not a line of the statement; rows_[r] gives the line. The two differ
    // as soon as a status filter leaves lines out or the filter changes.
    DBGrid1->gridModel()->rowKind = [this](int r) { return statements::lineKind(statement_, rows_[r], QStringLiteral("flg")); };
    for (int c : {6, 7, 8})
        DBGrid1->setColumnHidden(c, true);
    // The cells read sales_ and receipts_ by row number when they are drawn, so the models have to
    // be reset to the new size whenever those lists are replaced, as showSummaries does. The
    // amounts follow places_ at that moment.
    dbgrd2->gridModel()->setColumns(
        {{QStringLiteral("payname"), QStringLiteral("طريقة البيع"), [this](int r) { return sales_[r].payType; }},
         {QStringLiteral("Debit"), QStringLiteral("مدين"), [this](int r) { return shown(sales_[r].debit); }, true},
         {QStringLiteral("Credit"), QStringLiteral("دائن"), [this](int r) { return shown(sales_[r].credit); }, true}});
    dbgrd3->gridModel()->setColumns(
        {{QStringLiteral("Pname"), QStringLiteral("طريقة السداد"), [this](int r) { return receipts_[r].method; }},
         {QStringLiteral("Xmoney"), QStringLiteral("القيمة"), [this](int r) { return shown(receipts_[r].amount); },
          true}});

    // ---- the pop-up menu
    const vui::CloseMenu close = vui::addCloseMenu(this);
    PopupMenu1 = close.menu;
    N10 = close.item;
    N10->setObjectName(QStringLiteral("N10"));
    N6 = new QAction(QStringLiteral("بحث عن جهة"), this);
    N6->setObjectName(QStringLiteral("N6"));
    N6->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F3));
    N6->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // A shortcut fires only through a widget its action belongs to; being in the pop-up menu alone
    // would not make Ctrl+F3 work while the focus is in the form or one of its children.
    addAction(N6);
    PopupMenu1->insertAction(N10, N6);
    // The entry "All" is passed on as an empty status, which stands for no filter; the other codes
    // go to statusFilter unchanged.
    const statements::StatusMenu statuses = statements::addStatusMenu(
        this, PopupMenu1, N10,
        {{QStringLiteral("NW"), "NE1"}, {QStringLiteral("EX"), "EX1"}, {QStringLiteral("RF"), "RF1"},
         {QStringLiteral("All"), "All1"}},
        [this](const QString& code) { statusFilter(code == QLatin1String("All") ? QString() : code); });
    NE1 = statuses.items[0];
    EX1 = statuses.items[1];
    RF1 = statuses.items[2];
    All1 = statuses.items[3];
    N1 = statuses.menu;
    vui::connect(N6, &QAction::triggered, this, [this] { N6Click(); });
    // Makes a menu entry that calls a member function. Each one is inserted just before N6, so the
    // entries appear in the order of the calls below, with the customer search after them.
    auto item = [this](const char* name, const QString& caption, void (TComp_Rep::*handler)()) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        PopupMenu1->insertAction(N6, a);
        vui::connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return a;
    };
    N16 = item("N16", QStringLiteral("ايصال قبض"), &TComp_Rep::N16Click);
    N18 = item("N18", QStringLiteral("الغاء سجل"), &TComp_Rep::N18Click);
    N13 = item("N13", QStringLiteral("انشاء فاتورة"), &TComp_Rep::N13Click);
    N14 = item("N14", QStringLiteral("عرض التسوية"), &TComp_Rep::N14Click);
    N8 = item("N8", QStringLiteral("الغـــاء تسوية"), &TComp_Rep::N8Click);
    vui::connect(BB1, &QPushButton::clicked, this, [this] { BB1Click(); });
    vui::connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(); });

    // ---- handlers
    vui::connect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
    vui::connect(BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(); });
    vui::connect(BitBtn3, &QPushButton::clicked, this, [this] { Close(); });
    vui::connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
                 [this](int c) { DBGrid1TitleClick(c); });
    vui::onExit(ComboBox1, [this] { ComboBox1Exit(); });
    vui::onExit(cbb1, [this] { boxes_.leaveName(); });
    // Choosing a view shows or hides the rate and clears the totals until
    // the next show.
    for (QRadioButton* rb : {RB1, RB2, RB3})
        vui::connect(rb, &QRadioButton::toggled, this, [this, rb](bool on) {
            // toggled fires twice for one choice, off for the button being left and on for the new
            // one; only the second is acted on.
            if (!on)
                return;
            // This holds only until the next show, when showLines sets column 7 again by the
            // currency of the statement, whatever the view.
            DBGrid1->setColumnHidden(7, rb != RB2);
            if (rb != RB2)
                for (QLabel* l : {L01, L02, L03})
                    l->setText(money::formatOf(places_));
        });
    for (QWidget* box : {static_cast<QWidget*>(CB1), static_cast<QWidget*>(CB3), static_cast<QWidget*>(CB4),
                         static_cast<QWidget*>(CB5), static_cast<QWidget*>(cbb1), static_cast<QWidget*>(Edit1)})
        vui::onEnter(box, [this] { btn1->setFocus(); });

    makeOutputs();
    // row3 already ends in a stretch, so buttons added now stand at its far end, away from the
    // three view buttons.
    for (QPushButton* b : {BitBtn7, BitBtn4, BitBtn6})
        row3->addWidget(b);
    // Inserted before N10, so that the close entry stays below them.
    PopupMenu1->insertActions(N10, {SavetoPDF1, N21, N4});
}

TComp_Rep::~TComp_Rep() = default;

// Fills the boxes, sets today's date and the local defaults, then applies what a caller left in
// the fields. The order counts: the lists must be filled before a customer or currency can be
// selected in them, and the show at the end reads everything back from the boxes.
void TComp_Rep::FormShow()
{
    const core::Context& ctx = context();
    vui::enableByRight(N18, ctx.rights.GenDeleteRecord, RightCaption(FormRight::GenDeleteRecord));
    const QList<PartyEntry> customers = boxes_.fill(ctx);
    cbb1->clear();
    // One entry per customer, in the order boxes_.fill returned them, because the lists are kept
    // together by index. Skipping or sorting entries here would show another customer's debt
    // limit.
    for (const PartyEntry& p : customers)
        cbb1->addItem(shown(p.maxDebit));
    cbb1->setCurrentIndex(-1);
    // The maximum debt follows the other boxes; a choice in it puts them
    // back on the customer chosen by name.
    vui::connect(cbb1, qOverload<int>(&QComboBox::activated), this,
                 [this](int) { parties_.select(CB1->currentIndex()); });
    // This follows changes made by code as well as by the clerk. It does not loop back, since
    // setCurrentIndex on cbb1 does not emit activated, the signal connected above. Connecting
    // after the fill also keeps the filling itself from triggering it.
    vui::connect(CB2, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) { cbb1->setCurrentIndex(i); });

    CasaDecimalp = statements::decimalsOf(ComboBox1, cbbXE73, ctx.places);
    places_ = CasaDecimalp;
    CasaDecimalFormat = money::formatOf(CasaDecimalp);
    for (QLabel* l : {L01, L02, L03})
        l->setText(CasaDecimalFormat);

    const QDate today = reportui::today();
    DTP1->setDate(today);
    DTP2->setDate(today);
    DTP1->setFocus();

    // The code chooses the period: 1 is the last 30 days up to today (on 31 March, from 1 March),
    // 2 is a single day, 3 is a given range. With another code the form stays on today with no
    // customer preset and nothing is shown until the clerk asks.
    switch (CallerCode) {
    case 1:
        DTP1->setDate(today.addDays(-30));
        break;
    case 2:
        DTP1->setDate(CallerDate);
        DTP2->setDate(CallerDate);
        break;
    case 3:
        DTP1->setDate(FrmCallerDate);
        DTP2->setDate(ToCallerDate);
        break;
    default:
        return;
    }
    parties_.selectBy(&PartyEntry::number, QString::number(CallerAgencyID));
    if (!callercurr.isEmpty()) {
        CheckBox3->setChecked(true);
        // MatchFixedString ignores case, so "usd" finds "USD". A currency that is not in the list
        // gives -1, which leaves both boxes without a selection.
        const int i = ComboBox1->findText(callercurr, Qt::MatchFixedString);
        ComboBox1->setCurrentIndex(i);
        cbbXE73->setCurrentIndex(i);
        // The text has to be written after setCurrentIndex, because setting the index to -1 clears
        // an editable box.
        if (i < 0)
            ComboBox1->setEditText(callercurr);
    }
    if (CallerCode == 3) {
        // Code 3 keeps the local currency's format it started with until
        // the clerk chooses a currency.
        callerPlaces_ = CasaDecimalp;
    }
    // A negative number of decimals means the caller gave none, and the form's own places stay.
    // The clamp keeps a given number within 0 and money::kMaxPlaces.
    if (CallerCode == 1 && callerdecimalp >= 0) {
        CasaDecimalp = std::clamp(callerdecimalp, 0, money::kMaxPlaces);
        CasaDecimalFormat = callercasaformat.isEmpty() ? money::formatOf(CasaDecimalp) : callercasaformat;
        // The caller's format holds until the clerk chooses a currency.
        callerPlaces_ = callercasaformat.isEmpty() ? CasaDecimalp : money::placesOf(callercasaformat);
        // When a format was given, its places win over the number: 3 decimals together with a
        // two-place format end as 2.
        CasaDecimalp = *callerPlaces_;
    }
    // Comes last because the show takes the customer, period, currency and places from what was
    // set above.
    BitBtn5Click();
}

// Formats with places_, so a show must set places_ before it writes its first figure.
QString TComp_Rep::shown(const money::Amount& a) const { return statements::shownAmount(a, places_); }

// The places for the next show: the caller's while they hold, otherwise those of the chosen
// currency. ComboBox1Exit is what ends the caller's hold.
int TComp_Rep::shownPlaces() const
{
    return callerPlaces_ ? *callerPlaces_ : statements::decimalsOf(ComboBox1, cbbXE73, CasaDecimalp);
}

// Leaving the currency box counts as the clerk's own choice, so the caller's places are dropped.
// places_ is left alone on purpose of the order of events: figures already on the screen keep
// their decimals until the next show.
void TComp_Rep::ComboBox1Exit()
{
    callerPlaces_.reset();
    statements::leaveCurrency(ComboBox1, cbbXE73, CasaDecimalp);
    CasaDecimalFormat = money::formatOf(CasaDecimalp);
}

// More than a test: it may also move the lists to the customer whose number stands in CB2. An
// empty name means no customer. After true, parties_.chosen() is not null, which showSummaries
// relies on when it reads the account.
bool TComp_Rep::customerChosen()
{
    if (CB1->currentText().trimmed().isEmpty())
        return false;
    // A pick of the customer search writes the number and the name as
    // texts: the lists are put on that customer before the show.
    if (!CB2->currentText().trimmed().isEmpty())
        parties_.selectBy(&PartyEntry::number, CB2->currentText());
    return parties_.chosen() != nullptr;
}

// Collects the boxes and the view into one request. Callers that need just the currency pass
// Amounts::Local, as the kind of amounts plays no part there.
statements::Request TComp_Rep::request(Amounts amounts) const
{
    statements::Request r = boxes_.request(views_.view());
    r.amounts = amounts;
    return r;
}

void TComp_Rep::showLines(bool localColumns)
{
    // The local columns (debit, credit, balance) or the line's own (its
    // description, currency, rate and amount).
    for (int c : {6, 7, 8})
        DBGrid1->setColumnHidden(c, localColumns);
    DBGrid1->setColumnHidden(5, false);
    for (int c : {9, 10, 11})
        DBGrid1->setColumnHidden(c, !localColumns);
    // Comes after any sorting of statement_, because rows_ holds line indexes and these would
    // point at other lines once the order changed. The chosen status filter is applied to the new
    // statement too.
    statements::showStatusRows(DBGrid1, statement_, status_, rows_);
}

// Fills the two small grids. The sales are added up from statement_, so that must already be the
// new statement; the receipts are read separately by the customer's account, currency and period.
// A customer must be chosen, since the account is taken without a check.
void TComp_Rep::showSummaries(bool sales, bool partyAmounts)
{
    if (sales) {
        sales_ = statements::salesByPayType(statement_);
        dbgrd2->gridModel()->reset(static_cast<int>(sales_.size()));
    }
    receipts_ = statements::receiptsByMethod(context(), parties_.chosen()->account, request(Amounts::Local).currency,
                                             DTP1->date(), DTP2->date(), partyAmounts);
    dbgrd3->gridModel()->reset(static_cast<int>(receipts_.size()));
}

void TComp_Rep::showRegistration(bool registration)
{
    if (registration == registrationShown_)
        return;
    // Only the second column differs between the two sets, but the whole set is given again. Both
    // shows call this before showLines, which then puts the hidden columns right.
    registrationShown_ = registration;
    DBGrid1->gridModel()->setColumns(
        statements::statementColumns(lineColumns(registration), &statement_, &rows_, &places_));
}

// Shows the statement with computed balances. The kind of amounts depends on the currency and is
// set on a copy of the request; r itself is used afterwards for the currency and the view.
void TComp_Rep::btn1Click()
{
    if (!customerChosen())
        return;
    const core::Context& ctx = context();
    const statements::Request r = request(Amounts::Local);
    auto o = statements::computed(ctx, statements::customerLedger(), [&] {
        statements::Request x = r;
        x.amounts = statements::amountsFor(ctx, r.currency);
        return x;
    }());
    // On a refusal the method stops before anything is replaced, so the previous statement and its
    // figures stay on the screen.
    if (!vui::showOutcome(this, o))
        return;
    // The grid's columns hold the addresses of statement_, rows_ and places_. Assigning into the
    // same members lets the columns see the new statement without being rebuilt.
    statement_ = std::move(o.numbers);
    showRegistration(false);
    storedShown_ = false;
    shownAny_ = true;
    places_ = CasaDecimalp = shownPlaces();
    CasaDecimalFormat = money::formatOf(places_);
    showLines(true);

    // The opening balance is also kept as text, in Before for the local currency and in xBefore
    // for another one.
    const QString opening = shown(statement_.opening);
    (r.currency == ctx.localCurrency ? Before : xBefore) = opening;
    lblOpenBalance->setText(opening);
    // The captions are written again at each show because a foreign stored statement uses the same
    // two labels for the previous balance and the period's movement.
    Label3->setText(QStringLiteral("مدين"));
    Label2->setText(QStringLiteral("دائن"));
    Label4->setText(QStringLiteral("الرصيد النهائي"));
    L02->setText(shown(statement_.debit));
    L01->setText(shown(statement_.credit));
    L03->setText(shown(statement_.closing()));
    if (r.view == View::Settled) {
        // The settled lines balance one another: their sums read as zero,
        // in the amounts' own format; the final balance stays the last line's.
        for (QLabel* l : {L01, L02})
            l->setText(money::formatOf(places_));
    }
    showSummaries(true, false);
    if (traceShows_)
        statements::traceStatement(ctx, CB1->currentText(), CB2->currentText(), r.currency);
}

// An empty sort column means the statement in the order it was read, with its summaries.
void TComp_Rep::BitBtn5Click() { showStored(QString()); }

// A title click shows the stored balances even when the computed statement was on the screen, so a
// later showAgain also takes the stored way.
void TComp_Rep::DBGrid1TitleClick(int column)
{
    const QList<vui::RowGridModel::Column>& columns = DBGrid1->gridModel()->columns();
    if (column < 0 || column >= columns.size() || !customerChosen())
        return;
    showStored(columns[column].name);
    sortedColumn_ = column;
    DBGrid1->gridModel()->setHighlightedColumn(column);
}

// Shows the statement with stored balances, optionally sorted by a column. The local currency gets
// debit, credit and balance columns; another currency is read with signed amounts and gets the
// line's currency, rate and amount columns instead.
void TComp_Rep::showStored(const QString& sortColumn)
{
    if (!customerChosen())
        return;
    const core::Context& ctx = context();
    const statements::Request r = request(Amounts::Local);
    const bool local = r.currency == ctx.localCurrency;
    statements::Request x = r;
    x.amounts = local ? Amounts::Local : Amounts::Signed;
    // Installation 172 lists a foreign statement by the registration number
    // of each line's service, then by date, and shows that number.
    const bool byRegistration = !local && ctx.compId == 172;
    auto o = byRegistration ? statements::installationStatement(ctx, x)
                            : statements::stored(ctx, statements::customerLedger(), x);
    if (!vui::showOutcome(this, o))
        return;
    statement_ = std::move(o.numbers);
    showRegistration(byRegistration);
    storedShown_ = true;
    shownAny_ = true;
    places_ = shownPlaces();
    // The final balance is taken in date order, before any sort.
    money::Amount closing;
    if (local) {
        // In the local currency the final balance depends on the view: the last stored balance for
        // all lines, the movement alone for the unsettled ones, and a default amount for the
        // settled ones. A foreign statement uses closing() in every view.
        switch (r.view) {
        case View::All: closing = statement_.lastStored; break;
        case View::Unsettled: closing = statement_.movement(); break;
        case View::Settled: break;
        }
    } else {
        closing = statement_.closing();
    }
    // Sorting reorders the lines themselves, so it has to stand between taking the closing balance
    // above and filling rows_ in showLines below.
    if (!sortColumn.isEmpty())
        statements::sortLines(statement_, sortColumn);
    showLines(local);

    const QString opening = shown(statement_.opening);
    lblOpenBalance->setText(opening);
    if (local) {
        Before = opening;
        Label3->setText(QStringLiteral("مدين"));
        Label2->setText(QStringLiteral("دائن"));
        L02->setText(shown(statement_.debit));
        L01->setText(shown(statement_.credit));
        if (r.view == View::Settled)
            for (QLabel* l : {L01, L02})
                l->setText(money::formatOf(places_));
    } else {
        // A foreign statement has no debit and credit columns, so the two figures are reused: L02
        // repeats the opening balance and L01 gives the movement of the period.
        Label3->setText(QStringLiteral("الرصيد السابق"));
        Label2->setText(QStringLiteral("حركة الفترة"));
        L02->setText(opening);
        L01->setText(shown(statement_.movement()));
    }
    Label4->setText(QStringLiteral("الرصيد النهائي"));
    L03->setText(shown(closing));
    // A title click changes only the order, so the summaries are left as they are. Sales by pay
    // type are worked out for the local currency only; the receipts are read for both, in the
    // party's amounts when the currency is foreign.
    if (sortColumn.isEmpty())
        showSummaries(local, !local);
    // A show writes its row with the currency; a title click in the local
    // currency is that show and one more row of its own.
    if (!traceShows_)
        return;
    // Hence a plain show writes one row, a title click in the local currency two (the currency,
    // then "0"), and a title click in a foreign currency just the "0" row.
    if (sortColumn.isEmpty() || local)
        statements::traceStatement(ctx, CB1->currentText(), CB2->currentText(), r.currency);
    if (!sortColumn.isEmpty())
        statements::traceStatement(ctx, CB1->currentText(), CB2->currentText(), QStringLiteral("0"));
}

// Filters the statement already held, without reading it again. The totals keep covering all its
// lines, and the status stays in force for later shows.
void TComp_Rep::statusFilter(const QString& status)
{
    status_ = status;
    statements::showStatusRows(DBGrid1, statement_, status_, rows_);
}

void TComp_Rep::N6Click()
{
    Search_Agency = new TSearch_Agency;
    Search_Agency->PLACE = 4;
    Search_Agency->showEmbedded();
}

// ---------------------------------------------------------------- actions on lines

int TComp_Rep::currentLine() const { return statements::currentLine(DBGrid1, rows_); }

// The results are indexes into statement_.lines, not grid rows, and they go stale when the
// statement is read again or sorted.
QList<int> TComp_Rep::selectedLines() const { return statements::selectedLines(DBGrid1, rows_); }

// Repeats the last kind of show with the present boxes. A sort by title is not repeated: the
// stored statement comes back in its own order.
void TComp_Rep::showAgain()
{
    // The statement read again after an undo or a delete: the clerk's last
    // show already wrote its audit row, the action its own.
    traceShows_ = false;
    if (storedShown_)
        showStored(QString());
    else
        btn1Click();
    traceShows_ = true;
}

// Opens the document behind the current line: the service form for a sold service, otherwise a
// receipt, a payment or a debit note. Nothing happens without a current line or without the main
// form, whose menu decides what may be opened.
void TComp_Rep::DBGrid1DblClick()
{
    const int i = currentLine();
    if (i < 0 || !MF)
        return;
    const core::Context& ctx = context();
    const statements::Line& l = statement_.lines[i];
    // Every listed menu item must be enabled; one disabled item is enough to leave the double
    // click without effect and without a message.
    auto allowed = [](std::initializer_list<const char*> items) {
        for (const char* item : items)
            if (!MF->menuItemEnabled(QLatin1String(item)))
                return false;
        return true;
    };
    const QString docnox = statement_.text(i, QStringLiteral("docnox"));
    const QString currency = statement_.text(i, QStringLiteral("xcurr"));
    if (statements::isSoldService(ctx, l.service)) {
        if (!allowed({"V7", "AA6", "N29"}))
            return;
        auto* f = new TModifyUnitedform;
        ModifyUnitedform = f;
        f->Edit8->setText(docnox);
        f->GenStatusin1 = l.status;
        f->Edit10->setText(statement_.text(i, QStringLiteral("airlineid")));
        for (QCheckBox* c : {f->CheckBox3, f->CheckBox1, f->CHB2})
            c->setChecked(true);
        f->showEmbedded();
        f->GenFlag = 1;
        f->BB1Click();
        return;
    }
    // The document text is split into box and number, which together with branch and currency
    // identify a receipt or payment. A debit note is opened by the whole text instead. A branch
    // text that is not a number becomes 0.
    const statements::VoucherDoc doc = statements::voucherDoc(docnox);
    const int branch = statement_.text(i, QStringLiteral("genofficeid")).toInt();
    switch (l.service) {
    case 4:
        if (allowed({"V3", "AA6", "N18"}))
            openReceipt({branch, currency, doc.box, doc.number});
        break;
    case 5:
        if (allowed({"V3", "AA6", "N12"}))
            openPayment({branch, currency, doc.box, doc.number});
        break;
    case 15:
        if (allowed({"V4", "AA6"}))
            statements::openDebitNote(docnox, currency, places_);
        break;
    default: break;
    }
}

void TComp_Rep::BB1Click()
{
    if (currentLine() < 0 || !parties_.chosen())
        return;
    // The boxes' texts, as the customer search's pick may have left them.
    PartyEntry customer = *parties_.chosen();
    // customer is a copy, so putting the texts in it leaves the list's own entry untouched; the
    // other fields, such as the account, remain those of the chosen entry.
    customer.number = CB2->currentText();
    customer.name = CB1->currentText();
    statements::settleLines(context(), statement_, selectedLines(), request(Amounts::Local).currency, customer, 1);
}

void TComp_Rep::N14Click() { statements::showSettlementOf(statement_, currentLine()); }

// Nothing is reread when deleteLine returns false. After a deletion the statement is refreshed
// first, so the message appears over the updated list.
void TComp_Rep::N18Click()
{
    if (!statements::deleteLine(this, context(), statement_, currentLine(), CB1->currentText()))
        return;
    showAgain();
    vui::messageDlg(QStringLiteral("Ok"), vui::MsgType::Information, vui::mbOK);
}

void TComp_Rep::N8Click()
{
    if (statements::undoSettlementOf(this, context(), statement_, currentLine(), CB1->currentText(), places_))
        showAgain();
}

void TComp_Rep::N13Click()
{
    if (currentLine() < 0 || !parties_.chosen())
        return;
    statements::invoiceLines(context(), statement_, selectedLines(), CB2->currentText().trimmed().toLongLong(),
                             CB1->currentText(), request(Amounts::Local).currency);
}

// Hands the selected lines to a new cash sales invoice. All checks and the question about unsaved
// services come before handToCashSale, so a refusal or a "no" ends the method with nothing handed
// over.
void TComp_Rep::N16Click()
{
    if (MF && !MF->menuItemEnabled(QStringLiteral("C3"))) {
        vui::messageDlg(QStringLiteral("لاتوجد لديك صلاحية"), vui::MsgType::Error, vui::mbOK);
        return;
    }
    const QList<int> chosen = selectedLines();
    if (currentLine() < 0 || chosen.isEmpty() || !parties_.chosen())
        return;
    // Every selected line is tested first, so a single refused line stops the whole selection and
    // its reason is shown.
    for (int i : chosen) {
        const QString why = statements::cashSaleRefusal(statement_.lines[i]);
        if (!why.isEmpty()) {
            vui::messageDlg(why, vui::MsgType::Error, vui::mbOK);
            return;
        }
    }
    const core::Context& ctx = context();
    if (!invoicing::chosenServices(ctx, invoicing::ChosenFilter::KnownService).isEmpty() &&
        vui::messageDlg(QStringLiteral("توجد خدمات لم يتم حفظها في هذه الفاتورة، هل ترغب في استبعادها؟"),
                        vui::MsgType::Warning, vui::mbYesNo) != vui::mrYes)
        return;
    const qint64 customer = CB2->currentText().trimmed().toLongLong();
    const money::Amount sum = statements::handToCashSale(ctx, statement_, chosen, customer, CB1->currentText());
    // With a sum of zero or less there is nothing to collect, and no invoice form is opened.
    if (sum <= money::Amount())
        return;
    const QString currency = request(Amounts::Local).currency;
    // The invoice has room for one rate, description and service name; with several lines chosen,
    // these come from the last one.
    const statements::Line& last = statement_.lines[chosen.last()];
    // The invoice's amount gets the same number of decimals as the statement on the screen.
    const QString mask = money::formatOf(places_);
    auto* f = new TGLproforma;
    GLproforma = f;
    f->EE1->setText(QString::number(customer));
    f->EE2->setText(CB1->currentText());
    f->EE0->setText(parties_.chosen()->account);
    f->Edit6->setText(currency);
    f->Genxcurr = currency;
    const money::Amount shown = currency == ctx.localCurrency ? sum : last.amount;
    f->Edit9->setText(shown.format(mask));
    f->EE4->setText(shown.format(mask));
    f->Genxrate = last.rate;
    f->Edit5->setText(statement_.text(chosen.last(), QStringLiteral("paxname")));
    f->GenSn = int(last.sn);
    f->Moneytobepaid = sum;
    f->Edit3->setText(last.serviceName);
    f->EE5->setEditText(QStringLiteral("سداد قيمة تذكرة"));
    for (QLineEdit* e : {f->EE4, f->EE1, f->EE2, f->Edit1})
        e->setReadOnly(true);
    // The cash sales invoice shows the statement again after its save.
    QPointer<TComp_Rep> self(this);
    // The statement window may be destroyed before the invoice is saved. The QPointer then reads
    // as null and the refresh is skipped, where a captured plain pointer would dangle.
    f->OnSaved = [self] {
        if (self)
            self->showAgain();
    };
    f->showEmbedded();
}

namespace statements {

// Opens the statement for another form. All the caller fields are set before showEmbedded because
// FormShow reads them to choose the customer, period and currency.
TComp_Rep* openCustomerStatement(const CustomerCall& call)
{
    auto* form = new TComp_Rep;
    Comp_Rep = form;
    form->CallerCode = call.code;
    form->CallerAgencyID = call.customer;
    form->callercurr = call.currency;
    form->callerdecimalp = call.decimals;
    // Negative decimals mean not given and leave the format empty. FormShow uses the number and
    // the format for code 1 only; for code 3 the local currency's places hold.
    if (call.decimals >= 0)
        form->callercasaformat = money::formatOf(call.decimals);
    form->CallerDate = call.day;
    form->FrmCallerDate = call.from;
    form->ToCallerDate = call.to;
    form->showEmbedded();
    return form;
}

} // namespace statements
