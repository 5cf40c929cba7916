/*
 * Shows a customer's account over a period and lets the operator correct, settle, pay, print or
 * export its lines. BitBtn5Click() turns the boxes into a request and stores the answer in
 * statement_; showRows() then fills rows_ with the indexes of the lines on view. A grid row
 * therefore leads through rows_ to a line of statement_, and the two must change together. Edits
 * and deletions go to the ledger functions and, when accepted, the statement is read again. The
 * local_ flag, set by the listing, decides which columns, figures and print apply. FormShow()
 * fills the boxes first.
 */
#include "settlements/Comp_Rep3.h"

#include "invoicing/GLproforma.h"
#include "invoicing/GLpurchasecash.h"
#include "invoicing/core/ChosenServices.h"
#include "ledger/core/LineEdits.h"
#include "ledger/core/Settlements.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Rights.h"
#include "platform/ui/ShowOutcome.h"
#include "refdata/Search_Agency.h"
#include "refdata/UserRights.h"
#include "settlements/ReprintCompromise.h"
#include "settlements/SettlementForms.h"
#include "shell/MF.h"
#include "shell/core/MoneyWords.h"
#include "shell/core/Numbers.h"
#include "statements/StatementFormParts.h"
#include "statements/StatementPrints.h"
#include "statements/core/CorrectionStatement.h"
#include "statements/core/Ledgers.h"
#include "statements/core/StatementActions.h"
#include "tickets/TicketFormParts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>

vui::FormRef<TComp_Rep3> Comp_Rep3;

using ledger::LineField;
using statements::Amounts;
using statements::PartyEntry;
using statements::View;

namespace {

using statements::tickBox;

// The grid's columns in their order, with the stored column an edit of each
// writes (none: computed, or the key).
struct GridColumn {
    statements::ColumnSpec spec;
    int field;  // a ledger::LineField, or -1
};

// Built once, at the first call, and shared after that. The order here is the order on screen, and
// the constructor pairs the model's columns with these entries by index.
const QList<GridColumn>& gridColumns()
{
    static const QList<GridColumn> columns{
        {{"xdate", QStringLiteral("التاريخ")}, int(LineField::Date)},
        {{"servname", QStringLiteral("الخدمة")}, -1},
        {{"tr", QStringLiteral("TR")}, int(LineField::TR)},
        {{"xcurr", QStringLiteral("ع. البيع")}, int(LineField::Currency)},
        {{"docno", QStringLiteral("ر. المستند")}, int(LineField::Document)},
        {{"paxname", QStringLiteral("البيـــــــــــــــــان")}, int(LineField::Description)},
        {{"amount", QStringLiteral("القيمة بالعملة")}, int(LineField::Amount)},
        {{"xrate", QStringLiteral("س. صرف")}, int(LineField::Rate)},
        {{"debit", QStringLiteral("مدين")}, int(LineField::Debit)},
        {{"credit", QStringLiteral("دائن")}, -1},  // with the extra commission: computed
        {{"balance", QStringLiteral("الرصيد")}, int(LineField::Balance)},
        {{"oldagentid", QStringLiteral("الجهة الاصلية")}, int(LineField::FormerCustomer)},
        {{"compromise", QStringLiteral("ر. التسوية")}, int(LineField::Settlement)},
        {{"remarks", QStringLiteral("ملاحظات")}, int(LineField::Remarks)},
        {{"applyx", QStringLiteral("تسوية")}, int(LineField::Settled)},
        {{"adj", QStringLiteral("مضبوط")}, int(LineField::Corrected)},
        {{"sn", QStringLiteral("ر.م")}, -1},
    };
    return columns;
}

// Positions in gridColumns(), counted from 0: docno is the fifth entry, hence 4. A column put in
// or moved there must be followed here, or the wrong columns would be hidden and the wrong cells
// formatted.
enum Col { cDocno = 4, cPaxname = 5, cAmount = 6, cRate = 7, cDebit = 8, cCredit = 9, cBalance = 10 };

// Plain UTF-8 bytes, so each use goes through QString::fromUtf8().
const char* const kNoRight = "لاتوجد لديك صلاحية";
const char* const kTicketPayment = "سداد قيمة تذكرة";

} // namespace

// Builds the boxes, grid, menu and handlers; the lists and dates are filled later by FormShow().
// The handlers read the members when they run, so a new listing needs no new wiring.
TComp_Rep3::TComp_Rep3(QWidget* parent) : reportui::ReportWindow(parent)
{
    setObjectName(QStringLiteral("Comp_Rep3"));
    setWindowTitle(QStringLiteral("كشف حساب جهة"));
    setLayoutDirection(Qt::RightToLeft);
    resize(1150, 680);

    DTP1 = makeDateBox("DTP1");
    DTP2 = makeDateBox("DTP2");
    CheckBox3 = tickBox(this, "CheckBox3", QStringLiteral("العملة"));
    ComboBox1 = statements::listBox(this, "ComboBox1");
    ComboBox1->setEnabled(false);
    cbbXE73 = statements::listBox(this, "cbbXE73", false);
    CB2 = statements::listBox(this, "CB2");
    // The number box takes digits, as its text is turned into a number when a payment is made.
    vui::allowDigitsOnly(CB2);
    CB1 = statements::listBox(this, "CB1");
    CB1->setMinimumWidth(220);
    CB3 = statements::listBox(this, "CB3", false);
    CB4 = statements::listBox(this, "CB4");
    CB5 = statements::listBox(this, "CB5");
    CheckBox4 = tickBox(this, "CheckBox4", QStringLiteral("الجهة الاصلية"));
    Edit2 = statements::listBox(this, "Edit2");
    Edit3 = statements::listBox(this, "Edit3");
    Edit2->setMinimumWidth(160);
    for (QComboBox* c : {Edit2, Edit3})
        c->setEnabled(false);
    CB44 = tickBox(this, "CB44", QStringLiteral("الخدمة"));
    ComboBox2 = statements::listBox(this, "ComboBox2", false);
    ComboBox3 = statements::listBox(this, "ComboBox3", false);
    CheckBox1 = tickBox(this, "CheckBox1", QStringLiteral("الخطوط"));
    // The context is passed as a function, so it is asked for when the airline boxes need it and
    // not while the window is being built.
    const statements::AirlineBoxes airline =
        statements::makeAirlineBoxes(this, [this]() -> const core::Context& { return context(); });
    Edit1 = airline.number;
    E2 = airline.name;
    CheckBox2 = tickBox(this, "CheckBox2", QStringLiteral("الفرع"));
    CB66 = statements::listBox(this, "CB66", false);
    CB77 = statements::listBox(this, "CB77", false);
    views_ = statements::makeViews(this, QStringLiteral("عرض التذاكر الغير مسواة"), QStringLiteral("عرض التذاكر المسواة"));
    RB2 = views_.all;
    RB1 = views_.unsettled;
    RB3 = views_.settled;
    BitBtn5 = makeButton("BitBtn5", QStringLiteral("عرض"));
    BB1 = makeButton("BB1", QStringLiteral("تسوية"));
    BitBtn2 = makeButton("BitBtn2", QStringLiteral("طباعة"));
    BitBtn6 = makeButton("BitBtn6", QStringLiteral("Statement"));
    BitBtn4 = makeButton("BitBtn4", QStringLiteral("الى الاكسل"));
    BitBtn3 = makeButton("BitBtn3", QStringLiteral("خروج"));
    // Both prints start disabled. A listing then enables one of them: BitBtn2 for the local
    // currency, BitBtn6 for another.
    BitBtn2->setEnabled(false);
    BitBtn6->setEnabled(false);
    // The hidden boxes hold what belongs to the visible choice: ComboBox3 the service's code and
    // CB77 the branch's number, at the same index as the name, cbbXE73 the entry beside the
    // currency, and CB3 the customer's account. They must keep the order of their visible
    // partners.
    for (QWidget* hidden : {static_cast<QWidget*>(cbbXE73), static_cast<QWidget*>(CB3),
                            static_cast<QWidget*>(ComboBox3), static_cast<QWidget*>(CB77)})
        hidden->hide();

    DBGrid1 = makeGrid("DBGrid1");
    // Several lines may be chosen at once, which settling, the two payments and the grid's delete
    // make use of.
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    Label3 = statements::captionLabel(this, "Label3", QStringLiteral("مدين"));
    L02 = statements::figureLabel(this, "L02", Qt::red);
    Label2 = statements::captionLabel(this, "Label2", QStringLiteral("دائن"));
    L01 = statements::figureLabel(this, "L01", Qt::darkGreen);
    Label4 = statements::captionLabel(this, "Label4", QStringLiteral("الرصيد النهائي"));
    L03 = statements::figureLabel(this, "L03", Qt::black);

    // ---- layout
    QHBoxLayout* row1 =
        statements::periodAndPartyRow(this, DTP1, DTP2, {CheckBox3, ComboBox1}, CB2, CB1, {BitBtn5, BB1, BitBtn3});
    auto* row2 = new QHBoxLayout;
    row2->addWidget(new QLabel(QStringLiteral("هاتف"), this));
    row2->addWidget(CB4);
    row2->addWidget(CB5);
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
    row3->addWidget(CheckBox4);
    row3->addWidget(Edit3);
    row3->addWidget(Edit2);
    row3->addStretch();
    row3->addWidget(BitBtn2);
    row3->addWidget(BitBtn6);
    row3->addWidget(BitBtn4);
    column()->addLayout(row1);
    column()->addLayout(row2);
    column()->addLayout(row3);
    addBody(DBGrid1);
    auto* figures = new QGridLayout;
    const QList<std::pair<QLabel*, QLabel*>> pairs{{Label3, L02}, {Label2, L01}, {Label4, L03}};
    for (int i = 0; i < pairs.size(); ++i) {
        figures->addWidget(pairs[i].first, 0, i);
        figures->addWidget(pairs[i].second, 1, i);
    }
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addLayout(figures);
    column()->addLayout(bottom);

    // ---- the grid: the stored columns take what the operator types
    QList<statements::ColumnSpec> specs;
    for (const GridColumn& c : gridColumns())
        specs << c.spec;
    // The columns get the addresses of statement_, rows_ and places_, so they show whatever these
    // hold when a cell is drawn. After a change the model needs a reset, but the columns stay.
    QList<vui::RowGridModel::Column> columns = statements::statementColumns(specs, &statement_, &rows_, &places_);
    // The document as stored in a local listing, with its carrier in any other.
    columns[cDocno].text = [this](int r) { return shownDocument(rows_[r]); };
    // The rate at the company's places, as the amounts.
    columns[cRate].text = [this](int r) {
        // A stored rate that cannot be read as an amount is shown as zero.
        return statements::shownAmount(
            money::Amount::parse(statement_.lines[rows_[r]].rate.toString(), places_).value_or(money::Amount()),
            places_);
    };
    // A field of -1 gets no edit function, so servname, credit and sn take no typing through here.
    // Column and field are copied into the lambda, since the loop's variables are gone when the
    // operator edits.
    for (int c = 0; c < columns.size(); ++c) {
        const int field = gridColumns()[c].field;
        if (field >= 0)
            columns[c].edit = [this, c, field](int row, const QString& text) {
                // The carrier's document of a foreign listing is not what is stored.
                if (c == cDocno && !local_)
                    return false;
                return editLine(row, field, text);
            };
    }
    DBGrid1->gridModel()->setColumns(columns);
    DBGrid1->gridModel()->rowKind = [this](int r) {
        return statements::lineKind(statement_, rows_[r], QStringLiteral("flg"));
    };
    // Starts with the columns of a local listing: the debit, credit and balance shown, the line's
    // own description, amount and rate hidden. BitBtn5Click() decides again for each listing.
    DBGrid1->setColumnHidden(cPaxname, true);
    DBGrid1->setColumnHidden(cAmount, true);
    DBGrid1->setColumnHidden(cRate, true);

    gridDelete = new QAction(this);
    gridDelete->setObjectName(QStringLiteral("gridDelete"));
    // Ctrl+Delete belongs to the grid alone. FormKeyDown() knows the same key and acts on it if
    // the grid has the focus.
    gridDelete->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    gridDelete->setShortcutContext(Qt::WidgetShortcut);
    DBGrid1->addAction(gridDelete);
    vui::connect(gridDelete, &QAction::triggered, this, [this] { DBGrid1Delete(); });

    // ---- the pop-up menu
    const vui::CloseMenu close = vui::addCloseMenu(this);
    PopupMenu1 = close.menu;
    N10 = close.item;
    N10->setObjectName(QStringLiteral("N10"));
    // Makes a menu item that calls a handler of this window. It goes in before N10, which keeps
    // the closing item below it.
    auto item = [this](const char* name, const QString& caption, void (TComp_Rep3::*handler)(),
                       const QKeySequence& keys = {}) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        if (!keys.isEmpty()) {
            a->setShortcut(keys);
            // With keys, the action is also added to the window itself. That is why qf1 and N4
            // still answer to F10 and Ctrl+F12 after they are taken off the menu.
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a);
        }
        PopupMenu1->insertAction(N10, a);
        vui::connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return a;
    };
    N16 = item("N16", QStringLiteral("ايصال قبض"), &TComp_Rep3::N16Click);
    N19 = item("N19", QStringLiteral("ايصال دفع"), &TComp_Rep3::N19Click);
    N18 = item("N18", QStringLiteral("الغاء سجل"), &TComp_Rep3::N18Click);
    N13 = item("N13", QStringLiteral("طباعة"), &TComp_Rep3::N13Click);
    N14 = item("N14", QStringLiteral("عرض التسوية"), &TComp_Rep3::N14Click);
    N3 = item("N3", QStringLiteral("ضبط الكل"), &TComp_Rep3::N3Click, QKeySequence(Qt::Key_F12));
    qf1 = item("qf1", QStringLiteral("ضبط"), &TComp_Rep3::qf1Click, QKeySequence(Qt::Key_F10));
    // Kept off the menu, reached by their keys alone.
    PopupMenu1->removeAction(qf1);
    N4 = item("N4", QStringLiteral("الى الاكسل"), &TComp_Rep3::BitBtn4Click, QKeySequence(Qt::CTRL | Qt::Key_F12));
    PopupMenu1->removeAction(N4);
    N6 = item("N6", QStringLiteral("بحث عن جهة"), &TComp_Rep3::N6Click, QKeySequence(Qt::CTRL | Qt::Key_F3));
    N8 = item("N8", QStringLiteral("الغـــاء تسوية"), &TComp_Rep3::N8Click);
    // "All" is passed on as an empty status. The actions come back in the order of this list and
    // are picked by index below, so a status put in between shifts the ones after it.
    const statements::StatusMenu statuses = statements::addStatusMenu(
        this, PopupMenu1, N10,
        {{QStringLiteral("NW"), "NE1"}, {QStringLiteral("EX"), "EX1"}, {QStringLiteral("RF"), "RF1"},
         {QStringLiteral("All"), "All1"}},
        [this](const QString& code) { statusFilter(code == QLatin1String("All") ? QString() : code); });
    N1 = statuses.menu;
    NE1 = statuses.items[0];
    EX1 = statuses.items[1];
    RF1 = statuses.items[2];
    All1 = statuses.items[3];

    // ---- handlers
    vui::connect(BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(); });
    vui::connect(BB1, &QPushButton::clicked, this, [this] { BB1Click(); });
    vui::connect(BitBtn2, &QPushButton::clicked, this, [this] { N13Click(); });
    vui::connect(BitBtn6, &QPushButton::clicked, this, [this] { BitBtn6Click(); });
    vui::connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
    vui::connect(BitBtn3, &QPushButton::clicked, this, [this] { Close(); });
    // Without the tick the currency is emptied, not just greyed out, because request() reads the
    // box's text and does not look at the tick.
    vui::connect(CheckBox3, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) {
            ComboBox1->setCurrentIndex(-1);
            ComboBox1->setEditText(QString());
            BitBtn6->setEnabled(false);
        }
        ComboBox1->setEnabled(on);
        if (on)
            ComboBox1->setFocus();
    });
    // Unticking empties the number and the name of the customer of origin together, so that no old
    // choice waits behind the disabled boxes.
    vui::connect(CheckBox4, &QCheckBox::toggled, this, [this](bool on) {
        for (QComboBox* c : {Edit2, Edit3}) {
            if (!on) {
                c->setCurrentIndex(-1);
                c->setEditText(QString());
            }
            c->setEnabled(on);
        }
        if (on)
            Edit3->setFocus();
    });
    vui::connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            Edit1->setFocus();
    });
    vui::connect(ComboBox1, qOverload<int>(&QComboBox::currentIndexChanged), this,
                 [this](int i) { cbbXE73->setCurrentIndex(i); });
    vui::onExit(ComboBox1, [this] {
        // The listing keeps the company's places whatever the currency.
        int currencyPlaces = places_;
        // The currency's places go into a local copy, so that whatever leaveCurrency() sets there
        // does not reach places_, which the grid uses.
        statements::leaveCurrency(ComboBox1, cbbXE73, currencyPlaces);
        // The box may now name another currency than the one listed, so both prints wait for the
        // next listing.
        BitBtn2->setEnabled(false);
        BitBtn6->setEnabled(false);
    });
    vui::connect(ComboBox2, qOverload<int>(&QComboBox::currentIndexChanged), this,
                 [this](int i) { ComboBox3->setCurrentIndex(i); });
    // An emptied number box leaves the earlier choice of customer in place; BitBtn5Click() lists
    // nothing for it.
    vui::onExit(CB2, [this] {
        if (!CB2->currentText().trimmed().isEmpty())
            parties_.selectBy(&PartyEntry::number, CB2->currentText().trimmed());
    });
    // Leaving a name that is not in its list says so and chooses nobody.
    auto leaveName = [this](QComboBox* names, statements::PartyBoxes& boxes) {
        const QString name = names->currentText().trimmed();
        if (name.isEmpty())
            return;
        // The name must match an entry in full; part of a name is treated as unknown.
        if (names->findText(name, Qt::MatchExactly) >= 0) {
            boxes.selectBy(&PartyEntry::name, name);
            return;
        }
        vui::messageDlg(QStringLiteral("لا توجد جهة بهذا الاسم"), vui::MsgType::Error, vui::mbOK);
        boxes.select(-1);
    };
    // Leaving the account, phone or email box checks the name in CB1, not the text of the box just
    // left.
    for (QComboBox* box : {CB1, CB3, CB4, CB5})
        vui::onExit(box, [this, leaveName] { leaveName(CB1, parties_); });
    vui::onExit(Edit2, [this, leaveName] { leaveName(Edit2, origins_); });
    vui::onExit(Edit3, [this] {
        if (!Edit3->currentText().trimmed().isEmpty())
            origins_.selectBy(&PartyEntry::number, Edit3->currentText().trimmed());
    });
    // Choosing a view clears the figures and hides the rate until the next listing.
    for (QRadioButton* rb : {RB1, RB2, RB3})
        vui::connect(rb, &QRadioButton::toggled, this, [this, rb](bool on) {
            // Switching views fires the signal twice, once for the button let go and once for the
            // one pressed; the first is ignored.
            if (!on)
                return;
            // RB2, the view of all lines, shows the rate and leaves the figures standing. The
            // other two views hide the rate and set the figures to zero.
            DBGrid1->setColumnHidden(cRate, rb != RB2);
            if (rb != RB2)
                for (QLabel* l : {L01, L02, L03})
                    l->setText(money::formatOf(places()));
        });
    vui::onEnter(DTP1, [this] { DTP2->setFocus(); });
    vui::onEnter(DTP2, [this] { CB2->setFocus(); });
    vui::onEnter(ComboBox1, [this] { CB2->setFocus(); });
    vui::onEnter(CB2, [this] { CB1->setFocus(); });
    for (QWidget* box : {static_cast<QWidget*>(CB1), static_cast<QWidget*>(CB3), static_cast<QWidget*>(CB4),
                         static_cast<QWidget*>(CB5), static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Edit2),
                         static_cast<QWidget*>(Edit3)})
        vui::onEnter(box, [this] { BitBtn5->setFocus(); });

    // Ties each box to one field of a customer entry, so that choosing by number, name or another
    // field moves the whole group to the same customer. The origin boxes are a group of their own
    // and do not follow the first.
    parties_.add(CB2, &PartyEntry::number);
    parties_.add(CB1, &PartyEntry::name);
    parties_.add(CB3, &PartyEntry::account);
    parties_.add(CB4, &PartyEntry::phone);
    parties_.add(CB5, &PartyEntry::email);
    origins_.add(Edit3, &PartyEntry::number);
    origins_.add(Edit2, &PartyEntry::name);
}

TComp_Rep3::~TComp_Rep3() = default;

// Fills the boxes from the database and sets the period to today. Customers are read once and
// serve both groups of boxes. No statement is read here; that waits for BitBtn5Click().
void TComp_Rep3::FormShow()
{
    const core::Context& ctx = context();
    SVS = ledger::settlementScratch(ctx, ledger::SettlementBook::Customer);
    vui::enableByRight(N18, ctx.rights.GenDeleteRecord, RightCaption(FormRight::GenDeleteRecord));
    const QList<PartyEntry> customers = statements::customers(ctx);
    parties_.fill(customers);
    origins_.fill(customers);
    statements::fillBranches(ctx, CB66, CB77);
    ComboBox2->clear();
    ComboBox3->clear();
    for (const statements::ServiceEntry& s : statements::customerServices(ctx)) {
        // Name and code are added in the same step, so the two lists share their indexes. The
        // constructor makes ComboBox3 follow ComboBox2, and request() reads the code there.
        ComboBox2->addItem(s.name);
        ComboBox3->addItem(QString::number(s.code));
    }
    // Qt selects the first item added to an empty box, so the choice is taken back here; otherwise
    // a service would be chosen that the operator did not pick.
    ComboBox2->setCurrentIndex(-1);
    statements::fillCurrencies(ctx, ComboBox1, cbbXE73);
    // Every amount of this statement, in any currency, at the company's places.
    places_ = ctx.places;
    for (QLabel* l : {L01, L02, L03})
        l->setText(money::formatOf(places()));
    const QDate today = reportui::today();
    DTP1->setDate(today);
    DTP2->setDate(today);
    DTP1->setFocus();
}

// Handles the window's keys in order: Esc closes, Ctrl+Delete deletes, then come the shortcuts of
// the window's actions. Returning true means the key is used up.
bool TComp_Rep3::FormKeyDown(QKeyEvent* event)
{
    if (tickets::closeOnEsc(this, event))
        return true;
    const QKeySequence key(event->keyCombination());
    // The key is used up even if the grid lacks the focus, but nothing is deleted then:
    // Ctrl+Delete in a text box must not remove lines.
    if (key == gridDelete->shortcut()) {
        if (DBGrid1->hasFocus())
            DBGrid1Delete();
        return true;
    }
    for (QAction* a : actions())
        if (!a->shortcut().isEmpty() && a->shortcut() == key) {
            // A disabled action still uses up its key, so the key does not go on to do something
            // else.
            if (a->isEnabled())
                a->trigger();
            return true;
        }
    return false;
}

QString TComp_Rep3::shown(const money::Amount& a) const { return statements::shownAmount(a, places_); }

// Compares the box with the company's local currency as it stands now. Once a listing is on
// screen, use local_ instead, since the box may have changed in the meantime.
bool TComp_Rep3::localListing() const { return ComboBox1->currentText().trimmed() == context().localCurrency; }

// Reads the boxes into a request. A filter counts if its box is ticked and something is chosen;
// otherwise it stays unset. The customer of origin is missing here on purpose of design, as
// showRows() applies it to the lines already read.
statements::Request TComp_Rep3::request() const
{
    statements::Request r;
    r.party = CB2->currentText().trimmed();
    r.currency = ComboBox1->currentText().trimmed();
    r.from = DTP1->date();
    r.to = DTP2->date();
    r.view = views_.view();
    r.amounts = localListing() ? Amounts::Local : Amounts::Signed;
    // The index check matters as well as the text: without a current item in the hidden box there
    // is no code to send, and an empty text would be read as service 0.
    if (CB44->isChecked() && !ComboBox2->currentText().isEmpty() && ComboBox3->currentIndex() >= 0)
        r.filters.services = {ComboBox3->currentText().toInt()};
    if (CheckBox2->isChecked() && !CB66->currentText().isEmpty() && CB77->currentIndex() >= 0)
        r.filters.branch = CB77->currentText().toInt();
    // E2 must hold the airline's name. The number passes through toInt(), which drops leading
    // zeros: "065" is sent as "65".
    if (CheckBox1->isChecked() && !E2->text().isEmpty())
        r.filters.airline = QString::number(Edit1->text().trimmed().toInt());
    return r;
}

// Leaves an empty grid and zero figures after a refused listing. Statement and rows go together,
// because rows_ holds indexes into the statement.
void TComp_Rep3::clearListing()
{
    statement_ = {};
    rows_.clear();
    DBGrid1->gridModel()->reset(0);
    for (QLabel* l : {L01, L02, L03})
        l->setText(money::formatOf(places_));
}

void TComp_Rep3::showRows()
{
    // The customer of origin narrows the lines shown, never the figures.
    const QString origin =
        CheckBox4->isChecked() && !Edit2->currentText().isEmpty() ? Edit3->currentText().trimmed() : QString();
    rows_.clear();
    for (int i : statements::linesWithStatus(statement_, status_))
        if (origin.isEmpty() || statement_.text(i, QStringLiteral("oldagentid")).trimmed() == origin)
            rows_.append(i);
    DBGrid1->gridModel()->reset(static_cast<int>(rows_.size()));
    // The last line becomes current, as the newest position shown; with no rows this is -1, which
    // means no current row.
    DBGrid1->setCurrentRow(static_cast<int>(rows_.size()) - 1);
}

// Reads the statement for the boxes and sets up all that depends on it: rows, visible columns,
// figures, labels and the two print buttons. Corrections call it again to show their result. An
// empty customer number does nothing and leaves the old listing standing.
void TComp_Rep3::BitBtn5Click()
{
    const QString number = CB2->currentText().trimmed();
    if (number.isEmpty())
        return;
    // A number typed or picked puts the other lists on its customer.
    if (!parties_.chosen() || parties_.chosen()->number != number)
        parties_.selectBy(&PartyEntry::number, number);
    const core::Context& ctx = context();
    const statements::Request r = request();
    auto o = statements::correctionStatement(ctx, r);
    // A refusal empties the grid before the message appears, so that the previous customer's lines
    // do not stand under the new number.
    if (o.refused()) {
        clearListing();
        vui::showOutcome(this, o);
        return;
    }
    // The result is moved out, so o.numbers must not be read after this. The flag below comes from
    // the request and not from the box, and so describes this listing even if the currency is
    // changed later.
    statement_ = std::move(o.numbers);
    local_ = r.amounts == Amounts::Local;
    places_ = ctx.places;
    // The local columns (debit, credit, balance) or the line's own
    // (description, amount, rate).
    for (int c : {cPaxname, cAmount, cRate})
        DBGrid1->setColumnHidden(c, local_);
    for (int c : {cDebit, cCredit, cBalance})
        DBGrid1->setColumnHidden(c, !local_);
    showRows();

    const QString zero = money::formatOf(places_);
    // The figures in the statement's mask, but for the stored balance of
    // the last line, shown as the grid shows it.
    auto figure = [](const money::Amount& a) { return a.format(QStringLiteral("###,###,##0.000")); };
    if (local_) {
        // The opening balance has no label in a local listing, so its text is kept here for
        // shownStatement() to print.
        Before = shown(statement_.opening);
        BitBtn6->setEnabled(false);
        BitBtn2->setEnabled(true);
        Label3->setText(QStringLiteral("مدين"));
        Label2->setText(QStringLiteral("دائن"));
        L02->setText(figure(statement_.debit));
        L01->setText(figure(statement_.credit));
        // Debit and credit are already set at this point. The final figure is the last stored
        // balance for all lines and the movement for unsettled ones; the settled view puts zero
        // over all three.
        switch (r.view) {
        case View::All: L03->setText(shown(statement_.lastStored)); break;
        case View::Unsettled: L03->setText(figure(statement_.movement())); break;
        case View::Settled:
            for (QLabel* l : {L01, L02, L03})
                l->setText(zero);
            break;
        }
    } else {
        BitBtn6->setEnabled(true);
        BitBtn2->setEnabled(false);
        // The same three labels change their meaning in another currency: L02 holds the opening
        // balance, L01 the period's movement and L03 the closing balance. Code that reads the
        // labels must look at local_ first.
        Label3->setText(QStringLiteral("الرصيد السابق"));
        Label2->setText(QStringLiteral("حركة الفترة"));
        L02->setText(figure(statement_.opening));
        L01->setText(figure(statement_.movement()));
        L03->setText(figure(statement_.closing()));
    }
    Label4->setText(QStringLiteral("الرصيد النهائي"));
    statements::traceStatement(ctx, CB1->currentText(), CB2->currentText(), QStringLiteral("0"));
}

// Narrows the lines already read; the figures keep describing the whole statement.
void TComp_Rep3::statusFilter(const QString& status)
{
    status_ = status;
    showRows();
}

// Lists again and returns to the row worked on. The row is a position, not a line: if it no longer
// exists, the last row stays current, as showRows() left it.
void TComp_Rep3::showAgain(int keepRow)
{
    BitBtn5Click();
    if (keepRow >= 0 && keepRow < rows_.size())
        DBGrid1->setCurrentRow(keepRow);
}

// ---------------------------------------------------------------- corrections

void TComp_Rep3::correct(bool full)
{
    if (CB2->currentText().trimmed().isEmpty())
        return;
    auto o = statements::correctStoredBalances(context(), CB2->currentText(), ComboBox1->currentText(), views_.view(),
                                               full ? ledger::RepairRun::Full : ledger::RepairRun::Incremental);
    if (!vui::showOutcome(this, o))
        return;
    BitBtn5Click();
}

void TComp_Rep3::N3Click() { correct(true); }
void TComp_Rep3::qf1Click() { correct(false); }

bool TComp_Rep3::editLine(int row, int field, const QString& text)
{
    if (row < 0 || row >= rows_.size())
        return false;
    // The grid row leads to the line, and the line's sn names the record to change. Status or
    // origin filters can make row and line differ, so the row must not be used as an index into
    // the lines.
    const qint64 sn = statement_.lines[rows_[row]].sn;
    auto o = ledger::editCustomerLine(context(), sn, shownLine(rows_[row]), LineField(field), text, places_);
    if (!vui::showOutcome(this, o))
        return false;
    // The listing is read again once the grid has finished with the edit.
    QPointer<TComp_Rep3> self(this);
    // Listing at once would replace statement_ and reset the model while the grid is still inside
    // its edit. The timer waits for the event loop, and the pointer turns null if the window is
    // gone by then.
    QTimer::singleShot(0, this, [self, row] {
        if (self)
            self->showAgain(row);
    });
    return true;
}

// ---------------------------------------------------------------- actions on lines

QString TComp_Rep3::shownDocument(int line) const
{
    return statement_.text(line, local_ ? QStringLiteral("docnox") : QStringLiteral("docno"));
}

// Hands the ledger the line as it was listed: customer, document and amount. The document is
// docnox here even in a foreign listing, unlike in shownDocument().
ledger::ShownLine TComp_Rep3::shownLine(int line) const
{
    return {statement_.party, statement_.text(line, QStringLiteral("docnox")), statement_.lines[line].amount};
}

// Gives an index into statement_.lines, or a negative number if there is no current line; callers
// must check before using it. The selected lines below are such indexes too.
int TComp_Rep3::currentLine() const { return statements::currentLine(DBGrid1, rows_); }

QList<int> TComp_Rep3::selectedLines() const { return statements::selectedLines(DBGrid1, rows_); }

// Passes the selected lines to the settlement window. One settled line among them refuses the
// whole selection, and nothing is handed over.
void TComp_Rep3::BB1Click()
{
    const QList<int> chosen = selectedLines();
    if (rows_.isEmpty() || chosen.isEmpty())
        return;
    for (int i : chosen)
        if (statement_.lines[i].settled) {
            vui::messageDlg(QStringLiteral("لا يمكن اختيار فاتورة سبق فوترتها"), vui::MsgType::Error, vui::mbOK);
            return;
        }
    const core::Context& ctx = context();
    // The lines are handed over before the window opens on them.
    ledger::handLines(ctx, ledger::SettlementBook::Customer, statements::handedLines(statement_, chosen));
    auto* f = new TtktcompromiseFr;
    tktcompromiseFr = f;
    f->openFromStatement(ComboBox1->currentText().trimmed().toUpper(), CB2->currentText().trimmed(),
                         CB1->currentText(), CB3->currentText(), local_ ? 1 : 2);
}

// Opens a cash receipt for the selected lines. The right to menu item C3 comes first, then the
// selection, and then each line is checked.
void TComp_Rep3::N16Click()
{
    if (MF && !MF->menuItemEnabled(QStringLiteral("C3"))) {
        vui::messageDlg(QString::fromUtf8(kNoRight), vui::MsgType::Error, vui::mbOK);
        return;
    }
    const QList<int> chosen = selectedLines();
    if (rows_.isEmpty() || chosen.isEmpty())
        return;
    // The whole selection is checked before anything is handed over, so a refusal on the third
    // line does not leave the first two passed on.
    for (int i : chosen) {
        const QString why = statements::cashSaleRefusal(statement_.lines[i]);
        if (!why.isEmpty()) {
            vui::messageDlg(why, vui::MsgType::Error, vui::mbOK);
            return;
        }
    }
    const core::Context& ctx = context();
    const qint64 customer = CB2->currentText().trimmed().toLongLong();
    XSum = statements::handToCashSale(ctx, statement_, chosen, customer, CB1->currentText());
    // The default amount is zero, so a sum of zero or less opens no receipt.
    if (XSum <= money::Amount())
        return;
    // The sum covers the whole selection, but the rate, the description, the service and the sn
    // come from the last line chosen.
    const statements::Line& last = statement_.lines[chosen.last()];
    const QString mask = money::formatOf(ctx.places);
    auto* f = new TGLproforma;
    GLproforma = f;
    f->EE1->setText(CB2->currentText().trimmed());
    f->EE2->setText(CB1->currentText());
    f->EE0->setText(CB3->currentText());
    f->Edit9->setText(XSum.format(mask));
    f->EE4->setText(XSum.format(mask));
    f->Edit6->setText(ctx.localCurrency);
    f->Genxcurr = ctx.localCurrency;
    f->Genxrate = last.rate;
    f->Edit5->setText(statement_.text(chosen.last(), QStringLiteral("paxname")));
    f->GenSn = int(last.sn);
    f->Moneytobepaid = XSum;
    f->Edit3->setText(last.serviceName);
    f->EE5->setEditText(QString::fromUtf8(kTicketPayment));
    // Amount, customer number and name follow from the chosen lines, so the operator may not
    // change them in the receipt.
    for (QLineEdit* e : {f->EE4, f->EE1, f->EE2, f->Edit1})
        e->setReadOnly(true);
    f->showEmbedded();
}

// The counterpart of N16Click() for paying out, with the right to menu item C4 and its own check
// of the lines. An empty selection passes the check loop untouched and is reported after it.
void TComp_Rep3::N19Click()
{
    if (rows_.isEmpty())
        return;
    if (MF && !MF->menuItemEnabled(QStringLiteral("C4"))) {
        vui::messageDlg(QString::fromUtf8(kNoRight), vui::MsgType::Error, vui::mbOK);
        return;
    }
    const QList<int> chosen = selectedLines();
    for (int i : chosen) {
        const QString why = statements::paidRefundRefusal(statement_.lines[i]);
        if (!why.isEmpty()) {
            vui::messageDlg(why, vui::MsgType::Error, vui::mbOK);
            return;
        }
    }
    if (chosen.isEmpty()) {
        vui::messageDlg(QStringLiteral("لم يتم اخيار أي تذكرة لفوترتها"), vui::MsgType::Error, vui::mbOK);
        return;
    }
    const core::Context& ctx = context();
    const qint64 customer = CB2->currentText().trimmed().toLongLong();
    // What the invoice pays is the credits' sum, and so is what its boxes
    // show: one figure, one sign.
    XSum = statements::handToPaidRefund(ctx, statement_, chosen, customer, CB1->currentText());
    // Only a negative sum stops here; unlike in N16Click(), a sum of zero goes on to the payment
    // window.
    if (XSum < money::Amount())
        return;
    const int lastIndex = chosen.last();
    const statements::Line& last = statement_.lines[lastIndex];
    const QString mask = money::formatOf(ctx.places);
    auto* f = new TGLpurchasecash;
    GLpurchasecash = f;
    f->WhoCallme = 1;
    f->GenOldFT = statement_.text(lastIndex, QStringLiteral("oldagentid"));
    f->EE1->setText(CB2->currentText().trimmed());
    f->EE2->setText(CB1->currentText());
    f->EE0->setText(CB3->currentText());
    f->EE4->setText(XSum.format(mask));
    f->Edit9->setText(XSum.format(mask));
    // The payment is made in the local currency, so the currency is fixed and the rate is locked
    // at 1.000.
    f->XE7->setCurrentText(ctx.localCurrency);
    f->XE7->setEnabled(false);
    f->Genxcurr = ctx.localCurrency;
    f->Edit8->setText(QStringLiteral("1.000"));
    f->Edit8->setEnabled(false);
    f->Edit5->setText(statement_.text(lastIndex, QStringLiteral("paxname")));
    f->GenSn = int(last.sn);
    f->Moneytobepaid = XSum;
    // The words are made from the sum rounded to the company's places, so they do not spell out
    // decimals finer than the company uses.
    f->Edit1->setText(money::Convert_Number_To_Money_Word(ctx.company(), XSum.rounded(ctx.places), ctx.localCurrency));
    f->EE5->setEditText(QString::fromUtf8(kTicketPayment));
    f->showEmbedded();
}

// Gives the current line to operators of level 3 and above. A negative answer means either a level
// too low, which has been reported, or no current line, which has not; callers simply return.
int TComp_Rep3::lineOfLevel3() const
{
    if (context().operatorLevel < 3) {
        vui::messageDlg(QString::fromUtf8(ledger::kNoLevel), vui::MsgType::Error, vui::mbOK);
        return -1;
    }
    return currentLine();
}

void TComp_Rep3::N18Click()
{
    const core::Context& ctx = context();
    // Asked before the question: who may not delete is not asked to confirm.
    auto may = ledger::mayCorrectLines(ctx);
    if (!vui::showOutcome(this, may))
        return;
    // The menu's delete takes the current line alone, even if several are selected; the grid's
    // delete takes the selection.
    const int i = lineOfLevel3();
    if (i < 0)
        return;
    if (vui::messageDlg(QStringLiteral("هل انت متأكد من الغاء هذا السجل"), vui::MsgType::Warning, vui::mbYesNo) !=
        vui::mrYes)
        return;
    auto o = ledger::deleteCustomerLines(ctx, {{statement_.lines[i].sn, shownDocument(i), shownLine(i)}}, CB1->currentText());
    if (!vui::showOutcome(this, o))
        return;
    // Lists again before saying Ok, so the line is already gone from the grid when the message
    // appears.
    showAgain();
    vui::messageDlg(QStringLiteral("Ok"), vui::MsgType::Information, vui::mbOK);
}

// Deletes the selected lines, or the current one if none is selected. An operator below level 2
// gets no message and no effect, while a missing right is reported.
void TComp_Rep3::DBGrid1Delete()
{
    const core::Context& ctx = context();
    if (ctx.operatorLevel < 2)
        return;
    // The grid's delete asks what the menu's does.
    auto may = ledger::mayCorrectLines(ctx);
    if (!vui::showOutcome(this, may))
        return;
    QList<int> chosen = selectedLines();
    if (chosen.isEmpty() && currentLine() >= 0)
        chosen << currentLine();
    if (chosen.isEmpty())
        return;
    if (vui::messageDlg(chosen.size() > 1 ? QStringLiteral("Delete all selected records?")
                                          : QStringLiteral("Delete record?"),
                        vui::MsgType::Confirmation, vui::mbOKCancel) != vui::mrOk)
        return;
    // The lines are collected first and deleted in one call, while statement_ still holds what was
    // on screen; showAgain() replaces it afterwards.
    QList<ledger::DeletedLine> lines;
    for (int i : chosen)
        lines.append({statement_.lines[i].sn, shownDocument(i), shownLine(i)});
    auto o = ledger::deleteCustomerLines(ctx, lines, CB1->currentText());
    if (vui::showOutcome(this, o))
        showAgain();
}

// Releases the settlement that the current line belongs to. The settled flag is tested before the
// question, so that the operator is not asked to confirm something that cannot be done. The
// settlement is named by its number, not by the line.
void TComp_Rep3::N8Click()
{
    const core::Context& ctx = context();
    const int i = lineOfLevel3();
    if (i < 0)
        return;
    if (!statement_.lines[i].settled) {
        vui::messageDlg(QString::fromUtf8(ledger::kNotSettled), vui::MsgType::Error, vui::mbOK);
        return;
    }
    if (vui::messageDlg(QStringLiteral("هل انت متأكد من الغاء عملية التسوية"), vui::MsgType::Warning,
                        vui::mbYesNo) != vui::mrYes)
        return;
    // The carried difference goes with the release, or nothing is undone.
    auto o = ledger::undoSettlement(ctx, ledger::SettlementBook::Customer,
                                    statement_.text(i, QStringLiteral("compromise")).trimmed(), CB1->currentText(),
                                    places_);
    if (vui::showOutcome(this, o))
        showAgain();
}

void TComp_Rep3::N14Click()
{
    const int i = currentLine();
    if (i < 0)
        return;
    const QString number = statement_.text(i, QStringLiteral("compromise")).trimmed();
    // An empty number and "0" both mean that the line has no settlement to show.
    if (number.isEmpty() || number == QLatin1String("0"))
        return;
    auto* f = new TReprintCompromise;
    ReprintCompromise = f;
    f->openSettlement(QStringLiteral("agentmove"), statement_.text(i, QStringLiteral("xcurr")),
                      core::sixDigits(number.toLongLong()));
}

void TComp_Rep3::N6Click()
{
    Search_Agency = new TSearch_Agency;
    // The search window stays open on its own, and this one may be closed before a customer is
    // picked. The pointer is then null and the pick is dropped.
    QPointer<TComp_Rep3> self(this);
    Search_Agency->onPick = [self](const QString& number, const QString& name, const QString&) {
        if (!self)
            return;
        self->CB2->setEditText(number);
        self->CB1->setEditText(name);
        self->parties_.selectBy(&PartyEntry::number, number);
    };
    Search_Agency->showEmbedded();
}

// ---------------------------------------------------------------- prints and the workbook

statements::ShownStatement TComp_Rep3::shownStatement() const
{
    statements::ShownStatement s;
    // This is the address of the member, not a copy, so the result must be used before the next
    // listing replaces statement_.
    s.statement = &statement_;
    s.rows = rows_;
    // The chosen customer supplies the other details; number and name are then taken from the
    // boxes and win over the entry's own.
    if (const PartyEntry* p = parties_.chosen())
        s.party = *p;
    s.party.number = CB2->currentText().trimmed();
    s.party.name = CB1->currentText().trimmed();
    s.currency = ComboBox1->currentText().trimmed().toUpper();
    s.from = DTP1->date();
    s.to = DTP2->date();
    s.view = views_.view();
    s.places = places_;
    // A foreign listing prints the opening in its own currency.
    s.opening = local_ ? Before : L02->text();
    // In a foreign listing these labels hold the opening balance and the movement, so debit and
    // credit carry those two values there.
    s.debit = L02->text();
    s.credit = L01->text();
    s.closing = L03->text();
    s.userSign = context().userSign;
    s.printedAt = context().workstationNow();
    s.office = context().settings.PrnOfficeName;
    s.periodDueMask = QStringLiteral("###,###,###,##0.000");
    return s;
}

// Prints the Arabic statement after an incremental correction and a new listing, in that order, so
// that the balances printed are the ones just corrected. If the correction is refused, nothing is
// printed.
void TComp_Rep3::N13Click()
{
    if (CB2->currentText().trimmed().isEmpty())
        return;
    auto o = statements::correctStoredBalances(context(), CB2->currentText(), ComboBox1->currentText(), views_.view(),
                                               ledger::RepairRun::Incremental);
    if (!vui::showOutcome(this, o))
        return;
    BitBtn5Click();
    print(statements::customerArabicStatement(context(), shownStatement()));
}

// Prints the English statement from the listing as it stands, without a correction or a new
// reading first.
void TComp_Rep3::BitBtn6Click()
{
    if (rows_.isEmpty())
        return;
    print(statements::customerEnglishStatement(context(), shownStatement()));
}

// Exports the rows on view, so status and origin filters apply. The columns are named rather than
// taken from the screen, and so include ones the current listing hides.
void TComp_Rep3::BitBtn4Click()
{
    if (rows_.isEmpty())
        return;
    QVector<QVariantList> table;
    // The order must match the headings below, and the indexes given to listSheet() count from 0
    // in it: xdate is 1, debit, credit and balance are 5, 6 and 7, xrate is 11 and amount is 12.
    const QStringList columns{QStringLiteral("sn"),      QStringLiteral("xdate"),      QStringLiteral("servname"),
                              QStringLiteral("docno"),   QStringLiteral("paxname"),    QStringLiteral("debit"),
                              QStringLiteral("credit"),  QStringLiteral("balance"),    QStringLiteral("compromise"),
                              QStringLiteral("adj"),     QStringLiteral("xcurr"),      QStringLiteral("xrate"),
                              QStringLiteral("amount")};
    for (int r = 0; r < rows_.size(); ++r) {
        QVariantList row;
        // Cells are taken as the grid's text, so the document and the amounts come out in the form
        // the listing gives them.
        for (const QString& c : columns)
            row << DBGrid1->text(r, c);
        table << row;
    }
    // The day as a date; debit, credit, balance, rate and amount as numbers.
    exportRows(table, reportui::listSheet(QStringLiteral("Statement"),
                                          {QStringLiteral("Sn"), QStringLiteral("Date"), QStringLiteral("Service"),
                                           QStringLiteral("DocNo"), QStringLiteral("Pax Name"), QStringLiteral("Debit"),
                                           QStringLiteral("Credit"), QStringLiteral("Balance"),
                                           QStringLiteral("compromise"), QStringLiteral("Adj"), QStringLiteral("Curr"),
                                           QStringLiteral("xrate"), QStringLiteral("amount")},
                                          1, {1}, {5, 6, 7, 11, 12}));
}
