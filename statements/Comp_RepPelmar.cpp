/*
 * Shows one customer's statement for a period and currency, optionally narrowed by an original
 * party, and lets the clerk act on its lines. The constructor builds the controls, FormShow fills
 * the lists, and the Show button reads the lines into statement_. The grid and the line actions
 * reach those lines through rows_, the indexes that pass the status filter, so rows_ must be
 * rebuilt whenever statement_ is replaced or sorted. Show also remembers its request, with which
 * the lines are read again after a settlement is undone or a line deleted. The stored balances can
 * be repaired first, followed by a new Show.
 */
#include "statements/Comp_RepPelmar.h"

#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Rights.h"
#include "platform/ui/ShowOutcome.h"
#include "refdata/Search_Agency.h"
#include "refdata/UserRights.h"
#include "services/ModifyUnitedform.h"
#include "shell/MF.h"
#include "statements/LineActions.h"
#include "statements/StatementFormParts.h"
#include "statements/core/InstallationStatement.h"
#include "statements/core/StatementActions.h"
#include "vouchers/GLModifyRecepit.h"
#include "vouchers/Modifypaidout.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

vui::FormRef<TComp_RepPelmar> Comp_RepPelmar;

using statements::PartyEntry;
using statements::View;

namespace {

QCheckBox* tick(QWidget* form, const char* name, const QString& caption)
{
    auto* box = new QCheckBox(caption, form);
    box->setObjectName(QLatin1String(name));
    return box;
}


// The grid's columns in their order. Column 2 shows the line's TR, or in a
// foreign currency the registration number of its service; 6 to 8 (the
// line's currency, rate and amount) belong to the foreign currency, 9 to 11
// (debit, credit, stored balance) to the local one.
QList<statements::ColumnSpec> lineColumns(bool foreign)
{
    // The column positions are used as plain numbers elsewhere: the constructor and showLines hide
    // and show 5 to 11, and the view buttons hide 7. A column put in before these shifts them, so
    // those numbers must move along.
    return {
        {"xdate", QStringLiteral("التاريخ")},
        {"servname", QStringLiteral("الخدمة")},
        foreign ? statements::ColumnSpec{"refno", QStringLiteral("رقم التسجيل")}
                : statements::ColumnSpec{"tr", QStringLiteral("TR")},
        {"status", QStringLiteral("الحالة")},
        {"docno", QStringLiteral("ر. المستند")},
        {"paxname", QStringLiteral("البيـــــــــــــــــان")},
        {"xcurr", QStringLiteral("ع. البيع")},
        {"xrate", QStringLiteral("س. صرف")},
        {"amount", QStringLiteral("القيمة بالعملة")},
        {"debit", QStringLiteral("مدين")},
        {"credit", QStringLiteral("دائن")},
        {"balance", QStringLiteral("الرصيد")},
        {"oldagentid", QStringLiteral("الجهة الاصلية")},
        {"compromise", QStringLiteral("ر. التسوية")},
        {"remarks", QStringLiteral("ملاحظات")},
        {"applyx", QStringLiteral("تسوية")},
        {"adj", QStringLiteral("مضبوط")},
        {"sn", QStringLiteral("ر.م")},
        {"routex", QStringLiteral("خط السير")},
    };
}

} // namespace

// Creates the controls, the layout, the menu and the handlers. Lists, decimals and dates are left
// to FormShow, so the boxes are not ready for a Show before the window has been shown.
TComp_RepPelmar::TComp_RepPelmar(QWidget* parent) : reportui::ReportWindow(parent)
{
    setObjectName(QStringLiteral("Comp_RepPelmar"));
    setWindowTitle(QStringLiteral("P - كشف حساب جهة"));
    resize(1150, 680);

    // The context is handed over as a function, so the boxes can ask for it when they need it.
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
    CB44 = boxes_.serviceTick;
    ComboBox2 = boxes_.service;
    ComboBox3 = boxes_.serviceCode;
    CheckBox1 = boxes_.airlineTick;
    Edit1 = boxes_.airline.number;
    E2 = boxes_.airline.name;
    CheckBox2 = boxes_.branchTick;
    CB66 = boxes_.branch;
    CB77 = boxes_.branchNumber;
    views_ = statements::makeViews(this, QStringLiteral("عرض التذاكر الغير مسواة"), QStringLiteral("عرض التذاكر المسواة"));
    RB2 = views_.all;
    RB1 = views_.unsettled;
    RB3 = views_.settled;
    CheckBox4 = tick(this, "CheckBox4", QStringLiteral("الجهة الاصلية"));
    Edit3 = statements::listBox(this, "Edit3");
    vui::allowDigitsOnly(Edit3);
    Edit2 = statements::listBox(this, "Edit2");
    Edit2->setMinimumWidth(180);
    // The original party's boxes stay closed until CheckBox4 is ticked; its handler below opens
    // them.
    for (QComboBox* b : {Edit3, Edit2})
        b->setEnabled(false);
    BitBtn5 = makeButton("BitBtn5", QStringLiteral("عرض"));
    BB1 = makeButton("BB1", QStringLiteral("تسوية"));
    BitBtn4 = makeButton("BitBtn4", QStringLiteral("بريد الكتروني"));
    BitBtn7 = makeButton("BitBtn7", QStringLiteral("طباعة"));
    BitBtn6 = makeButton("BitBtn6", QStringLiteral("Statement"));
    BitBtn2 = makeButton("BitBtn2", QStringLiteral("طباعة"));
    BitBtn3 = makeButton("BitBtn3", QStringLiteral("خروج"));
    // No statement is on screen yet. BitBtn5Click opens BitBtn7 and BitBtn2 for the local currency
    // and BitBtn6 for a foreign one.
    for (QPushButton* b : {BitBtn7, BitBtn6, BitBtn2})
        b->setEnabled(false);
    BitBtn2->hide();

    DBGrid1 = makeGrid("DBGrid1");
    // Several lines can be selected together, which the settlement and the new invoice take
    // through selectedLines.
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGrid1->horizontalHeader()->setCursor(Qt::PointingHandCursor);

    Label3 = new QLabel(QStringLiteral("مدين"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    L02 = statements::figureLabel(this, "L02", Qt::red);
    Label2 = new QLabel(QStringLiteral("دائن"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    L01 = statements::figureLabel(this, "L01", Qt::darkGreen);
    Label4 = new QLabel(QStringLiteral("الرصيد النهائي"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    L03 = statements::figureLabel(this, "L03", Qt::black);

    // ---- layout: the period, currency and customer; the filters; the views
    QHBoxLayout* row1 =
        statements::periodAndPartyRow(this, DTP1, DTP2, {CheckBox3, ComboBox1}, CB2, CB1, {BitBtn5, BB1, BitBtn3});
    auto* row2 = new QHBoxLayout;
    row2->addWidget(new QLabel(QStringLiteral("هاتف"), this));
    row2->addWidget(CB4);
    row2->addWidget(new QLabel(QStringLiteral("بريد الكتروني"), this));
    row2->addWidget(CB5);
    row2->addWidget(CB44);
    row2->addWidget(ComboBox2);
    row2->addWidget(CheckBox1);
    row2->addWidget(Edit1);
    row2->addWidget(E2);
    row2->addWidget(CheckBox2);
    row2->addWidget(CB66);
    row2->addStretch();
    auto* row3 = new QHBoxLayout;
    row3->addWidget(RB2);
    row3->addWidget(RB1);
    row3->addWidget(RB3);
    row3->addWidget(CheckBox4);
    row3->addWidget(Edit3);
    row3->addWidget(Edit2);
    row3->addStretch();
    for (QPushButton* b : {BitBtn7, BitBtn6, BitBtn4})
        row3->addWidget(b);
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
    // The three pairs fill columns 0 to 2; column 3 is empty and takes the spare width, which
    // keeps the figures together.
    figures->setColumnStretch(int(pairs.size()), 1);
    column()->addLayout(figures);

    // ---- the grid
    DBGrid1->gridModel()->setColumns(statements::statementColumns(lineColumns(false), &statement_, &rows_, &places_));
    DBGrid1->gridModel()->rowKind = [this](int r) { return statements::lineKind(statement_, rows_[r], QStringLiteral("flg")); };
    // The window starts in the layout of the local currency, matching the columns set above;
    // showLines decides again at each Show.
    for (int c : {6, 7, 8})
        DBGrid1->setColumnHidden(c, true);

    // ---- the pop-up menu
    const vui::CloseMenu close = vui::addCloseMenu(this);
    PopupMenu1 = close.menu;
    N10 = close.item;
    N10->setObjectName(QStringLiteral("N10"));
    auto item = [this](const char* name, const QString& caption, const QKeySequence& keys,
                       void (TComp_RepPelmar::*handler)()) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        if (!keys.isEmpty()) {
            // The short cut works whether or not the item shows.
            a->setShortcut(keys);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a);
        }
        // Inserted before N10, so the items stand in the order of the calls below and the close
        // item stays last.
        PopupMenu1->insertAction(N10, a);
        vui::connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return a;
    };
    N18 = item("N18", QStringLiteral("الغاء سجل"), {}, &TComp_RepPelmar::N18Click);
    N21 = item("N21", QStringLiteral("تحميعي"), {}, &TComp_RepPelmar::printByRegistration);
    N13 = item("N13", QStringLiteral("انشاء فاتورة"), {}, &TComp_RepPelmar::N13Click);
    N14 = item("N14", QStringLiteral("عرض التسوية"), {}, &TComp_RepPelmar::N14Click);
    N3 = item("N3", QStringLiteral("ضبط الكل"), QKeySequence(Qt::Key_F12), &TComp_RepPelmar::N3Click);
    qf1 = item("qf1", QStringLiteral("ضبط"), QKeySequence(Qt::Key_F10), &TComp_RepPelmar::qf1Click);
    qf1->setVisible(false);
    N4 = item("N4", QStringLiteral("الى الاكسل"), QKeySequence(Qt::CTRL | Qt::Key_F12), &TComp_RepPelmar::exportSheet);
    N6 = item("N6", QStringLiteral("بحث عن جهة"), QKeySequence(Qt::CTRL | Qt::Key_F3), &TComp_RepPelmar::N6Click);
    SavetoPDF1 = item("SavetoPDF1", QStringLiteral("Print"), {}, &TComp_RepPelmar::printArabic);
    N8 = item("N8", QStringLiteral("الغـــاء تسوية"), {}, &TComp_RepPelmar::N8Click);
    // The code All is turned into an empty status, which statusFilter takes as no filter. The
    // items come back in the order given here, and the indexes 0 to 3 below depend on it.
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
    vui::connect(BitBtn3, &QPushButton::clicked, this, [this] { Close(); });
    vui::connect(BitBtn4, &QPushButton::clicked, this, [this] { mailReminder(); });
    vui::connect(BitBtn7, &QPushButton::clicked, this, [this] { printReport(); });
    vui::connect(BitBtn6, &QPushButton::clicked, this, [this] { printEnglish(); });
    vui::connect(BitBtn2, &QPushButton::clicked, this, [this] { printArabic(); });
    vui::connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(); });
    vui::connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
                 [this](int c) { DBGrid1TitleClick(c); });
    // The English statement belongs to a foreign currency, so taking the currency tick away closes
    // its button. Ticking again does not open it; the next Show does, if its currency is foreign.
    vui::connect(CheckBox3, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            BitBtn6->setEnabled(false);
    });
    vui::onExit(ComboBox1, [this] { ComboBox1Exit(); });
    // Leaving the number box chooses that party in sources_, which ties number and name to one
    // entry; an empty box changes nothing.
    vui::onExit(Edit3, [this] {
        if (!Edit3->currentText().trimmed().isEmpty())
            sources_.selectBy(&PartyEntry::number, Edit3->currentText());
    });
    vui::onExit(Edit2, [this] {
        const QString name = Edit2->currentText().trimmed();
        // An empty name passes without a message, and a name that is on the list is chosen. Other
        // texts fall through to the error below.
        if (name.isEmpty() || Edit2->findText(name, Qt::MatchExactly) >= 0) {
            if (!name.isEmpty())
                sources_.selectBy(&PartyEntry::name, name);
            return;
        }
        vui::messageDlg(QStringLiteral("لا توجد جهة بهذا الاسم"), vui::MsgType::Error, vui::mbOK);
        // An index of -1 chooses no entry, so an unknown name does not leave the party chosen
        // before it.
        sources_.select(-1);
    });
    vui::connect(CheckBox4, &QCheckBox::toggled, this, [this](bool on) {
        for (QComboBox* b : {Edit3, Edit2}) {
            b->setEnabled(on);
            // Unticking empties both boxes, so a party typed earlier does not come back when the
            // tick is set again. The text is cleared besides the index, because an editable box
            // can hold a text that is not one of its items.
            if (!on) {
                b->setCurrentIndex(-1);
                b->setEditText(QString());
            }
        }
        if (on)
            Edit3->setFocus();
    });
    // Choosing a view shows or hides the rate and shows zero until the
    // next Show.
    for (QRadioButton* rb : {RB1, RB2, RB3})
        vui::connect(rb, &QRadioButton::toggled, this, [this, rb](bool on) {
            // A change of view fires toggled twice, for the button going off and for the one going
            // on; the first is passed over.
            if (!on)
                return;
            DBGrid1->setColumnHidden(7, rb != RB2);
            if (rb != RB2)
                for (QLabel* l : {L01, L02, L03})
                    l->setText(CasaDecimalFormat);
        });
    for (QWidget* box : std::initializer_list<QWidget*>{CB1, CB4, CB5, Edit1, Edit3, Edit2})
        vui::onEnter(box, [this] { BitBtn5->setFocus(); });

    // Both boxes are views of one party list, by number and by name. FormShow fills it, and until
    // then there is nothing to choose.
    sources_.add(Edit3, &PartyEntry::number);
    sources_.add(Edit2, &PartyEntry::name);
    makeOutputs();
}

TComp_RepPelmar::~TComp_RepPelmar() = default;

// Prepares the window at its showing: the settlement scratch, the right to delete lines, the
// lists, the decimals and a period of today alone. No lines are read until Show is pressed.
void TComp_RepPelmar::FormShow()
{
    const core::Context& ctx = context();
    SVS = ledger::settlementScratch(ctx, ledger::SettlementBook::Customer);
    vui::enableByRight(N18, ctx.rights.GenDeleteRecord, RightCaption(FormRight::GenDeleteRecord));
    // The list that fills the customer boxes also fills the original party's boxes, so both offer
    // the same parties.
    sources_.fill(boxes_.fill(ctx));
    // Read after the boxes were filled, since the places come from the currency boxes. The format
    // made from them doubles as the zero text of the figures.
    CasaDecimalp = places_ = statements::decimalsOf(ComboBox1, cbbXE73, ctx.places);
    CasaDecimalFormat = money::formatOf(CasaDecimalp);
    for (QLabel* l : {L01, L02, L03})
        l->setText(CasaDecimalFormat);
    const QDate today = reportui::today();
    DTP1->setDate(today);
    DTP2->setDate(today);
    DTP1->setFocus();
}

QString TComp_RepPelmar::shown(const money::Amount& a) const { return statements::shownAmount(a, places_); }

// Takes the places of the currency just left in the box. places_ is not touched, so the lines
// still on screen keep the places of their own Show. The two statement buttons close until the
// next Show, because those lines may be in another currency.
void TComp_RepPelmar::ComboBox1Exit()
{
    statements::leaveCurrency(ComboBox1, cbbXE73, CasaDecimalp);
    CasaDecimalFormat = money::formatOf(CasaDecimalp);
    BitBtn6->setEnabled(false);
    BitBtn2->setEnabled(false);
}

bool TComp_RepPelmar::customerChosen()
{
    // A typed number, or a pick of the customer search (number and name as
    // texts), is put on the operator's list before anything is read; a
    // number that is not on it shows nobody's lines.
    const QString number = CB2->currentText().trimmed();
    // An empty number is refused silently; an unknown one gets a message.
    if (number.isEmpty())
        return false;
    if (boxes_.parties.selectBy(&PartyEntry::number, number) < 0) {
        vui::messageDlg(QStringLiteral("لا توجد جهة بهذا الرقم"), vui::MsgType::Error, vui::mbOK);
        return false;
    }
    // After true, chosen() has an entry, and BitBtn5Click, N3Click and qf1Click use it without
    // testing the pointer. A new caller must keep the same order.
    return true;
}

statements::Request TComp_RepPelmar::request() const { return boxes_.request(views_.view()); }

// Empties the lines and sets the figures to zero at the current places. showStatusRows runs after
// the statement is replaced, so that rows_ keeps no index into the old lines.
void TComp_RepPelmar::clearShown()
{
    statement_ = statements::Statement();
    statements::showStatusRows(DBGrid1, statement_, status_, rows_);
    for (QLabel* l : {L01, L02, L03})
        l->setText(CasaDecimalFormat);
    Before = CasaDecimalFormat;
}

// Reads the statement and brings the window in line with it. The members are set before the grid
// and figures are drawn, because showLines and showFigures choose their layout by localShown_ and
// format by places_.
void TComp_RepPelmar::BitBtn5Click()
{
    if (!customerChosen()) {
        clearShown();
        return;
    }
    const core::Context& ctx = context();
    const statements::Request r = request();
    // The original party counts only with the tick set and a name in Edit2, though it is the
    // number from Edit3 that is passed. Tick set, Edit3 at 120 and Edit2 empty therefore gives an
    // empty source.
    const QString source =
        CheckBox4->isChecked() && !Edit2->currentText().trimmed().isEmpty() ? Edit3->currentText().trimmed() : QString();
    auto o = statements::installationStatement(ctx, r, source);
    // A failed read returns before a member has changed, so the statement of the last Show stays
    // on screen with its own request.
    if (!vui::showOutcome(this, o))
        return;
    statement_ = std::move(o.numbers);
    // Kept for refreshLines, which must read the same statement again even when the clerk has
    // changed the boxes since.
    shownRequest_ = r;
    shownSource_ = source;
    localShown_ = r.currency == ctx.localCurrency;
    places_ = CasaDecimalp = statements::decimalsOf(ComboBox1, cbbXE73, CasaDecimalp);
    CasaDecimalFormat = money::formatOf(places_);
    // Not null here, because customerChosen returned true above.
    const PartyEntry* p = boxes_.parties.chosen();
    zagencyid = p->number;
    zagencyname = p->name;
    zagencyphone = p->phone;
    zagencyemail = p->email;
    zagencygl = p->account;

    // The columns depend on the currency, since column 2 changes between TR and registration
    // number. They are set before showLines, which hides columns by position.
    DBGrid1->gridModel()->setColumns(
        statements::statementColumns(lineColumns(!localShown_), &statement_, &rows_, &places_));
    // The lines come fresh from the read, so the mark of an earlier title click no longer
    // describes their order.
    DBGrid1->gridModel()->setHighlightedColumn(-1);
    showLines();
    showFigures(r.view);
    // A foreign statement can be printed in English; a local one opens the report and the Arabic
    // printout.
    BitBtn6->setEnabled(!localShown_);
    BitBtn2->setEnabled(localShown_);
    BitBtn7->setEnabled(localShown_);
    statements::traceStatement(ctx, p->name, p->number, r.currency);
}

void TComp_RepPelmar::showLines()
{
    // One group replaces the other: a local statement hides 6 to 8 and shows 9 to 11, a foreign
    // one the reverse.
    for (int c : {6, 7, 8})
        DBGrid1->setColumnHidden(c, localShown_);
    DBGrid1->setColumnHidden(5, false);
    for (int c : {9, 10, 11})
        DBGrid1->setColumnHidden(c, !localShown_);
    // Must follow the loops, the first of which shows column 7 again for a foreign statement.
    // Under the settled and unsettled views the rate is hidden in either currency.
    if (!RB2->isChecked())
        DBGrid1->setColumnHidden(7, true);
    statements::showStatusRows(DBGrid1, statement_, status_, rows_);
}

// Fills three figures whose meaning changes with the currency. In the local one L02 is the debit
// and L01 the credit; in a foreign one they are the opening and the movement of the period. The
// captions are therefore set together with the amounts.
void TComp_RepPelmar::showFigures(View view)
{
    const statements::Statement& s = statement_;
    if (localShown_) {
        Before = shown(s.opening);
        Label3->setText(QStringLiteral("مدين"));
        Label2->setText(QStringLiteral("دائن"));
        Label4->setText(QStringLiteral("الرصيد النهائي"));
        // The view decides the last figure of a local statement: the stored balance for the full
        // view, the movement for the unsettled lines, zero for the settled ones. The view comes
        // from the request, not from the buttons.
        switch (view) {
        case View::All:
            L01->setText(shown(s.credit));
            L02->setText(shown(s.debit));
            L03->setText(shown(s.lastStored));
            break;
        case View::Unsettled:
            L01->setText(shown(s.credit));
            L02->setText(shown(s.debit));
            L03->setText(shown(s.movement()));
            break;
        case View::Settled:
            // The settled lines balance one another: nothing is open.
            for (QLabel* l : {L01, L02, L03})
                l->setText(CasaDecimalFormat);
            break;
        }
    } else {
        Label3->setText(QStringLiteral("الرصيد السابق"));
        Label2->setText(QStringLiteral("حركة الفترة"));
        Label4->setText(QStringLiteral("الرصيد النهائي"));
        // The foreign figures do not depend on the view; they run from the opening over the
        // movement to the closing.
        L02->setText(shown(s.opening));
        L01->setText(shown(s.movement()));
        L03->setText(shown(s.closing()));
    }
    for (QWidget* w : std::initializer_list<QWidget*>{Label2, Label3, Label4, L01, L02, L03})
        w->setVisible(true);
}

void TComp_RepPelmar::DBGrid1TitleClick(int column)
{
    const QList<vui::RowGridModel::Column>& columns = DBGrid1->gridModel()->columns();
    // The index is tested before it is used on the columns, and without a customer's name and a
    // chosen entry there is nothing to sort.
    if (column < 0 || column >= columns.size() || CB1->currentText().trimmed().isEmpty() || !boxes_.parties.chosen())
        return;
    // The lines and figures of the last Show, in the column's order: a sort
    // never changes which lines are shown.
    statements::sortLines(statement_, columns[column].name);
    // Sorting moves the lines inside statement_, so the old indexes are void. A line that goes
    // from 5 to 0 needs 0 in rows_, which is rebuilt here under the same status.
    statements::showStatusRows(DBGrid1, statement_, status_, rows_);
    PrevCoIndex = column;
    DBGrid1->gridModel()->setHighlightedColumn(column);
    // A sort writes an audit row too, with the text 0 where a Show passes the currency.
    statements::traceStatement(context(), CB1->currentText(), CB2->currentText(), QStringLiteral("0"));
}

// The status stays in force for later shows, sorts and re-reads, since they pass status_ along.
// The figures are left alone: they stay those of the whole statement, not of the filtered lines.
void TComp_RepPelmar::statusFilter(const QString& status)
{
    status_ = status;
    statements::showStatusRows(DBGrid1, statement_, status_, rows_);
}

// ---------------------------------------------------------------- stored balances

void TComp_RepPelmar::Correct_CA_Balance(const QString& AgencyID)
{
    // The full run of the repair, for the currency and the view set in the window; N3Click starts
    // it.
    statements::repairInstallationBalances(context(), AgencyID, ComboBox1->currentText(), views_.view(),
                                           ledger::RepairRun::Full);
}

void TComp_RepPelmar::Correct_CA_Balance_Adj(const QString& AgencyID)
{
    // The incremental run with the same customer, currency and view; qf1Click starts it.
    statements::repairInstallationBalances(context(), AgencyID, ComboBox1->currentText(), views_.view(),
                                           ledger::RepairRun::Incremental);
}

// Repairs first and shows afterwards, so that the grid reads the balances the repair has left. The
// customer is settled beforehand, because the repair takes the number of the chosen entry.
void TComp_RepPelmar::N3Click()
{
    if (!customerChosen())
        return;
    Correct_CA_Balance(boxes_.parties.chosen()->number);
    BitBtn5Click();
}

void TComp_RepPelmar::qf1Click()
{
    if (!customerChosen())
        return;
    Correct_CA_Balance_Adj(boxes_.parties.chosen()->number);
    BitBtn5Click();
}

// ---------------------------------------------------------------- actions on lines

int TComp_RepPelmar::currentLine() const { return statements::currentLine(DBGrid1, rows_); }

// Gives indexes into statement_, not grid rows, so the result can go straight to the line actions
// under a filter or a sort.
QList<int> TComp_RepPelmar::selectedLines() const { return statements::selectedLines(DBGrid1, rows_); }

// Needs a current line and a chosen customer. The settlement is told 1 for a local statement and 2
// for a foreign one, as the last Show found it.
void TComp_RepPelmar::BB1Click()
{
    if (currentLine() < 0 || !boxes_.parties.chosen())
        return;
    // The settlement shows the figures at the statement's own places.
    statements::settleLines(context(), statement_, selectedLines(), request().currency, *boxes_.parties.chosen(),
                            localShown_ ? 1 : 2, places_);
}

void TComp_RepPelmar::refreshLines()
{
    // The lines of the last Show read again as they now stand; the figures
    // wait for the next Show, which alone writes its audit row.
    if (!shownRequest_)
        return;
    auto o = statements::installationStatement(context(), *shownRequest_, shownSource_);
    // When the read fails, the old lines stay in the grid together with their rows_.
    if (!vui::showOutcome(this, o))
        return;
    statement_ = std::move(o.numbers);
    statements::showStatusRows(DBGrid1, statement_, status_, rows_);
}

// The lines are read again only when the settlement was really undone; a refusal leaves the grid
// as it is.
void TComp_RepPelmar::N8Click()
{
    if (statements::undoSettlementOf(this, context(), statement_, currentLine(), CB1->currentText(), places_))
        refreshLines();
}

// The message comes after the list has been read again, so the clerk sees it over the new lines.
// If nothing was deleted, neither happens.
void TComp_RepPelmar::N18Click()
{
    if (!statements::deleteLine(this, context(), statement_, currentLine(), CB1->currentText()))
        return;
    refreshLines();
    vui::messageDlg(QStringLiteral("Ok"), vui::MsgType::Information, vui::mbOK);
}

void TComp_RepPelmar::N14Click() { statements::showSettlementOf(statement_, currentLine()); }

void TComp_RepPelmar::N13Click()
{
    // The test is on the whole statement, while the lines handed over below are the selected ones.
    if (statement_.lines.isEmpty() || !boxes_.parties.chosen())
        return;
    // The installation's invoice takes each line's debit and its route; a
    // foreign list's lines their registration numbers.
    statements::invoiceLines(context(), statement_, selectedLines(), boxes_.parties.chosen()->number.toLongLong(),
                             boxes_.parties.chosen()->name, request().currency,
                             statements::InvoiceHandOver{QStringLiteral("routex"), true, QStringLiteral("refno")});
}

// Opens the document behind the current line by its service. A sold service goes to the ticket
// form; otherwise 4 is a receipt, 5 a payment and 15 a debit note. Sold services and receipts ask
// for menu rights first, and without them nothing opens and no message is shown.
void TComp_RepPelmar::DBGrid1DblClick()
{
    const int i = currentLine();
    // MF must exist before allowed is called, which asks it for the menu items without a test of
    // its own.
    if (i < 0 || !MF)
        return;
    const core::Context& ctx = context();
    const statements::Line& l = statement_.lines[i];
    // True when every named item is enabled: with V7 enabled and N29 not, the answer is false.
    auto allowed = [](std::initializer_list<const char*> items) {
        for (const char* item : items)
            if (!MF->menuItemEnabled(QLatin1String(item)))
                return false;
        return true;
    };
    const QString docnox = statement_.text(i, QStringLiteral("docnox"));
    const QString currency = statement_.text(i, QStringLiteral("xcurr"));
    // Asked before the switch, and this branch returns, so a sold service does not reach the
    // voucher cases whatever its number.
    if (statements::isSoldService(ctx, l.service)) {
        if (!allowed({"V7", "N29"}))
            return;
        auto* f = new TModifyUnitedform;
        ModifyUnitedform = f;
        // The document number, the status and the ticks are in place before the form is shown and
        // its BB1Click runs; keep that order when adding a field.
        f->Edit8->setText(docnox);
        f->GenStatusin1 = l.status;
        for (QCheckBox* c : {f->CheckBox1, f->CHB2})
            c->setChecked(true);
        f->showEmbedded();
        f->GenFlag = 1;
        f->BB1Click();
        return;
    }
    // Splits the document text into box and number, which together with branch and currency
    // identify a receipt or a payment. The debit note takes the whole text instead.
    const statements::VoucherDoc doc = statements::voucherDoc(docnox);
    const int branch = statement_.text(i, QStringLiteral("genofficeid")).toInt();
    switch (l.service) {
    case 4:
        if (allowed({"V3", "AA6"}))
            openReceipt({branch, currency, doc.box, doc.number});
        break;
    case 5:
        // Payments and debit notes open from this statement without a
        // right of their own.
        openPayment({branch, currency, doc.box, doc.number});
        break;
    case 15:
        statements::openDebitNote(docnox, currency, places_);
        break;
    // Lines of other services do nothing on a double click.
    default: break;
    }
}

void TComp_RepPelmar::N6Click()
{
    Search_Agency = new TSearch_Agency;
    // The search form stays open by itself and the pick comes later, when this window may be gone;
    // the guarded pointer is then null and the pick is dropped.
    QPointer<TComp_RepPelmar> self(this);
    Search_Agency->onPick = [self](const QString& number, const QString& name, const QString&) {
        if (!self)
            return;
        // The texts go in first and the entry is chosen from the list after them. A number that is
        // not on the list leaves the texts standing, and customerChosen reports it at the next
        // Show.
        self->CB2->setEditText(number);
        self->CB1->setEditText(name);
        self->boxes_.parties.selectBy(&PartyEntry::number, number);
    };
    Search_Agency->showEmbedded();
}
