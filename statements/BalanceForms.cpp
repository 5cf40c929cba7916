/*
 * Drives four report windows: customer balances, vendor balances, customers over their debt limit,
 * and balances by invoices. In each, FormShow prepares the boxes, the show button turns them into
 * a query for the statements functions, and the answer lands in rows_. The grid columns hold no
 * data but read rows_ by row number, so a change of rows_ must be followed by reportui::showRows.
 * Prints, exports, sorting and double clicks work from rows_ too, without reading the list again.
 * The helpers at the top share the printed layout, the popup menus and the carry-forward dialogue
 * between the windows.
 */
#include "statements/BalanceForms.h"

#include "platform/clock/Clock.h"
#include "platform/report/ListReport.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/ShowOutcome.h"
#include "shell/MF.h"
#include "shell/core/AmountText.h"
#include "shell/core/MoneyWords.h"
#include "statements/Comp_Rep.h"
#include "statements/StatementFormParts.h"
#include "statements/StatementPrints.h"
#include "statements/VendorStatement.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <functional>
#include <tuple>

vui::FormRef<TComp_Madionia> Comp_Madionia;
vui::FormRef<TinvComp_Madionia> invComp_Madionia;
vui::FormRef<TVendorStatementAll> VendorStatementAll;
vui::FormRef<TMaxDebitRep> MaxDebitRep;

using money::Amount;
using statements::PartyBalance;

namespace {

// Gives printed figures three decimals and thousands groups whatever the currency: 1234.5 prints
// as 1,234.500. The grids choose their places on their own.
const QString kMask = QStringLiteral("###,###,###,##0.000");

QString amountText(const Amount& a) { return vrep::ltr(a.format(kMask)); }

// Makes an action owned by the form. Adding it to the form is what lets its shortcut work, since
// Qt listens for a shortcut only through a widget the action was added to. The context limits the
// key to this window and its children, so Escape or F12 here does not set off the same key in
// another report.
QAction* menuItem(QWidget* form, const char* name, const QString& caption, const QKeySequence& key = {})
{
    auto* a = new QAction(caption, form);
    a->setObjectName(QLatin1String(name));
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    form->addAction(a);
    return a;
}

// Gives the grid a menu that is built anew at each right click, so an item's visibility counts as
// it is at that moment. The list of pointers is copied into the handler, which outlives this call;
// the actions themselves stay the form's.
void popupOn(vui::RowGrid* grid, const QList<QAction*>& items)
{
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grid, &QWidget::customContextMenuRequested, grid, [grid, items](const QPoint& at) {
        QMenu m(grid);
        for (QAction* a : items)
            if (a->isVisible())
                m.addAction(a);
        // The signal's point is measured in the viewport, below the header, so it is mapped from
        // there. exec returns once the menu is closed, which is why a local menu is enough.
        m.exec(grid->viewport()->mapToGlobal(at));
    });
}

// The list report of the balance lists: office and title, the lines under
// them, one ruled row per party and the sums.
vrep::Report balanceReport(const QString& title, const QStringList& headings, const vrep::Columns& columns,
                           QList<vrep::HeaderLine> lines, int count, std::function<QList<vrep::Cell>(int)> row,
                           QList<vrep::Cell> sums)
{
    // Lays out the shared list report. Headings, row cells and sums are matched to the columns by
    // position, so each caller must give the same number of each. The row function is handed on to
    // the report with its captures, so callers give it a copy of their rows instead of a reference
    // to a local.
    const core::Context& ctx = reportui::context();
    vrep::ListFrame f;
    f.office = ctx.settings.PrnOfficeName;
    f.title = title;
    // Added to the caller's own lines, so the time of printing stands last under the title even
    // when the caller gives none.
    lines.append({vrep::printedAt(ctx.workstationNow(), QStringLiteral("التاريخ"), QStringLiteral("yyyy/MM/dd"),
                                  QStringLiteral("الوقت"))});
    f.lines = lines;
    f.columns = columns;
    for (const QString& h : headings)
        f.headings << h;
    vrep::Report r = vrep::listReport(f, count, std::move(row));
    // Columns and sums are captured by value because the report, and this function in it, are used
    // after balanceReport has returned.
    r.summary = [columns, sums](vrep::Band& b) { b.row(columns, sums, vrep::totalStyle()); };
    return r;
}

// The sums of a balance list's debit, credit and balance.
std::tuple<Amount, Amount, Amount> sumsOf(const QVector<PartyBalance>& rows)
{
    // The balance is added up from the rows' own balances and not worked out from debit and
    // credit. No rows give three zeros. Currencies are not looked at, so whether the sums make
    // sense is for the caller to know.
    Amount debit, credit, balance;
    for (const PartyBalance& p : rows) {
        debit += p.debit;
        credit += p.credit;
        balance += p.balance;
    }
    return {debit, credit, balance};
}

// Which target database the administrator chose; the list is made only for him.
void fillTargets(const core::Context& ctx, QComboBox* box)
{
    // Cleared first so that a second call does not double the list. For anyone but the
    // administrator it stays empty.
    box->clear();
    if (ctx.rights.IsVantoroAdmin)
        box->addItems(statements::carryTargets(ctx));
    box->setCurrentIndex(-1);
}

// The checks of a carry-forward before anything is read.
bool carryAllowed(const core::Context& ctx, QComboBox* currency, QComboBox* target)
{
    // The checks run from the top and the first that fails gives the message, so the operator sees
    // one reason at a time: an administrator with a currency but no target gets the third. A null
    // refusal means the carry may go on. The texts are plain UTF-8 literals, hence fromUtf8 below.
    const char* refusal = !ctx.rights.IsVantoroAdmin                      ? "Should be Vantoro admin"
                          : currency->currentText().trimmed().isEmpty()   ? "يجب تحديد نوع العملة"
                          : target->currentText().trimmed().isEmpty()     ? "يجب تحديد قاعدة البيانات الجديدة بشكل صحيح"
                                                                          : nullptr;
    if (refusal)
        vui::messageDlg(QString::fromUtf8(refusal), vui::MsgType::Error, vui::mbOK);
    return !refusal;
}

// Runs a carry-forward (with its question), then tells its totals.
void runCarry(QWidget* form, const std::function<core::Outcome<statements::Carried>()>& carry)
{
    // The work is handed in as a function so that it starts only after the question is answered
    // with yes; any other answer ends here with nothing done. It is called before this method
    // returns, so callers may capture their locals by reference.
    if (vui::messageDlg(QStringLiteral("هل ترغب فعلاً في ترحيل الارصدة الافتتاحية"), vui::MsgType::Warning,
                        vui::mbYesNo)
        != vui::mrYes)
        return;
    auto o = carry();
    if (!vui::showOutcome(form, o))
        return;
    // Read after showOutcome has let the result through, since the totals are told only for a
    // carry that succeeded.
    const statements::Carried& c = o.numbers;
    vui::messageDlg(QStringLiteral("Done\n%1: %2 - مدين %3 - دائن %4")
                        .arg(c.currency)
                        .arg(c.rows)
                        .arg(c.debit.formatted(true), c.credit.formatted(true)),
                    vui::MsgType::Information, vui::mbOK);
}

} // namespace

// ====================================================== balances of customers

TComp_Madionia::TComp_Madionia(QWidget* parent) : reportui::ReportWindow(parent)
{
    setObjectName(QStringLiteral("Comp_Madionia"));
    setWindowTitle(QStringLiteral("ارصدة جميع الجهات"));
    setLayoutDirection(Qt::RightToLeft);
    resize(1100, 650);

    RBB1 = new QRadioButton(QStringLiteral("مديونية"), this);
    RBB1->setObjectName(QStringLiteral("RBB1"));
    RBB2 = new QRadioButton(QStringLiteral("حركة"), this);
    RBB2->setObjectName(QStringLiteral("RBB2"));
    RBB1->setChecked(true);
    DTP1 = makeDateBox("DTP1");
    DTP2 = makeDateBox("DTP2");
    dtp3 = makeDateBox("dtp3");
    ComboBox1 = statements::listBox(this, "ComboBox1");
    cbbXE73 = statements::listBox(this, "cbbXE73", false);
    // The hidden partner of ComboBox1. It has to stay on the same position, because decimalsOf and
    // leaveCurrency are given the two boxes as a pair.
    cbbXE73->hide();
    CheckBox1 = new QCheckBox(QStringLiteral("العميل"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CB1 = statements::listBox(this, "CB1");
    CB2 = statements::listBox(this, "CB2");
    chk1 = new QCheckBox(QStringLiteral("مجموعة"), this);
    chk1->setObjectName(QStringLiteral("chk1"));
    cbb1x = new QListWidget(this);
    cbb1x->setObjectName(QStringLiteral("cbb1x"));
    cbb1x->setMaximumHeight(60);
    chk2 = new QCheckBox(QStringLiteral("آخر سداد"), this);
    chk2->setObjectName(QStringLiteral("chk2"));
    RG0 = new QRadioButton(QStringLiteral("رصيد غير صفري"), this);
    RG0->setObjectName(QStringLiteral("RG0"));
    RG0->setChecked(true);
    RG2 = new QRadioButton(QStringLiteral("رصيد دائن اكبر من "), this);
    RG2->setObjectName(QStringLiteral("RG2"));
    RG22 = new QRadioButton(QStringLiteral("رصيد مدين اكبر من "), this);
    RG22->setObjectName(QStringLiteral("RG22"));
    RG222 = new QRadioButton(QStringLiteral("رصيـــد عــــــام = 0"), this);
    RG222->setObjectName(QStringLiteral("RG222"));
    E2 = new QLineEdit(this);
    E2->setObjectName(QStringLiteral("E2"));
    E2->setMaximumWidth(100);
    cbb3 = statements::listBox(this, "cbb3", false);
    B1 = makeButton("B1", QStringLiteral("عرض"));
    BitBtn2 = makeButton("BitBtn2", QStringLiteral("طباعة"));
    BitBtn1 = makeButton("BitBtn1", QStringLiteral("ارصدة افتتاحية"));
    BitBtn3 = makeButton("BitBtn3", QStringLiteral("خروج"));
    DBGrid1 = makeGrid("DBGrid1");
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setMaximumHeight(70);

    auto* row1 = new QHBoxLayout;
    row1->addWidget(RBB1);
    row1->addWidget(RBB2);
    row1->addWidget(new QLabel(QStringLiteral("من"), this));
    row1->addWidget(DTP1);
    row1->addWidget(new QLabel(QStringLiteral("حتى تاريخ"), this));
    row1->addWidget(DTP2);
    row1->addWidget(new QLabel(QStringLiteral("نوع العملة"), this));
    row1->addWidget(ComboBox1);
    row1->addWidget(CheckBox1);
    row1->addWidget(CB1);
    row1->addWidget(CB2, 1);
    for (QPushButton* b : {B1, BitBtn2, BitBtn1, BitBtn3})
        row1->addWidget(b);
    auto* row2 = new QHBoxLayout;
    row2->addWidget(chk1);
    row2->addWidget(cbb1x, 1);
    row2->addWidget(chk2);
    row2->addWidget(dtp3);
    for (QRadioButton* rb : {RG0, RG2, RG22, RG222})
        row2->addWidget(rb);
    row2->addWidget(E2);
    row2->addWidget(cbb3);
    column()->addLayout(row1);
    column()->addLayout(row2);
    addBody(DBGrid1);
    column()->addWidget(Memo1);

    // Builds a column's reader from a function on one row. The reader looks into rows_ at the time
    // the grid asks, so sorted or reloaded rows appear without new columns, but the grid must not
    // be told of more rows than rows_ holds.
    auto text = [this](auto f) { return [this, f](int r) { return f(rows_[r]); }; };
    // Debit and credit at the company's places (the currency's are for the
    // statements), grouped by thousands as the balance beside them is.
    auto grouped = [this](Amount PartyBalance::*m) {
        // The pointer to member lets one lambda serve debit and credit. places() is asked at each
        // call and not stored.
        return [this, m](int r) { return money::shown(rows_[r].*m, places(), money::Shown::Grouped); };
    };
    // The first text of each column is its key: DBGrid1TitleClick hands it to sortBalances and to
    // the grid's text lookup, so a key renamed here must be known there too. A party without a
    // valid last payment shows an empty cell, as Qt writes an invalid date as an empty text.
    DBGrid1->gridModel()->setColumns({
        {QStringLiteral("AgencyID"), QStringLiteral("رقم الجهة"), text([](const PartyBalance& p) { return QString::number(p.party); })},
        {QStringLiteral("Agency"), QStringLiteral("اسم الجهة"), text([](const PartyBalance& p) { return p.name; })},
        {QStringLiteral("xcurr"), QStringLiteral("العملة"), text([](const PartyBalance& p) { return p.currency; })},
        {QStringLiteral("Debit"), QStringLiteral("مدين"), grouped(&PartyBalance::debit), true},
        {QStringLiteral("Credit"), QStringLiteral("دائن"), grouped(&PartyBalance::credit), true},
        {QStringLiteral("Balance"), QStringLiteral("الرصيد"), [this](int r) { return rows_[r].balance.format(QStringLiteral("###,##0.000")); }, true},
        {QStringLiteral("LastPaymentDate"), QStringLiteral("آخر سداد"), text([](const PartyBalance& p) { return p.lastPayment.toString(QStringLiteral("dd/MM/yyyy")); })},
        {QStringLiteral("tel1"), QStringLiteral("هاتف"), text([](const PartyBalance& p) { return p.phone; })},
        {QStringLiteral("Email"), QStringLiteral("البريد الالكتروني"), text([](const PartyBalance& p) { return p.email; })},
        {QStringLiteral("genaccno"), QStringLiteral("رقم الحساب"), text([](const PartyBalance& p) { return p.account; })},
    });

    N4 = menuItem(this, "N4", QStringLiteral("ارسال تذكير"), QKeySequence(Qt::Key_F9));
    N3 = menuItem(this, "N3", QStringLiteral("تصدير للاكسل"), QKeySequence(Qt::Key_F12));
    AsOpenBalance1 = menuItem(this, "AsOpenBalance1", QStringLiteral("As Open Balance..."));
    all1 = menuItem(this, "all1", QStringLiteral("all"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F1));
    all1->setVisible(false);
    QAction* N1 = menuItem(this, "N1", QStringLiteral("اغلاق"), QKeySequence(Qt::Key_Escape));
    // The popup shows the items in this order. all1 is hidden above, and popupOn leaves hidden
    // items out.
    popupOn(DBGrid1, {N4, N3, AsOpenBalance1, all1, N1});

    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    vui::connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    vui::connect(BitBtn3, &QPushButton::clicked, this, [this] { Close(); });
    vui::connect(N4, &QAction::triggered, this, [this] { N4Click(); });
    vui::connect(N3, &QAction::triggered, this, [this] { N3Click(); });
    vui::connect(AsOpenBalance1, &QAction::triggered, this, [this] { AsOpenBalance1Click(); });
    vui::connect(all1, &QAction::triggered, this, [this] { all1Click(); });
    vui::connect(N1, &QAction::triggered, this, [this] { Close(); });
    vui::connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(); });
    vui::connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { DBGrid1TitleClick(c); });
    // activated fires for the operator's choice and not for setCurrentIndex, so these two boxes
    // can set each other without a guard flag. CB1 holds the account number and CB2 its name at
    // the same position.
    vui::connect(CB1, qOverload<int>(&QComboBox::activated), this, [this](int i) { CB2->setCurrentIndex(i); });
    vui::connect(CB2, qOverload<int>(&QComboBox::activated), this, [this](int i) { CB1->setCurrentIndex(i); });
    vui::connect(ComboBox1, qOverload<int>(&QComboBox::activated), this, [this](int i) { cbbXE73->setCurrentIndex(i); });
    // CasaDecimalFormat is derived from CasaDecimalp, so the two are renewed together here, in
    // FormShow and in show.
    vui::onExit(ComboBox1, [this] {
        statements::leaveCurrency(ComboBox1, cbbXE73, CasaDecimalp);
        CasaDecimalFormat = money::formatOf(CasaDecimalp);
    });
    // Unticking empties both boxes, so no account stays on view that query would ignore: it reads
    // CB1 only while the box is ticked.
    vui::connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            CB1->setFocus();
        else
            for (QComboBox* b : {CB1, CB2})
                b->setCurrentIndex(-1);
    });
    vui::connect(chk2, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            dtp3->setFocus();
    });
    auto mode = [this] {
        DTP1->setVisible(RBB2->isChecked());
        (RBB2->isChecked() ? static_cast<QWidget*>(DTP1) : DTP2)->setFocus();
    };
    vui::connect(RBB1, &QRadioButton::toggled, this, mode);
    DTP1->hide();
    for (QWidget* w : {static_cast<QWidget*>(CB1), static_cast<QWidget*>(CB2), static_cast<QWidget*>(DTP2),
                       static_cast<QWidget*>(dtp3)})
        vui::onEnter(w, [this] { B1->setFocus(); });
    vui::onEnter(DTP1, [this] { DTP2->setFocus(); });
}

void TComp_Madionia::FormShow()
{
    const core::Context& ctx = context();
    fillTargets(ctx, cbb3);
    const QDate today = reportui::today();
    for (vui::DateEdit* d : {DTP1, DTP2, dtp3})
        d->setDate(today);
    // Lists the accounts of exactly six characters that begin with the client code. With the code
    // 1201, for example, 120105 is listed, while 1201 itself and 12010500 are not. Number and name
    // come from the same row, which is what keeps CB1 and CB2 in step.
    vdb::Query q(company());
    q.setSql(QStringLiteral("select ano, aname from acclist where length(ano) = 6 and ano like :x1 order by ano"));
    q.bind(QStringLiteral("x1"), vdb::likeBeginning(ctx.settings.GenClientCode));
    q.open();
    for (; !q.eof(); q.next()) {
        CB1->addItem(q.field(0).asString());
        CB2->addItem(q.field(1).asString());
    }
    // Qt has made the first item current while filling; without this the form would open with an
    // account already chosen.
    CB1->setCurrentIndex(-1);
    CB2->setCurrentIndex(-1);
    statements::fillCurrencies(ctx, ComboBox1, cbbXE73);
    CasaDecimalp = statements::decimalsOf(ComboBox1, cbbXE73, ctx.places);
    CasaDecimalFormat = money::formatOf(CasaDecimalp);
    // The same query object is used again for the groups, so it is closed before it gets its new
    // text.
    q.close();
    q.setSql(QStringLiteral("select groupid, groupname from groups where status <> 0 order by groupid"));
    q.open();
    for (; !q.eof(); q.next()) {
        auto* item = new QListWidgetItem(q.field(1).asString(), cbb1x);
        // The flag makes the tick changeable and the state below makes it appear at all: Qt draws
        // no check box for an item that has no check state.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        // The list shows names only. The ids are kept beside it in the same order, so row 2 of
        // cbb1x has the id groupIds_[2]; an item added or moved without its id would filter by the
        // wrong group.
        groupIds_ << q.field(0).asInteger();
    }
    DTP2->setFocus();
}

bool TComp_Madionia::query(statements::BalanceQuery& q)
{
    // Fills q from the boxes and answers false once the operator has been told what is wrong, so
    // callers just return. The code is trimmed and put in capitals: "usd " asks for USD.
    q.currency = ComboBox1->currentText().trimmed().toUpper();
    if (q.currency.isEmpty()) {
        vui::messageDlg(QStringLiteral("يجب تحديد نوع العملة"), vui::MsgType::Error, vui::mbOK);
        return false;
    }
    q.movement = RBB2->isChecked();
    q.from = DTP1->date();
    q.to = DTP2->date();
    // Left at its default when the box is not ticked, so the query carries no account beginning.
    if (CheckBox1->isChecked())
        q.accountPrefix = CB1->currentText().trimmed();
    // Groups are an optional filter, so two cases differ: with chk1 off nothing is set, with chk1
    // on and no group ticked an empty list is set. Keep that difference when changing this block.
    if (chk1->isChecked()) {
        QList<int> ticked;
        for (int i = 0; i < cbb1x->count(); ++i)
            if (cbb1x->item(i)->checkState() == Qt::Checked)
                ticked << groupIds_.value(i);
        q.groups = ticked;
    }
    if (chk2->isChecked())
        q.lastPaymentBefore = dtp3->date();
    // NonZero is what remains when none of the three other buttons is checked.
    q.condition = RG2->isChecked()     ? statements::BalanceCondition::CreditAbove
                  : RG22->isChecked()  ? statements::BalanceCondition::DebitAbove
                  : RG222->isChecked() ? statements::BalanceCondition::Zero
                                       : statements::BalanceCondition::NonZero;
    // Only these two conditions have a bound, so E2 is read for them alone, and text left in it
    // does not hold up the others. With RG22 checked and "500" typed the query becomes DebitAbove
    // with the amount read from "500"; a text that balanceAmount refuses ends the query with its
    // message.
    if (q.condition == statements::BalanceCondition::CreditAbove || q.condition == statements::BalanceCondition::DebitAbove) {
        auto amount = statements::balanceAmount(E2->text());
        if (!vui::showOutcome(this, amount))
            return false;
        q.amount = amount.numbers;
    }
    return true;
}

void TComp_Madionia::show(bool allParties)
{
    // Serves both the show button and the "all" item. The query is complete before anything is
    // read, and a refused one leaves the list on view as it was.
    statements::BalanceQuery q;
    if (!query(q))
        return;
    q.allParties = allParties;
    // Showing all parties drops the group and last-payment filters after query has set them.
    // Currency, dates, account beginning and the balance condition still apply.
    if (allParties) {
        q.groups.reset();
        q.lastPaymentBefore.reset();
    }
    B1->setEnabled(false);
    auto o = statements::customerBalances(context(), q);
    B1->setEnabled(true);
    if (!vui::showOutcome(this, o))
        return;
    // Reached only after a good answer, so a failed read keeps the earlier rows together with
    // their allParties_ mark. The rows are moved out of the outcome, which must not be read for
    // them afterwards.
    rows_ = std::move(o.numbers);
    allParties_ = allParties;
    CasaDecimalp = statements::decimalsOf(ComboBox1, cbbXE73, CasaDecimalp);
    CasaDecimalFormat = money::formatOf(CasaDecimalp);
    reportui::showRows(DBGrid1, rows_.size());
}

void TComp_Madionia::B1Click() { show(false); }

void TComp_Madionia::DBGrid1TitleClick(int column)
{
    if (rows_.isEmpty())
        return;
    if (ComboBox1->currentText().trimmed().isEmpty()) {
        vui::messageDlg(QStringLiteral("يجب تحديد نوع العملة"), vui::MsgType::Error, vui::mbOK);
        return;
    }
    // The rows in that column's order, the figures by value, the texts as
    // they read; equal rows keep their order.
    const QList<vui::RowGridModel::Column>& columns = DBGrid1->gridModel()->columns();
    // The number comes from the header, so it is checked against the columns before it is used as
    // an index.
    if (column < 0 || column >= columns.size())
        return;
    const QString name = columns[column].name;
    // Sorts rows_ itself, so prints and exports follow the order on the screen. The function
    // passed along lets the sort ask for the text the grid shows in that column.
    statements::sortBalances(rows_, name, [this, name](int r) { return DBGrid1->text(r, name); });
    reportui::showRows(DBGrid1, rows_.size());
    DBGrid1->gridModel()->setHighlightedColumn(column);
}
void TComp_Madionia::all1Click() { show(true); }

const PartyBalance* TComp_Madionia::current() const
{
    // Answers null when no row is current or the number lies beyond the list. The pointer leads
    // into rows_, so it must be used before the rows are sorted or loaded again.
    const int r = DBGrid1->currentRow();
    return r >= 0 && r < rows_.size() ? &rows_[r] : nullptr;
}

void TComp_Madionia::BitBtn2Click()
{
    const auto [debit, credit, balance] = sumsOf(rows_);
    // Eight columns whose widths add up to 186 before they are fitted to 190. The headings, the
    // cells of a row and the sums below have eight entries each, with empty texts where a column
    // has no sum.
    const vrep::Columns cols = vrep::Columns{{8, Qt::AlignHCenter}, {14, Qt::AlignHCenter}, {50}, {22},
                                            {24, vrep::AlignAmount}, {24, vrep::AlignAmount}, {24, vrep::AlignAmount},
                                            {20, Qt::AlignHCenter}}
                                   .fitted(190);
    // The row function keeps this copy, so the report does not depend on the window's list being
    // sorted or reloaded. QVector shares its data until one side changes, so the copy costs
    // little.
    const QVector<PartyBalance> rows = rows_;
    print(balanceReport(QStringLiteral("كشف تجميعي للحسابات الجارية"),
                        {QStringLiteral("ر.م"), QStringLiteral("رقم الجهة"), QStringLiteral("اسم الجهة"),
                         QStringLiteral("هاتف"), QStringLiteral("مدين"), QStringLiteral("دائن"), QStringLiteral("الرصيد"),
                         QStringLiteral("آخر سداد")},
                        cols, {{QStringLiteral("حتى تاريخ ") + DTP2->date().toString(QStringLiteral("yyyy/MM/dd")), true}},
                        int(rows.size()),
                        [rows](int i) {
                            const PartyBalance& p = rows[i];
                            return QList<vrep::Cell>{QString::number(i + 1), QString::number(p.party), p.name, p.phone,
                                                     amountText(p.debit), amountText(p.credit), amountText(p.balance),
                                                     p.lastPayment.toString(QStringLiteral("dd/MM/yyyy"))};
                        },
                        {QString(), QString(), QString(), QString(), amountText(debit), amountText(credit),
                         amountText(balance), QString()}));
}

void TComp_Madionia::BitBtn1Click()
{
    // Reads the opening balances afresh and prints them straight away; rows_ and the grid are not
    // touched. Of the boxes only the currency and, when ticked, the account beginning count here,
    // not the dates, groups or balance condition.
    const QString currency = ComboBox1->currentText().trimmed();
    if (currency.isEmpty()) {
        vui::messageDlg(QStringLiteral("يجب تحديد نوع العملة"), vui::MsgType::Error, vui::mbOK);
        return;
    }
    BitBtn1->setEnabled(false);
    auto o = statements::openingBalances(context(), currency,
                                         CheckBox1->isChecked() ? CB1->currentText().trimmed() : QString());
    BitBtn1->setEnabled(true);
    if (!vui::showOutcome(this, o))
        return;
    const QVector<PartyBalance> rows = o.numbers;
    // Added up here and not by sumsOf, because this list prints debit and credit without a
    // balance.
    Amount debit, credit;
    for (const PartyBalance& p : rows) {
        debit += p.debit;
        credit += p.credit;
    }
    const int places = CasaDecimalp;
    // A zero is left blank, so a party with 250 in debit and nothing in credit shows one figure on
    // its line. The totals go through amountText and so show a zero as 0.000. The places are
    // copied so that the function does not need the window.
    auto cell = [places](const Amount& a) { return vrep::ltr(reportui::blankIfZero(statements::shownAmount(a, places))); };
    const vrep::Columns cols = vrep::Columns{{8, Qt::AlignHCenter}, {16, Qt::AlignHCenter}, {70},
                                            {30, vrep::AlignAmount}, {30, vrep::AlignAmount}}
                                   .fitted(190);
    print(balanceReport(QStringLiteral("الارصدة الافتتاحية لجميع الجهات"),
                        {QStringLiteral("ر.م"), QStringLiteral("رقم الجهة"), QStringLiteral("اسم الجهة"),
                         QStringLiteral("مدين"), QStringLiteral("دائن")},
                        cols, {}, int(rows.size()),
                        [rows, cell](int i) {
                            return QList<vrep::Cell>{QString::number(i + 1), QString::number(rows[i].party), rows[i].name,
                                                     cell(rows[i].debit), cell(rows[i].credit)};
                        },
                        {QString(), QString(), QString(), amountText(debit), amountText(credit)}));
}

void TComp_Madionia::N3Click()
{
    if (rows_.isEmpty())
        return;
    QVector<QVariantList> out;
    // The ten values stand in the order of the ten headings below and are matched by position, so
    // a field added here needs its heading at the same place. Amounts go out through toString and
    // not through the grid's grouped format.
    for (const PartyBalance& p : rows_)
        out.append({QString::number(p.party), p.name, p.currency, p.debit.toString(), p.credit.toString(),
                    p.balance.toString(), p.lastPayment.toString(QStringLiteral("dd/MM/yyyy")), p.phone, p.email,
                    p.account});
    vsheet::ExportOptions options;
    options.title = QStringLiteral("Balances");
    options.headings = {QStringLiteral("Agency ID"), QStringLiteral("Agency Name"), QStringLiteral("xcurr"),
                        QStringLiteral("Debit"), QStringLiteral("Credit"), QStringLiteral("Balance"),
                        QStringLiteral("Last Payment Date"), QStringLiteral("tel1"), QStringLiteral("Email"),
                        QStringLiteral("genaccno")};
    options.firstColumn = 2;
    exportRows(out, options);
}

void TComp_Madionia::DBGrid1DblClick()
{
    const PartyBalance* p = current();
    if (!p)
        return;
    // The statement opens in the row's own currency and not the one now in ComboBox1, which may
    // have been changed since the list was read.
    statements::CustomerCall call;
    call.code = 1;
    call.customer = p->party;
    call.currency = p->currency;
    call.decimals = CasaDecimalp;
    statements::openCustomerStatement(call);
}

void TComp_Madionia::AsOpenBalance1Click()
{
    const core::Context& ctx = context();
    // Rights and boxes come before the query, so an operator who may not carry balances is told
    // that first, and not that a box is wrong.
    if (!carryAllowed(ctx, ComboBox1, cbb3))
        return;
    // The conditions are taken from the boxes as they stand now; the list on view is not used and
    // need not have been loaded.
    statements::BalanceQuery q;
    if (!query(q))
        return;
    const QString target = cbb3->currentText().trimmed();
    B1->setEnabled(false);
    // The captures are references, which holds because runCarry calls the function before it
    // returns.
    runCarry(this, [&] { return statements::carryCustomers(ctx, target, q); });
    B1->setEnabled(true);
}

void TComp_Madionia::N4Click()
{
    const PartyBalance* p = current();
    if (!p)
        return;
    const core::Context& ctx = context();
    // Asked before the letter and the PDF are made, so a refused reminder leaves nothing behind.
    core::Outcome<> allowed = statements::reminderAllowed(ctx, *p);
    if (!vui::showOutcome(this, allowed))
        return;
    // The words are made from the size of the balance without its sign: -250 is spelled out as
    // 250. The letter below is given the balance as it is, along with these words.
    const QString words = money::Convert_Number_To_Money_Word(ctx.company(), p->balance.abs(), p->currency);
    TEmailRec mail = OperatorMailRecord(*MF);
    // The operator's mail record is the starting point; the sender is set to its user, and the
    // fields that follow belong to this one letter.
    mail.From = mail.User;
    mail.To_ = p->email;
    mail.Subject = QString::fromUtf8(statements::kReminderSubject);
    mail.Priority = mpNormal;
    mail.CharSet = QStringLiteral("utf-8");
    mail.Body = statements::reminderLetter(p->name, ctx.settings.PrnOfficeName, p->balance, words);
    mail.isHTML = false;
    mail.Agencyid = QString::number(p->party);
    mail.UserSign = ctx.userSign;
    mail.RType = QStringLiteral("Credit Reminder");
    // The reminder goes with the customer's statement; one that cannot be
    // written stops the mail, so a customer never gets a reminder without it.
    auto pdf = statements::reminderStatementPdf(ctx, *p, QDate(2017, 1, 1), ctx.serverNow().date(), desktopFolder);
    if (!vui::showOutcome(this, pdf))
        return;
    // The outcome's value is the file that was written, and it is the letter's single attachment.
    mail.Attachments = {pdf.numbers};
    TSender::SendEmail(mail, this, [this](TSender* s, const QString& m) { CallBack(s, m); },
                       statements::mailOutcome());
}

// Adds a line instead of replacing the text, so the results of several reminders stay readable one
// below the other.
void TComp_Madionia::CallBack(TSender*, const QString& AMessage) { Memo1->appendPlainText(AMessage); }

// ======================================================== balances of vendors

TVendorStatementAll::TVendorStatementAll(QWidget* parent) : reportui::ReportWindow(parent)
{
    setObjectName(QStringLiteral("VendorStatementAll"));
    setWindowTitle(QStringLiteral("ارصدة جميع المزودين"));
    setLayoutDirection(Qt::RightToLeft);
    resize(900, 600);
    ComboBox1 = statements::listBox(this, "ComboBox1");
    cbbXE73 = statements::listBox(this, "cbbXE73", false);
    cbbXE73->hide();
    CB11 = statements::listBox(this, "CB11", false);
    CB22 = statements::listBox(this, "CB22", false);
    // CB22 holds the names at the same positions as the numbers in CB11. It stays hidden and feeds
    // Edit8, which shows the name of the chosen group.
    CB22->hide();
    Edit8 = new QLineEdit(this);
    Edit8->setObjectName(QStringLiteral("Edit8"));
    Edit8->setReadOnly(true);
    chk1 = new QCheckBox(QStringLiteral("حتى تاريخ"), this);
    chk1->setObjectName(QStringLiteral("chk1"));
    dtp2 = makeDateBox("dtp2");
    CheckBox1 = new QCheckBox(QStringLiteral("اظهار القيم الصفرية"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    cbb3 = statements::listBox(this, "cbb3", false);
    B1 = makeButton("B1", QStringLiteral("عرض"));
    B2 = makeButton("B2", QStringLiteral("طباعة"));
    B4 = makeButton("B4", QStringLiteral("الى الاكسل"));
    B5 = makeButton("B5", QStringLiteral("خروج"));
    DBGrid1 = makeGrid("DBGrid1");
    addTopRow({{QStringLiteral("نوع العملة"), ComboBox1}, {QStringLiteral("نوع المزود"), CB11}, {QString(), Edit8},
               {QString(), chk1}, {QString(), dtp2}, {QString(), CheckBox1}, {QString(), cbb3}},
              {B1, B2, B4, B5});
    addBody(DBGrid1);
    // Debit and credit at the company's places (the currency's are for the
    // statements), grouped by thousands as the balance beside them is.
    auto grouped = [this](Amount PartyBalance::*m) {
        return [this, m](int r) { return money::shown(rows_[r].*m, places(), money::Shown::Grouped); };
    };
    // code and vendorid carry the same caption but different fields: the first shows the row's
    // code, the second its account. The keys, not the captions, tell them apart.
    DBGrid1->gridModel()->setColumns({
        {QStringLiteral("code"), QStringLiteral("رقم المزود"), [this](int r) { return rows_[r].code; }},
        {QStringLiteral("vendorid"), QStringLiteral("رقم المزود"), [this](int r) { return rows_[r].account; }},
        {QStringLiteral("vendorname"), QStringLiteral("اسم المزود"), [this](int r) { return rows_[r].name; }},
        {QStringLiteral("xcurr"), QStringLiteral("العملة"), [this](int r) { return rows_[r].currency; }},
        {QStringLiteral("Debit"), QStringLiteral("مدين"), grouped(&PartyBalance::debit), true},
        {QStringLiteral("Credit"), QStringLiteral("دائن"), grouped(&PartyBalance::credit), true},
        {QStringLiteral("balance"), QStringLiteral("الرصيد"), [this](int r) { return rows_[r].balance.format(QStringLiteral("###,##0.000")); }, true},
    });
    MnOpenBalance = menuItem(this, "MnOpenBalance", QStringLiteral("Balance As Of ..."));
    SavetoPDF1 = menuItem(this, "SavetoPDF1", QStringLiteral("Save to PDF"));
    QAction* N4 = menuItem(this, "N4", QStringLiteral("الى الاكسل"), QKeySequence(Qt::CTRL | Qt::Key_F12));
    N4->setVisible(false);
    QAction* N10 = menuItem(this, "N10", QStringLiteral("اغلاق"), QKeySequence(Qt::Key_Escape));
    // N4 was hidden above, so the popup opens without it; the export is reached through B4, which
    // runs the same method.
    popupOn(DBGrid1, {MnOpenBalance, SavetoPDF1, N4, N10});
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B2, &QPushButton::clicked, this, [this] { B2Click(); });
    vui::connect(B4, &QPushButton::clicked, this, [this] { B4Click(); });
    vui::connect(N4, &QAction::triggered, this, [this] { B4Click(); });
    vui::connect(B5, &QPushButton::clicked, this, [this] { Close(); });
    vui::connect(N10, &QAction::triggered, this, [this] { Close(); });
    vui::connect(SavetoPDF1, &QAction::triggered, this, [this] { SavetoPDF1Click(); });
    vui::connect(MnOpenBalance, &QAction::triggered, this, [this] { MnOpenBalanceClick(); });
    vui::connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(); });
    vui::connect(ComboBox1, qOverload<int>(&QComboBox::activated), this, [this](int i) { cbbXE73->setCurrentIndex(i); });
    vui::onExit(ComboBox1, [this] { statements::leaveCurrency(ComboBox1, cbbXE73, CasaDecimalp); });
    vui::connect(CB11, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        // The order matters: Edit8 takes its text from CB22, so CB22 has to move to the new
        // position first.
        CB22->setCurrentIndex(i);
        Edit8->setText(CB22->currentText());
    });
}

void TVendorStatementAll::FormShow()
{
    const core::Context& ctx = context();
    fillTargets(ctx, cbb3);
    dtp2->setDate(reportui::today());
    vdb::Query q(company());
    // Offers the accounts one level above the configured one: with GenAccLevel 4, x2 is bound to 3
    // and the groups of level 3 that begin with the vendor code are listed. Number and name go
    // into the two boxes in step.
    q.setSql(QStringLiteral("select ano, aname from acclist where acclevel = :x2 and ano like :x1 order by ano"));
    q.bind(QStringLiteral("x1"), vdb::likeBeginning(ctx.settings.GenVendorCode));
    q.bind(QStringLiteral("x2"), ctx.settings.GenAccLevel - 1);
    q.open();
    for (; !q.eof(); q.next()) {
        CB11->addItem(q.field(0).asString());
        CB22->addItem(q.field(1).asString());
    }
    // Leaves no group chosen at the start. Edit8 is filled only when the operator picks a group,
    // so it is still empty and query sets no group.
    CB11->setCurrentIndex(-1);
    statements::fillCurrencies(ctx, ComboBox1, cbbXE73);
    CasaDecimalp = statements::decimalsOf(ComboBox1, cbbXE73, ctx.places);
}

statements::VendorBalanceQuery TVendorStatementAll::query() const
{
    // Reads the boxes without checks or messages; an empty currency is passed on as it is. It
    // changes nothing, so B1Click can call it a second time to note what was shown.
    statements::VendorBalanceQuery q;
    q.currency = ComboBox1->currentText().trimmed().toUpper();
    // Without the tick no end date is set, even though dtp2 always shows one.
    if (chk1->isChecked())
        q.to = dtp2->date();
    // Edit8 serves as the sign that a group was picked, since it gets its text in the handler of
    // CB11.
    if (!Edit8->text().isEmpty())
        q.groupPrefix = CB11->currentText().trimmed();
    q.zeroValues = CheckBox1->isChecked();
    return q;
}

void TVendorStatementAll::B1Click()
{
    auto o = statements::vendorBalances(context(), query());
    if (!vui::showOutcome(this, o))
        return;
    rows_ = std::move(o.numbers);
    // Noted only after a good answer, so shown_ describes the rows in rows_. MnOpenBalanceClick
    // relies on that pairing.
    shown_ = query();
    CasaDecimalp = statements::decimalsOf(ComboBox1, cbbXE73, CasaDecimalp);
    reportui::showRows(DBGrid1, rows_.size());
    // Puts the current row on the last line: 40 rows give row 39. An empty list would give -1,
    // hence the check.
    if (!rows_.isEmpty())
        DBGrid1->setCurrentRow(int(rows_.size()) - 1);
}

vrep::Report TVendorStatementAll::report() const
{
    // Printing and saving to PDF both take the report from here, so the two agree. It prints the
    // balance alone, and so adds up just that one column.
    Amount balance;
    for (const PartyBalance& p : rows_)
        balance += p.balance;
    const vrep::Columns cols =
        vrep::Columns{{8, Qt::AlignHCenter}, {24, Qt::AlignHCenter}, {80}, {14, Qt::AlignHCenter}, {30, vrep::AlignAmount}}
            .fitted(190);
    // The report is returned to the caller, so its row function holds its own copy of the rows
    // instead of reaching into the window.
    const QVector<PartyBalance> rows = rows_;
    return balanceReport(QStringLiteral("كشف حساب جميع المزودين"),
                         {QStringLiteral("ر.م"), QStringLiteral("رقم المزود"), QStringLiteral("الاســــــــــــم"),
                          QStringLiteral("العملة"), QStringLiteral("الرصيد")},
                         cols, {{context().operatorId}}, int(rows.size()),
                         [rows](int i) {
                             return QList<vrep::Cell>{QString::number(i + 1), rows[i].account, rows[i].name,
                                                      rows[i].currency, amountText(rows[i].balance)};
                         },
                         {QString(), QString(), QString(), QString(), amountText(balance)});
}

void TVendorStatementAll::B2Click() { print(report()); }

void TVendorStatementAll::SavetoPDF1Click()
{
    const QString path = vui::saveFileName(this, QStringLiteral("Save to PDF"), QStringLiteral("vendorbalances.pdf"),
                                           QStringLiteral("PDF (*.pdf)"));
    // An empty path means that no file was chosen, so nothing is rendered or written.
    if (path.isEmpty())
        return;
    QString error;
    // writePdf answers false on failure and leaves the reason in error, which is shown as it is.
    // Success passes without a message.
    if (!vrep::render(report()).writePdf(path, &error))
        vui::messageDlg(error, vui::MsgType::Error, vui::mbOK);
}

void TVendorStatementAll::B4Click()
{
    if (rows_.isEmpty())
        return;
    QVector<QVariantList> out;
    // Six values for the six headings, in the same order. The account goes out as vendorid; the
    // code column of the grid is not exported.
    for (const PartyBalance& p : rows_)
        out.append({p.account, p.name, p.currency, p.debit.toString(), p.credit.toString(), p.balance.toString()});
    vsheet::ExportOptions options;
    options.title = QStringLiteral("VendorBalances");
    options.headings = {QStringLiteral("vendorid"), QStringLiteral("vendorname"), QStringLiteral("Curr."),
                        QStringLiteral("Debit"), QStringLiteral("Credit"), QStringLiteral("Balance")};
    options.firstColumn = 2;
    exportRows(out, options);
}

void TVendorStatementAll::DBGrid1DblClick()
{
    const int r = DBGrid1->currentRow();
    if (r < 0 || r >= rows_.size())
        return;
    // Both menu entries must be enabled; if either is off, the double click does nothing and gives
    // no message.
    if (MF && !(MF->menuItemEnabled(QStringLiteral("R19")) && MF->menuItemEnabled(QStringLiteral("AA4"))))
        return;
    statements::VendorCall call;
    call.code = 1;
    call.account = rows_[r].party;
    call.currency = rows_[r].currency;
    statements::openVendorStatement(call);
}

void TVendorStatementAll::MnOpenBalanceClick()
{
    const core::Context& ctx = context();
    if (!carryAllowed(ctx, ComboBox1, cbb3))
        return;
    // The currency and conditions of the list as it was shown, not the boxes
    // changed since.
    const statements::VendorBalanceQuery q = shown_.currency.isEmpty() ? query() : shown_;
    const QString target = cbb3->currentText().trimmed();
    // Taken from dtp2 whether or not chk1 is ticked, unlike the query's end date, which is set
    // only with the tick.
    const QDate day = dtp2->date();
    B1->setEnabled(false);
    runCarry(this, [&] { return statements::carryVendors(ctx, target, q, day); });
    B1->setEnabled(true);
}

// ============================================================ maximum debt

TMaxDebitRep::TMaxDebitRep(QWidget* parent) : reportui::ReportWindow(parent)
{
    setObjectName(QStringLiteral("MaxDebitRep"));
    setWindowTitle(QStringLiteral("الحد الاقصى للمديونية"));
    setLayoutDirection(Qt::RightToLeft);
    resize(900, 600);
    DTP2 = makeDateBox("DTP2");
    B1 = makeButton("B1", QStringLiteral("عرض"));
    BitBtn2 = makeButton("BitBtn2", QStringLiteral("طباعة"));
    BitBtn1 = makeButton("BitBtn1", QStringLiteral("الى الاكسل"));
    BitBtn3 = makeButton("BitBtn3", QStringLiteral("خروج"));
    DBGrid1 = makeGrid("DBGrid1");
    addTopRow({{QStringLiteral("حتى تاريخ"), DTP2}}, {B1, BitBtn2, BitBtn1, BitBtn3});
    addBody(DBGrid1);
    // Asked once, while the window is built, and copied into the readers, so the five amount
    // columns keep these places as long as the window lives.
    const int places = this->places();
    // The lambda has the same name as the namespace money. Inside it money::shown still means the
    // namespace, because a name before :: is looked up only among namespaces and types.
    auto money = [this, places](Amount statements::DebtOverLimit::*m) {
        return [this, m, places](int r) { return money::shown(rows_[r].*m, places, money::Shown::Grouped); };
    };
    DBGrid1->gridModel()->setColumns({
        {QStringLiteral("AgencyID"), QStringLiteral("رقم الجهة"), [this](int r) { return QString::number(rows_[r].party); }},
        {QStringLiteral("Agency"), QStringLiteral("اسم الجهة"), [this](int r) { return rows_[r].name; }},
        {QStringLiteral("Debit"), QStringLiteral("مدين"), money(&statements::DebtOverLimit::debit), true},
        {QStringLiteral("Credit"), QStringLiteral("دائن"), money(&statements::DebtOverLimit::credit), true},
        {QStringLiteral("Debt"), QStringLiteral("المديونية"), money(&statements::DebtOverLimit::debt), true},
        {QStringLiteral("maxdebit"), QStringLiteral("الحد الاقصى"), money(&statements::DebtOverLimit::limit), true},
        {QStringLiteral("Excess"), QStringLiteral("الزيادة"), money(&statements::DebtOverLimit::excess), true},
    });
    // Every listed customer is over the limit: each row marked.
    DBGrid1->gridModel()->rowKind = [](int) { return vui::RowGridModel::RowKind::Marked; };
    // This window puts the action in no popup; menuItem adds it to the form, so Escape works as a
    // shortcut all the same.
    QAction* N1 = menuItem(this, "N1", QStringLiteral("اغلاق"), QKeySequence(Qt::Key_Escape));
    vui::connect(N1, &QAction::triggered, this, [this] { Close(); });
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    vui::connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    vui::connect(BitBtn3, &QPushButton::clicked, this, [this] { Close(); });
    vui::onEnter(DTP2, [this] { B1->setFocus(); });
}

void TMaxDebitRep::FormShow()
{
    DTP2->setDate(reportui::today());
    DTP2->setFocus();
}

void TMaxDebitRep::B1Click()
{
    B1->setEnabled(false);
    // The rows come back directly and not inside an outcome, so there is nothing to show before
    // they are stored. When no customer is over the limit the list becomes empty and the grid is
    // cleared with it.
    rows_ = statements::debtsOverLimit(context(), DTP2->date());
    B1->setEnabled(true);
    reportui::showRows(DBGrid1, rows_.size());
}

void TMaxDebitRep::BitBtn2Click()
{
    // Only debt and excess are added up. The column of limits keeps an empty cell in the line of
    // sums, which still needs its six entries to stay under the right headings.
    Amount debt, excess;
    for (const auto& r : rows_) {
        debt += r.debt;
        excess += r.excess;
    }
    const vrep::Columns cols = vrep::Columns{{8, Qt::AlignHCenter}, {16, Qt::AlignHCenter}, {60}, {30, vrep::AlignAmount},
                                            {30, vrep::AlignAmount}, {30, vrep::AlignAmount}}
                                   .fitted(190);
    // A copy for the row function, so showing another date does not alter a report already made.
    const QVector<statements::DebtOverLimit> rows = rows_;
    print(balanceReport(QStringLiteral("الحد الاقصى للمديونية"),
                        {QStringLiteral("ر.م"), QStringLiteral("رقم الجهة"), QStringLiteral("اسم الجهة"),
                         QStringLiteral("المديونية"), QStringLiteral("الحد الاقصى"), QStringLiteral("الزيادة")},
                        cols, {{QStringLiteral("حتى تاريخ ") + DTP2->date().toString(QStringLiteral("yyyy/MM/dd")), true}},
                        int(rows.size()),
                        [rows](int i) {
                            return QList<vrep::Cell>{QString::number(i + 1), QString::number(rows[i].party), rows[i].name,
                                                     amountText(rows[i].debt), amountText(rows[i].limit),
                                                     amountText(rows[i].excess)};
                        },
                        {QString(), QString(), QString(), amountText(debt), QString(), amountText(excess)}));
}

void TMaxDebitRep::BitBtn1Click() { exportGrid(DBGrid1, QStringLiteral("MaxDebit")); }

namespace statements {

// Turns one balance row into a request for that customer's statement, taking party and currency
// from the row so that the statement speaks of the balance the reminder names. The last field of
// the party entry is left empty. The export's outcome goes back unchanged, so its failure reaches
// N4Click, which then sends no mail.
core::Outcome<QString> reminderStatementPdf(const core::Context& ctx, const PartyBalance& row, const QDate& from,
                                            const QDate& to, const QString& desktop)
{
    CustomerStatementPdf request;
    request.party = PartyEntry{QString::number(row.party), row.name, row.account, row.phone, row.email, {}};
    request.currency = row.currency;
    request.from = from;
    request.to = to;
    request.userSign = ctx.userSign;
    return exportCustomerStatementPdf(ctx, request, desktop);
}

} // namespace statements

// ====================================================== balances by invoices

TinvComp_Madionia::TinvComp_Madionia(QWidget* parent) : reportui::ReportWindow(parent)
{
    setObjectName(QStringLiteral("invComp_Madionia"));
    setWindowTitle(QStringLiteral("ارصدة جميع الجهات بالفواتير"));
    setLayoutDirection(Qt::RightToLeft);
    resize(900, 600);

    DTP2 = makeDateBox("DTP2");
    RB1 = new QRadioButton(QStringLiteral("عرض الفواتير الغير مسواة"), this);
    RB1->setObjectName(QStringLiteral("RB1"));
    RB1->setChecked(true);
    RB2 = new QRadioButton(QStringLiteral("عرض الكل"), this);
    RB2->setObjectName(QStringLiteral("RB2"));
    // Qt treats radio buttons of one parent as a single set, so without groups of their own
    // choosing RG2 would switch RB1 off. The two groups keep the view and the bound apart.
    auto* views = new QButtonGroup(this);
    views->addButton(RB1);
    views->addButton(RB2);
    RG2 = new QRadioButton(QStringLiteral("رصيد  اكبر من "), this);
    RG2->setObjectName(QStringLiteral("RG2"));
    RG22 = new QRadioButton(QStringLiteral("رصيد أقل  من "), this);
    RG22->setObjectName(QStringLiteral("RG22"));
    // Neither bound is chosen at first; once one is, one of the two stays.
    auto* bounds = new QButtonGroup(this);
    bounds->addButton(RG2);
    bounds->addButton(RG22);
    E2 = new QLineEdit(this);
    E2->setObjectName(QStringLiteral("E2"));
    E2->setMaximumWidth(110);
    B1 = makeButton("B1", QStringLiteral("عرض"));
    BitBtn2 = makeButton("BitBtn2", QStringLiteral("طباعة"));
    BitBtn3 = makeButton("BitBtn3", QStringLiteral("خروج"));
    DBGrid1 = makeGrid("DBGrid1");

    auto* row1 = new QHBoxLayout;
    row1->addWidget(new QLabel(QStringLiteral("حتى تاريخ"), this));
    row1->addWidget(DTP2);
    row1->addStretch();
    for (QPushButton* b : {B1, BitBtn2, BitBtn3})
        row1->addWidget(b);
    auto* row2 = new QHBoxLayout;
    // The type is spelled out because radio buttons and a line edit have different pointer types,
    // and a bare list of them would not compile.
    for (QWidget* w : std::initializer_list<QWidget*>{RB1, RB2, RG2, RG22, E2})
        row2->addWidget(w);
    row2->addStretch();
    column()->addLayout(row1);
    column()->addLayout(row2);
    addBody(DBGrid1);

    auto money = [this](Amount PartyBalance::*m) {
        // Uses three places for each currency, so lines of different currencies line up alike.
        return [this, m](int r) { return statements::shownAmount(rows_[r].*m, 3); };
    };
    DBGrid1->gridModel()->setColumns({
        {QStringLiteral("Agencyid"), QStringLiteral("رقم الجهة"), [this](int r) { return QString::number(rows_[r].party); }},
        {QStringLiteral("Agency"), QStringLiteral("الجهــــــــــــــــــــة"), [this](int r) { return rows_[r].name; }},
        // Each currency of a customer is a line of its own.
        {QStringLiteral("xcurr"), QStringLiteral("العملة"), [this](int r) { return rows_[r].currency; }},
        {QStringLiteral("debit"), QStringLiteral("مدين"), money(&PartyBalance::debit), true},
        {QStringLiteral("credit"), QStringLiteral("دائن"), money(&PartyBalance::credit), true},
        {QStringLiteral("Balance"), QStringLiteral("الرصيد"), money(&PartyBalance::balance), true},
    });
    // A customer in credit is drawn as the settled lines are.
    DBGrid1->gridModel()->rowKind = [this](int r) {
        // Strictly above zero: a balance of 0.001 is marked, while zero and negative balances stay
        // plain.
        return rows_[r].balance > Amount() ? vui::RowGridModel::RowKind::Marked : vui::RowGridModel::RowKind::Plain;
    };
    const vui::CloseMenu close = vui::addCloseMenu(this);
    close.item->setObjectName(QStringLiteral("Esc1"));

    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    vui::connect(BitBtn3, &QPushButton::clicked, this, [this] { Close(); });
    vui::connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { DBGrid1TitleClick(c); });
    vui::onEnter(DTP2, [this] { B1->setFocus(); });
}

void TinvComp_Madionia::FormShow()
{
    DTP2->setDate(reportui::today());
    DTP2->setFocus();
}

void TinvComp_Madionia::B1Click()
{
    statements::InvoiceBalanceQuery q;
    q.to = DTP2->date();
    q.unsettledOnly = RB1->isChecked();
    // With neither button checked there is no bound. The text of E2 goes along in each case as
    // typed, so reading it is left to invoiceBalances, whose refusal comes back through the
    // outcome.
    q.bound = RG2->isChecked()    ? statements::StoredBound::AtLeast
              : RG22->isChecked() ? statements::StoredBound::AtMost
                                  : statements::StoredBound::None;
    q.boundText = E2->text();
    B1->setEnabled(false);
    auto o = statements::invoiceBalances(context(), q);
    B1->setEnabled(true);
    if (!vui::showOutcome(this, o))
        return;
    // Reached only after a good answer, so a failed read leaves the earlier list in place. The new
    // rows come in the query's order and are sorted before the grid is told of them.
    rows_ = std::move(o.numbers);
    // A list shown again keeps the order the operator chose.
    if (!sortedBy_.isEmpty())
        statements::sortBalances(rows_, sortedBy_);
    reportui::showRows(DBGrid1, rows_.size());
}

void TinvComp_Madionia::DBGrid1TitleClick(int column)
{
    const QList<vui::RowGridModel::Column>& columns = DBGrid1->gridModel()->columns();
    if (rows_.isEmpty() || column < 0 || column >= columns.size())
        return;
    // The column's key is kept and not its position. B1Click sorts by it at the next reading, and
    // as long as no title has been clicked it is empty and the query's order stands.
    sortedBy_ = columns[column].name;
    statements::sortBalances(rows_, sortedBy_);
    reportui::showRows(DBGrid1, rows_.size());
    DBGrid1->gridModel()->setHighlightedColumn(column);
}

void TinvComp_Madionia::BitBtn2Click()
{
    const auto [debit, credit, balance] = sumsOf(rows_);
    // The sums are a figure only when every line is of one currency.
    bool oneCurrency = true;
    // Each currency is compared with that of the first row: JOD, JOD, USD turns the flag off and
    // leaves the three sums blank. With no rows the loop does not run, so constFirst is not called
    // on an empty list, and the sums print as zero.
    for (const PartyBalance& p : rows_)
        oneCurrency = oneCurrency && p.currency == rows_.constFirst().currency;
    const auto sum = [oneCurrency](const Amount& a) { return oneCurrency ? amountText(a) : QString(); };
    // Seven columns, adding up to 178 before fitting. The currency has one of its own here, as a
    // customer can appear on several lines that differ in it.
    const vrep::Columns cols = vrep::Columns{{8, Qt::AlignHCenter}, {16, Qt::AlignHCenter}, {58}, {12, Qt::AlignHCenter},
                                            {28, vrep::AlignAmount}, {28, vrep::AlignAmount}, {28, vrep::AlignAmount}}
                                   .fitted(190);
    const QVector<PartyBalance> rows = rows_;
    print(balanceReport(RB1->isChecked() ? QStringLiteral("ارصدة جميع الجهات بالفواتير الغير مسواة")
                                         : QStringLiteral("ارصدة جميع الجهات بالفواتير "),
                        {QStringLiteral("ر.م"), QStringLiteral("رقم الجهة"), QStringLiteral("اسم الجهة"),
                         QStringLiteral("العملة"), QStringLiteral("مدين"), QStringLiteral("دائن"),
                         QStringLiteral("الرصيد")},
                        cols, {{QStringLiteral("حتى تاريخ") + QStringLiteral(" ") + DTP2->date().toString(QStringLiteral("yyyy/MM/dd")), true}},
                        int(rows.size()),
                        [rows](int i) {
                            const PartyBalance& p = rows[i];
                            return QList<vrep::Cell>{QString::number(i + 1), QString::number(p.party), p.name,
                                                     p.currency, amountText(p.debit), amountText(p.credit),
                                                     amountText(p.balance)};
                        },
                        {QString(), QString(), QString(), QString(), sum(debit), sum(credit), sum(balance)}));
}
