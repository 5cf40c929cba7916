/*
 * Shows one customer's invoice ledger lines on screen, on paper and in a workbook, through one
 * form class whose kind_ turns it into three windows. A show first fixes the customer, reads into
 * statement_ or details_, fills the grid and the figures, then writes an audit trace. The grid,
 * the print and the workbook reach a statement line through rows_, which holds indexes into
 * statement_.lines, so each new read has to be followed by showLines. Settling, undoing and
 * deleting work on the lines as last read, and the undo and the delete then read the same view
 * again. The customer list is filled in FormShow, before a choice can be made.
 */
#include "statements/InvComp_Rep.h"

#include "invoicing/InvoicePreview.h"
#include "invoicing/core/InvoiceChange.h"
#include "ledger/core/Settlements.h"
#include "platform/report/ListReport.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/ShowOutcome.h"
#include "refdata/core/Lookups.h"
#include "refdata/Search_Agency.h"
#include "shell/FormTable.h"
#include "shell/MF.h"
#include "statements/StatementFormParts.h"
#include "statements/core/StatementLists.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMetaObject>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

vui::FormRef<TInvComp_Rep> InvComp_Rep;
vui::FormRef<TInvComp_Rep88> InvComp_Rep88;
vui::FormRef<TInvComp_Rep2> InvComp_Rep2;

using money::Amount;
using statements::PartyEntry;
using statements::View;

namespace {

// Used only for the sums under a print of unsettled lines; the other printed amounts are formatted
// by shownAmount with the window's own places_.
const QString kMask = QStringLiteral("###,###,##0.000");

QLabel* figure(QWidget* form, const char* name, const QColor& colour)
{
    return statements::figureLabel(form, name, colour);
}

const QList<statements::ColumnSpec>& lineColumns()
{
    // Each entry pairs a field key with its heading. Some of the keys (docno, description,
    // compromise) are also the names the code below passes to Statement::text, so the two have to
    // stay in step.
    static const QList<statements::ColumnSpec> columns{
        {"xdate", QStringLiteral("التاريخ")},
        {"docno", QStringLiteral("ر. المستند")},
        {"description", QStringLiteral("البيـــــــــــــــــان")},
        {"debit", QStringLiteral("مدين")},
        {"credit", QStringLiteral("دائن")},
        {"balance", QStringLiteral("الرصيد")},
        {"compromise", QStringLiteral("ر. التسوية")},
        {"applyx", QStringLiteral("تسوية")},
        {"status", QStringLiteral("الحالة")},
        {"sn", QStringLiteral("ر.م")},
    };
    return columns;
}

} // namespace

TInvComp_Rep::TInvComp_Rep(QWidget* parent) : TInvComp_Rep(Kind::Statement, parent) {}

// Builds the widgets once for the three kinds; the derived constructors only rename, hide or fill
// what is theirs afterwards. kind_ is set in the initializer list because the choice of grid
// columns further down already depends on it.
TInvComp_Rep::TInvComp_Rep(Kind kind, QWidget* parent) : reportui::ReportWindow(parent), kind_(kind)
{
    setObjectName(QStringLiteral("InvComp_Rep"));
    setWindowTitle(QStringLiteral("كشف حساب جهة بالفواتير"));
    resize(1100, 650);

    DTP1 = makeDateBox("DTP1");
    DTP2 = makeDateBox("DTP2");
    CB2 = statements::listBox(this, "CB2");
    // The number is later converted with toLongLong, which gives 0 for text that is not a number,
    // hence digits only.
    vui::allowDigitsOnly(CB2);
    CB1 = statements::listBox(this, "CB1");
    CB1->setMinimumWidth(240);
    CB3 = statements::listBox(this, "CB3", false);
    // Never shown: it is registered with parties_ like the two visible boxes, so that the account
    // follows the customer chosen in them.
    CB3->hide();
    cbbXE7 = statements::listBox(this, "cbbXE7", false);
    // Both radio buttons have the form as parent, and Qt makes such siblings exclusive, so testing
    // RB1 alone tells the two views apart. No handler is connected to them: switching reads
    // nothing until the next show.
    RB1 = new QRadioButton(QStringLiteral("عرض الفواتير الغير مسواة"), this);
    RB1->setObjectName(QStringLiteral("RB1"));
    RB1->setChecked(true);
    RB2 = new QRadioButton(QStringLiteral("عرض الكل"), this);
    RB2->setObjectName(QStringLiteral("RB2"));
    BitBtn5 = makeButton("BitBtn5", QStringLiteral("عرض"));
    BB1 = makeButton("BB1", QStringLiteral("تسوية"));
    BitBtn2 = makeButton("BitBtn2", QStringLiteral("طباعة"));
    BitBtn3 = makeButton("BitBtn3", QStringLiteral("خروج"));
    DBGrid2 = makeGrid("DBGrid2");
    // Several lines can be marked together, which BB1Click needs to settle them in one go.
    DBGrid2->setSelectionMode(QAbstractItemView::ExtendedSelection);
    L01 = figure(this, "L01", Qt::darkGreen);
    L02 = figure(this, "L02", Qt::red);
    L03 = figure(this, "L03", Qt::black);

    currencyLabel = new QLabel(QStringLiteral("العملة"), this);
    QHBoxLayout* row1 = statements::periodAndPartyRow(this, DTP1, DTP2, {}, CB2, CB1, {currencyLabel, cbbXE7});
    auto* row2 = new QHBoxLayout;
    row2->addWidget(RB1);
    row2->addWidget(RB2);
    row2->addStretch();
    for (QPushButton* b : {BitBtn5, BB1, BitBtn2, BitBtn3})
        row2->addWidget(b);
    column()->addLayout(row1);
    column()->addLayout(row2);
    addBody(DBGrid2);
    auto* figures = new QGridLayout;
    const QList<std::pair<QString, QLabel*>> totals{
        {QStringLiteral("دائـن"), L01}, {QStringLiteral("مديـن"), L02}, {QStringLiteral("الرصيد النهائي"), L03}};
    for (int i = 0; i < totals.size(); ++i) {
        figures->addWidget(new QLabel(totals[i].first, this), 0, i);
        figures->addWidget(totals[i].second, 1, i);
    }
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addLayout(figures);
    column()->addLayout(bottom);

    if (kind_ == Kind::Detailed) {
        // Makes a column reader out of a pointer to a text field. The reader looks into details_
        // each time the grid asks for a cell, so details_ has to be replaced before the row count
        // is changed, as showDetails does.
        auto text = [this](QString statements::InvoiceDetailLine::*m) {
            return [this, m](int r) { return details_.lines[r].*m; };
        };
        DBGrid2->gridModel()->setColumns({
            {QStringLiteral("invno"), QStringLiteral("رقم الفاتورة"), text(&statements::InvoiceDetailLine::invno)},
            {QStringLiteral("xdate"), QStringLiteral("التاريخ"),
             [this](int r) { return vui::formatDate(details_.lines[r].xdate); }},
            {QStringLiteral("docno"), QStringLiteral("رقم المستند"), text(&statements::InvoiceDetailLine::docno)},
            {QStringLiteral("custname"), QStringLiteral("الجهة"), text(&statements::InvoiceDetailLine::custname)},
            {QStringLiteral("amount"), QStringLiteral("القيمة"),
             [this](int r) { return shown(details_.lines[r].amount); }, true},
            {QStringLiteral("paxname"), QStringLiteral("اسم المسافر"), text(&statements::InvoiceDetailLine::paxname)},
            {QStringLiteral("description"), QStringLiteral("البيان"),
             text(&statements::InvoiceDetailLine::description)},
        });
    } else {
        // The columns get the addresses of the members, not their contents. A later read therefore
        // has to assign into statement_ and rows_ in place, and the columns need not be set again.
        DBGrid2->gridModel()->setColumns(statements::statementColumns(lineColumns(), &statement_, &rows_, &places_));
        DBGrid2->gridModel()->rowKind = [this](int r) { return statements::lineKind(statement_, rows_[r], QString()); };
    }

    // ---- the pop-up menu
    const vui::CloseMenu close = vui::addCloseMenu(this);
    PopupMenu1 = close.menu;
    // Adds one entry above the closing one, which thus stays last. An entry with a key is also
    // added to the form itself, because a shortcut limited to a widget and its children works only
    // for a widget that owns the action.
    auto item = [this, close](const char* name, const QString& caption, const QKeySequence& key = {}) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a);
        }
        PopupMenu1->insertAction(close.item, a);
        return a;
    };
    N1 = item("N1", QStringLiteral("الغاء سجل"));
    Excel1 = item("Excel1", QStringLiteral("Excel"));
    auto* sides = new QMenu(QStringLiteral("عرض الجانب "), this);
    // N3 is the action that stands for the whole submenu, so hiding N3 takes N4 and N5 out of
    // reach with it.
    N3 = PopupMenu1->insertMenu(close.item, sides);
    N3->setObjectName(QStringLiteral("N3"));
    N4 = sides->addAction(QStringLiteral("عرض الجانب المدين"));
    N4->setObjectName(QStringLiteral("N4"));
    N5 = sides->addAction(QStringLiteral("عرض الجانب الدائن"));
    N5->setObjectName(QStringLiteral("N5"));
    N6 = item("N6", QStringLiteral("ضبط"), QKeySequence(Qt::Key_F10));
    N7 = item("N7", QStringLiteral("بحث عن جهة"), QKeySequence(Qt::CTRL | Qt::Key_F3));
    N8 = item("N8", QStringLiteral("الغاء تسويــة"));

    vui::connect(N1, &QAction::triggered, this, [this] { N1Click(); });
    vui::connect(Excel1, &QAction::triggered, this, [this] { Excel1Click(); });
    vui::connect(N4, &QAction::triggered, this, [this] { sideClick(true); });
    vui::connect(N5, &QAction::triggered, this, [this] { sideClick(false); });
    vui::connect(N6, &QAction::triggered, this, [this] { N6Click(); });
    vui::connect(N7, &QAction::triggered, this, [this] { N7Click(); });
    vui::connect(N8, &QAction::triggered, this, [this] { N8Click(); });
    vui::connect(BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(); });
    vui::connect(BB1, &QPushButton::clicked, this, [this] { BB1Click(); });
    vui::connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    vui::connect(BitBtn3, &QPushButton::clicked, this, [this] { Close(); });
    vui::connect(DBGrid2, &QAbstractItemView::doubleClicked, this, [this] { DBGrid2DblClick(); });

    // Leaving the number box picks the matching customer in all the registered boxes. A blank
    // number leaves the present choice alone; customerChosen is what refuses it.
    vui::onExit(CB2, [this] {
        if (!CB2->currentText().trimmed().isEmpty())
            parties_.selectBy(&PartyEntry::number, CB2->currentText());
    });
    vui::onExit(CB1, [this] { CB1Exit(); });
    vui::onEnter(DTP1, [this] { DTP2->setFocus(); });
    vui::onEnter(DTP2, [this] { CB2->setFocus(); });
    vui::onEnter(CB2, [this] { CB1->setFocus(); });
    vui::onEnter(CB1, [this] { BitBtn5->setFocus(); });

    parties_.add(CB2, &PartyEntry::number);
    parties_.add(CB1, &PartyEntry::name);
    parties_.add(CB3, &PartyEntry::account);
}

// Puts the window in its starting state: customers reread, today as both ends of the period, and
// the decimals taken from the context. places_ has to be set before the labels are formatted with
// it.
void TInvComp_Rep::FormShow()
{
    const core::Context& ctx = context();
    SVS = ledger::settlementScratch(ctx, ledger::SettlementBook::Invoice);
    parties_.fill(statements::customers(ctx));
    // Only the plain statement loads the company's currencies and starts on the first one. The
    // one-currency window keeps the fixed list from its constructor, and the detailed one leaves
    // its hidden box empty.
    if (kind_ == Kind::Statement) {
        cbbXE7->clear();
        cbbXE7->addItems(lookups::currencyCodes(ctx.company()));
        cbbXE7->setCurrentIndex(cbbXE7->count() > 0 ? 0 : -1);
    }
    places_ = ctx.places;
    for (QLabel* l : {L01, L02, L03})
        l->setText(money::formatOf(places_));
    const QDate today = reportui::today();
    DTP1->setDate(today);
    DTP2->setDate(today);
    DTP1->setFocus();
}

QString TInvComp_Rep::shown(const Amount& a) const { return statements::shownAmount(a, places_); }

// Checks a typed name when the box is left. A blank name changes nothing and a known one selects
// its customer. An unknown one is reported, and the choice and the number are both cleared, so
// that the next show stops in customerChosen instead of using the previous customer.
void TInvComp_Rep::CB1Exit()
{
    const QString name = CB1->currentText().trimmed();
    if (name.isEmpty())
        return;
    if (CB1->findText(name, Qt::MatchExactly) >= 0) {
        parties_.selectBy(&PartyEntry::name, name);
        return;
    }
    vui::messageDlg(QStringLiteral("لا توجد جهة بهذا الاسم"), vui::MsgType::Error, vui::mbOK);
    parties_.select(-1);
    CB2->setEditText(QString());
}

// The gate before a read or a repair: false when the number is blank or matches no customer. It
// selects again from the number box rather than relying on the exit handler, since a shortcut such
// as F10 can fire while the typed number still has the focus. The number decides here, not the
// name.
bool TInvComp_Rep::customerChosen()
{
    if (CB2->currentText().trimmed().isEmpty())
        return false;
    parties_.selectBy(&PartyEntry::number, CB2->currentText());
    return parties_.chosen() != nullptr;
}

// Gathers the choices as they stand on the form at the moment of the call. The currency is
// normalised, so " usd" becomes "USD"; the party is empty when no customer is chosen, which is why
// the reads call customerChosen first.
statements::Request TInvComp_Rep::request() const
{
    statements::Request r;
    r.party = parties_.chosen() ? parties_.chosen()->number : QString();
    r.currency = cbbXE7->currentText().trimmed().toUpper();
    r.from = DTP1->date();
    r.to = DTP2->date();
    r.view = RB1->isChecked() ? View::Unsettled : View::All;
    return r;
}

// Rebuilds rows_ from statement_ and shows those rows. Until it has run after a read, rows_ still
// holds indexes into the previous lines.
void TInvComp_Rep::showLines() { statements::showStatusRows(DBGrid2, statement_, QString(), rows_); }

void TInvComp_Rep::BitBtn5Click()
{
    if (kind_ == Kind::Detailed)
        showDetails();
    else
        showStatement();
}

// The full statement. A refused read returns before anything is changed, so the grid, the figures
// and shown_ go on describing the earlier view together.
void TInvComp_Rep::showStatement()
{
    if (!customerChosen())
        return;
    const core::Context& ctx = context();
    if (!readLines(Shown::Statement))
        return;
    shown_ = Shown::Statement;
    showLines();
    // Only the one-currency window prints an opening; for the plain statement Before is emptied,
    // so that an opening left by a side view does not reach the print.
    Before = kind_ == Kind::InCurrency ? shown(statement_.opening) : QString();
    L01->setText(shown(statement_.credit));
    L02->setText(shown(statement_.debit));
    L03->setText(shown(statement_.lastStored));
    statements::traceStatement(ctx, CB1->currentText(), CB2->currentText(), QStringLiteral("0"));
}

void TInvComp_Rep::showDetails()
{
    if (!customerChosen())
        return;
    const core::Context& ctx = context();
    // The new lines go in before showRows announces their count, because the column readers index
    // details_.lines directly.
    details_ = statements::invoiceDetails(ctx, CB2->currentText().trimmed().toLongLong(), DTP1->date(), DTP2->date());
    // The total is the account's balance before; the final figure is left
    // as it stood.
    Before = shown(details_.total);
    reportui::showRows(DBGrid2, details_.lines.size());
    L01->setText(QString());
    L02->setText(QString());
    statements::traceStatement(ctx, CB1->currentText(), CB2->currentText(), QStringLiteral("0"));
}

// Shows the debit or the credit lines alone. One side has no running balance of its own, so the
// opening and the final figure are both set to zero while the sums come from the lines read.
void TInvComp_Rep::showSide(bool debitSide)
{
    if (!customerChosen())
        return;
    const core::Context& ctx = context();
    if (!readLines(debitSide ? Shown::DebitSide : Shown::CreditSide))
        return;
    Before = shown(Amount());
    shown_ = debitSide ? Shown::DebitSide : Shown::CreditSide;
    showLines();
    L01->setText(shown(statement_.credit));
    L02->setText(shown(statement_.debit));
    L03->setText(shown(Amount()));
    statements::traceStatement(ctx, CB1->currentText(), CB2->currentText(), QStringLiteral("0"));
}

void TInvComp_Rep::sideClick(bool debitSide)
{
    if (kind_ != Kind::Detailed)
        showSide(debitSide);
}

// Reads the asked view into statement_ without touching shown_, the grid or the figures, which are
// the caller's part. The outcome is shown first and its lines are moved in only on success, so a
// refusal keeps the old statement whole. Shown::None gives false, which makes showAgain do nothing
// before the first show.
bool TInvComp_Rep::readLines(Shown which)
{
    const core::Context& ctx = context();
    switch (which) {
    case Shown::DebitSide:
    case Shown::CreditSide: {
        auto o = statements::sideView(ctx, CB2->currentText().trimmed().toLongLong(), request().currency, DTP1->date(),
                                      DTP2->date(), which == Shown::DebitSide, RB1->isChecked());
        if (!vui::showOutcome(this, o))
            return false;
        statement_ = std::move(o.numbers);
        return true;
    }
    case Shown::Statement: {
        // The balances shown are run from the lines; the stored ones are
        // written only by "ضبط".
        auto o = statements::invoiceStatementInCurrency(ctx, request());
        if (!vui::showOutcome(this, o))
            return false;
        statement_ = std::move(o.numbers);
        return true;
    }
    case Shown::None: break;
    }
    return false;
}

void TInvComp_Rep::showAgain()
{
    // After an undo or a delete the shown lines are read again as they now
    // stand; the figures wait for the next Show, which alone writes its
    // audit row.
    if (customerChosen() && readLines(shown_))
        showLines();
}

// Repairs the stored balances and then shows the account again, in that order so that the show
// reads the repaired figures. It ends in BitBtn5Click, so a side view on screen is replaced by the
// full statement. An empty currency stands for all of them, so the one-currency window has to
// refuse it.
void TInvComp_Rep::N6Click()
{
    if (!customerChosen())
        return;
    const core::Context& ctx = context();
    // The statement's own currency, or (the detailed account) each currency
    // of the customer on its own.
    const QString currency = kind_ == Kind::Detailed ? QString() : request().currency;
    if (kind_ == Kind::InCurrency && currency.isEmpty()) {
        vui::messageDlg(QString::fromUtf8(statements::kNoCurrency), vui::MsgType::Error, vui::mbOK);
        return;
    }
    statements::repairInvoiceBalances(ctx, CB2->currentText().trimmed().toLongLong(), currency, RB1->isChecked());
    BitBtn5Click();
}

void TInvComp_Rep::N7Click()
{
    Search_Agency = new TSearch_Agency;
    Search_Agency->showEmbedded();
}

// The index in statement_.lines of the grid's current row, negative when there is none; callers
// test for that before indexing.
int TInvComp_Rep::currentLine() const { return statements::currentLine(DBGrid2, rows_); }

QList<int> TInvComp_Rep::selectedLines() const { return statements::selectedLines(DBGrid2, rows_); }

// Hands the marked lines to the settlement window. It needs a statement or side view already read,
// at least one marked line and a chosen customer, whose account is read through the pointer tested
// here. A refusal is reported before anything is handed over.
void TInvComp_Rep::BB1Click()
{
    if (kind_ == Kind::Detailed || shown_ == Shown::None)
        return;
    const QList<int> chosen = selectedLines();
    if (statement_.lines.isEmpty() || chosen.isEmpty() || !parties_.chosen())
        return;
    const QString refusal = statements::invoiceSettleRefusal(statement_, chosen);
    if (!refusal.isEmpty()) {
        vui::messageDlg(refusal, vui::MsgType::Error, vui::mbOK);
        return;
    }
    // The lines are handed over before the window is asked to open on them.
    ledger::handLines(context(), ledger::SettlementBook::Invoice, statements::handedInvoiceLines(statement_, chosen));
    vui::Form* f = createForm(QStringLiteral("TcompromiseFr"));
    // The settlement counts the lines in the statement's currency, as the
    // statement does.
    QMetaObject::invokeMethod(f, "openFromStatement", Q_ARG(QString, request().currency),
                              Q_ARG(QString, CB2->currentText()),
                              Q_ARG(QString, CB1->currentText()), Q_ARG(QString, parties_.chosen()->account),
                              Q_ARG(int, 0));
}

// Undoes the whole settlement that the current line belongs to, found by the line's settlement
// number, and not just that line. The level, the line and its settled mark are tested before the
// operator is asked, and the view is read again only when the undo succeeded.
void TInvComp_Rep::N8Click()
{
    if (kind_ == Kind::Detailed)
        return;
    const core::Context& ctx = context();
    if (ctx.operatorLevel < 1) {
        vui::messageDlg(QString::fromUtf8(ledger::kNoLevel), vui::MsgType::Error, vui::mbOK);
        return;
    }
    const int i = currentLine();
    if (i < 0)
        return;
    if (!statement_.lines[i].settled) {
        vui::messageDlg(QString::fromUtf8(ledger::kNotSettled), vui::MsgType::Error, vui::mbOK);
        return;
    }
    if (vui::messageDlg(QStringLiteral("هل انت متأكد من الغاء عملية التسوية"), vui::MsgType::Confirmation,
                        vui::mbYesNo) != vui::mrYes)
        return;
    auto o = ledger::undoSettlement(ctx, ledger::SettlementBook::Invoice,
                                    statement_.text(i, QStringLiteral("compromise")), CB1->currentText(), places_);
    if (vui::showOutcome(this, o))
        showAgain();
}

// Deletes the current line from the ledger, for operators of level 3 and up. Everything taken from
// line i is collected before showAgain, which replaces statement_ and makes i meaningless.
void TInvComp_Rep::N1Click()
{
    if (kind_ != Kind::Statement)
        return;
    const core::Context& ctx = context();
    if (ctx.operatorLevel < 3) {
        vui::messageDlg(QString::fromUtf8(ledger::kNoLevel), vui::MsgType::Error, vui::mbOK);
        return;
    }
    const int i = currentLine();
    if (i < 0)
        return;
    // The customer whose statement it is, the document and the amount in
    // the line's currency as read: a line moved or rewritten since is kept.
    const ledger::ShownLine shown{statement_.party, statement_.text(i, QStringLiteral("docno")),
                                  statement_.lines[i].amount};
    if (!statements::deleteLineAsked(this, ctx, ledger::SettlementBook::Invoice, statement_.lines[i].sn, shown,
                                     QStringLiteral("حذف من كشف حساب بالفواتير"), CB1->currentText(),
                                     statement_.text(i, QStringLiteral("docno"))))
        return;
    showAgain();
    vui::messageDlg(QStringLiteral("Ok"), vui::MsgType::Information, vui::mbOK);
}

void TInvComp_Rep::DBGrid2DblClick()
{
    if (kind_ != Kind::Statement)
        return;
    const int i = currentLine();
    if (i < 0)
        return;
    // The invoice whose own row the line is: a paid refund's line carries a
    // purchase number that may be an invoice's number too.
    ::openInvoice(nullptr, QString::number(invoicing::invoiceOfMovement(context(), statement_.lines[i].sn)));
}

// Builds the print from what was last read, with no new read of the ledger. The row and summary
// functions capture copies of the data, so the report does not depend on the form's members once
// it is returned.
vrep::Report TInvComp_Rep::report() const
{
    const core::Context& ctx = context();
    vrep::ListFrame f;
    f.office = ctx.settings.PrnOfficeName;
    f.title = kind_ == Kind::InCurrency ? QStringLiteral("كشف حساب شركات بالفواتير بالعملة")
                                        : QStringLiteral("كشف حساب شركات بالفواتير");
    if (kind_ == Kind::InCurrency)
        f.lines << vrep::HeaderLine{request().currency, true};
    f.lines << vrep::HeaderLine{QStringLiteral("رقم الحساب: ") + CB2->currentText() + QStringLiteral("    اسم الجهة: ")
                                    + CB1->currentText()}
            << vrep::HeaderLine{QStringLiteral("تاريخ الكشف: ") + vui::formatDate(reportui::today())
                                + QStringLiteral("    رصيد ماقبله: ") + vrep::ltr(Before)};
    // Amounts are marked left to right, since a right-to-left page could otherwise move a sign or
    // a separator to the wrong end.
    const auto cell = [](const QString& t) { return vrep::Cell(vrep::ltr(t)); };
    if (kind_ == Kind::Detailed) {
        // Seven columns: widths, headings, row cells and sums are matched by position only, so a
        // column added here has to be added in all four places.
        f.columns = vrep::Columns{{10, Qt::AlignHCenter}, {22, Qt::AlignHCenter}, {18, Qt::AlignHCenter},
                                  {30, Qt::AlignHCenter}, {55}, {80}, {30, vrep::AlignAmount}}
                        .fitted(277);
        f.headings = {QStringLiteral("ر.م"), QStringLiteral("التاريخ"), QStringLiteral("الفاتورة"),
                      QStringLiteral("رقم المستند"), QStringLiteral("الاسم"), QStringLiteral("البيــــــــــــــــــــان"),
                      QStringLiteral("القيمة")};
        const statements::InvoiceDetails d = details_;
        const int places = places_;
        vrep::Report r = vrep::listReport(f, int(d.lines.size()), [d, places, cell](int i) {
            const statements::InvoiceDetailLine& l = d.lines[i];
            return QList<vrep::Cell>{QString::number(i + 1), vui::formatDate(l.xdate), l.invno, l.docno, l.paxname,
                                     l.description, cell(statements::shownAmount(l.amount, places))};
        });
        const vrep::Columns columns = f.columns;
        const QList<vrep::Cell> sums{QString(), QString(), QString(), QString(), QString(), QString(),
                                     cell(statements::shownAmount(d.total, places))};
        r.summary = [columns, sums](vrep::Band& b) { b.row(columns, sums, vrep::totalStyle()); };
        r.setLandscape();
        return r;
    }
    // Eight columns, again matched by position with the headings, the row cells and both versions
    // of the sums below.
    f.columns = vrep::Columns{{10, Qt::AlignHCenter}, {60}, {22, Qt::AlignHCenter}, {22, Qt::AlignHCenter},
                              {24, vrep::AlignAmount}, {24, vrep::AlignAmount}, {24, vrep::AlignAmount},
                              {18, Qt::AlignHCenter}}
                    .fitted(190);
    f.headings = {QStringLiteral("ر.م"), QStringLiteral("البيــــــــــــــــــــان"), QStringLiteral("التاريخ"),
                  QStringLiteral("رقم المستند"), QStringLiteral("مدين"), QStringLiteral("دائن"),
                  QStringLiteral("الرصيد"), QStringLiteral("ر.التسوية")};
    const statements::Statement s = statement_;
    const QVector<int> rows = rows_;
    const int places = places_;
    vrep::Report r = vrep::listReport(f, int(rows.size()), [s, rows, places, cell](int i) {
        const int line = rows[i];
        const statements::Line& l = s.lines[line];
        return QList<vrep::Cell>{QString::number(i + 1), s.text(line, QStringLiteral("description")),
                                 vui::formatDate(l.date), s.text(line, QStringLiteral("docno")),
                                 cell(statements::shownAmount(l.debit, places)),
                                 cell(statements::shownAmount(l.shownCredit, places)),
                                 cell(statements::shownAmount(l.balance, places)),
                                 s.text(line, QStringLiteral("compromise"))};
    });
    QList<vrep::Cell> sums;
    // The closing figure here is computed from the two sums: a debit of 300 and a credit of 100
    // leave 200.
    if (kind_ == Kind::Statement && RB1->isChecked()) {
        // The unsettled lines: their own sums and what they leave.
        sums = {QString(), QString(), QString(), QString(), cell(s.debit.format(kMask)), cell(s.credit.format(kMask)),
                cell((s.debit - s.credit).format(kMask)), QString()};
    } else {
        // The figures come from the labels as they stand on screen, debit (L02) before credit
        // (L01) to follow the column order.
        sums = {QString(), QString(), QString(), QString(), cell(L02->text()), cell(L01->text()), cell(L03->text()),
                QString()};
    }
    const vrep::Columns columns = f.columns;
    r.summary = [columns, sums](vrep::Band& b) { b.row(columns, sums, vrep::totalStyle()); };
    return r;
}

void TInvComp_Rep::BitBtn2Click() { print(report()); }

// Exports the rows now in the grid, in their order, so a side view or the unsettled lines alone
// give a workbook of just those. The seven values of a row have to keep the order of the seven
// headings. The credit is shownCredit, the same value the print uses.
void TInvComp_Rep::Excel1Click()
{
    if (kind_ != Kind::Statement || rows_.isEmpty())
        return;
    QVector<QVariantList> out;
    for (int line : rows_) {
        const statements::Line& l = statement_.lines[line];
        out.append({vui::formatDate(l.date), statement_.text(line, QStringLiteral("docno")),
                    statement_.text(line, QStringLiteral("description")), l.debit.toString(), l.shownCredit.toString(),
                    l.balance.toString(), statement_.text(line, QStringLiteral("compromise"))});
    }
    vsheet::ExportOptions options;
    options.title = QStringLiteral("InvoiceStatement");
    options.headings = {QStringLiteral("Date"),   QStringLiteral("DocNo"),   QStringLiteral("Description"),
                        QStringLiteral("Debit"),  QStringLiteral("Credit"),  QStringLiteral("Balance"),
                        QStringLiteral("compromise")};
    options.firstColumn = 2;
    exportRows(out, options);
}

// ------------------------------------------------ the statement in one currency

TInvComp_Rep88::TInvComp_Rep88(QWidget* parent) : TInvComp_Rep(Kind::InCurrency, parent)
{
    setObjectName(QStringLiteral("InvComp_Rep88"));
    setWindowTitle(QStringLiteral("كشف حساب جهة بالفواتير بالعملة"));
    // E7 is a second name for the base class's box, not another widget, so request() reads the
    // currency chosen here with no further code.
    E7 = cbbXE7;
    E7->setObjectName(QStringLiteral("E7"));
    E7->setEditable(false);
    E7->addItems({QStringLiteral("LYD"), QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("GBP"),
                  QStringLiteral("TND")});
    // Has to follow addItems, because an empty combo box makes its first added item current. The
    // window thus starts with no currency and the operator has to choose one; N6Click refuses
    // while none is chosen.
    E7->setCurrentIndex(-1);
    // N1Click and Excel1Click also return at once for this kind, so hiding the entries only keeps
    // the menu tidy.
    for (QAction* a : {N1, Excel1})
        a->setVisible(false);
}

// ------------------------------------------------ the detailed account

TInvComp_Rep2::TInvComp_Rep2(QWidget* parent) : TInvComp_Rep(Kind::Detailed, parent)
{
    setObjectName(QStringLiteral("InvComp_Rep2"));
    setWindowTitle(QStringLiteral("حساب جهة بالفواتير مفصل"));
    // The hidden box is never filled for this kind. Settling, the undo, the deletion, the workbook
    // and the side views test kind_ as well, so what is hidden here would do nothing if it were
    // called.
    cbbXE7->hide();
    currencyLabel->hide();
    BB1->hide();
    for (QAction* a : {N1, Excel1, N3, N8})
        a->setVisible(false);
}
