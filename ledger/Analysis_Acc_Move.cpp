/*
 * Shows one account's ledger lines or its balances over a period, with totals, printing, export
 * and reconciliation marks. `B1Click` freezes the boxes into `shown_` and `readLedger` loads
 * `ledger_`; `BitBtn1Click` does the same through `balancesShown_` and `balances_`. `Rep`
 * remembers which of the two was asked for last, and `B3Click` prints by it. Marking, printing and
 * export work from the frozen request and loaded lines, not from what the boxes hold later. The
 * first part holds the tick-list box and the helpers that open the journal entry and the account
 * pickers.
 */
#include "ledger/Analysis_Acc_Move.h"

#include "ledger/Acc_Search_Frm.h"
#include "ledger/Analysis_Acc_Move2.h"
#include "ledger/GLEntry.h"
#include "ledger/LedgerForms.h"
#include "ledger/tvAcc_Chart.h"
#include "platform/report/Output.h"
#include "platform/report/Report.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/ShowOutcome.h"
#include "platform/win/Win.h"
#include "refdata/core/Currencies.h"
#include "shell/FormTable.h"
#include "shell/Lookups.h"
#include "shell/MF.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

using namespace accountledger;

vui::FormRef<TAnalysis_Acc_Move> Analysis_Acc_Move;

namespace ledgerui {

// ---------------------------------------------------------------- check-list

CheckListEdit::CheckListEdit(const QStringList& items, QWidget* parent) : QLineEdit(parent)
{
    // The text is only a summary of the ticks, rebuilt by `updateText`, so typing into the box is
    // barred.
    setReadOnly(true);
    popup_ = new QFrame(this, Qt::Popup);
    popup_->setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(popup_);
    layout->setContentsMargins(0, 0, 0, 0);
    list_ = new QListWidget(popup_);
    layout->addWidget(list_);
    setItems(items);
    // Connected after the first `setItems`, which refreshes the text itself; from here on each
    // changed tick rewrites it.
    vui::connect(list_, &QListWidget::itemChanged, this, [this] { updateText(); });
    vui::connect(list_, &QListWidget::itemClicked, this, [](QListWidgetItem* item) {
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
}

void CheckListEdit::setItems(const QStringList& items)
{
    {
        // Without the blocker every `setCheckState` below would signal a change and rebuild the
        // text from a half-filled list. The block ends before `updateText`, which then runs once
        // over the complete list.
        const QSignalBlocker quiet(list_);
        list_->clear();
        for (const QString& text : items) {
            auto* item = new QListWidgetItem(text, list_);
            // Toggled by a click anywhere on the item (below), not by the box alone,
            // so that one click never toggles twice.
            item->setFlags(Qt::ItemIsEnabled);
            item->setCheckState(Qt::Unchecked);
        }
    }
    updateText();
}

int CheckListEdit::count() const { return list_->count(); }

// An index outside the list has no item and counts as unticked, so callers need no range check.
bool CheckListEdit::isChecked(int index) const
{
    const QListWidgetItem* item = list_->item(index);
    return item && item->checkState() == Qt::Checked;
}

void CheckListEdit::setChecked(int index, bool checked)
{
    if (QListWidgetItem* item = list_->item(index))
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

int CheckListEdit::checkedCount() const { return static_cast<int>(checkedIndexes().size()); }

// Row numbers in ascending order. In `edt4` the rows carry the texts 0 to 12 in order, so a row
// number there is also the tag's value.
QList<int> CheckListEdit::checkedIndexes() const
{
    QList<int> out;
    for (int i = 0; i < list_->count(); ++i)
        if (isChecked(i))
            out << i;
    return out;
}

// Joins the ticked texts in list order, whatever order they were ticked in: ticking 3 and then 0
// shows "0 , 3". No ticks leave the box empty.
void CheckListEdit::updateText()
{
    QStringList ticked;
    for (int i = 0; i < list_->count(); ++i)
        if (isChecked(i))
            ticked << list_->item(i)->text();
    setText(ticked.join(QStringLiteral(" , ")));
}

void CheckListEdit::showList()
{
    // The list takes the width of the box but not less than 80 pixels, so a narrow box still opens
    // a usable list, placed right under its lower edge.
    popup_->resize(qMax(width(), 80), 220);
    popup_->move(mapToGlobal(QPoint(0, height())));
    popup_->show();
    list_->setFocus();
}

void CheckListEdit::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        showList();
}

void CheckListEdit::keyPressEvent(QKeyEvent* event)
{
    // Down and Space open the list from the keyboard; other keys keep their usual effect in a
    // read-only box.
    if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Space) {
        showList();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// ---------------------------------------------------------------- small helpers

void applyLook(QLineEdit* box, Look look) { reportui::paintTotal(box, look == Look::Lime); }

// A handler that returns true swallows the key. Digits pass, and so does a first point; in "12.5"
// another point is swallowed unless the selected text contains the existing one, because typing
// then replaces it.
void makeAccountBox(QLineEdit* box)
{
    vui::onKeyPress(box, [box](QKeyEvent* e) {
        if (!vui::isDigitKey(e, QStringLiteral(".")))
            return true;
        // One decimal point; a selection that holds the point may be typed over.
        return e->text() == QLatin1String(".") && box->text().contains(QLatin1Char('.'))
               && !box->selectedText().contains(QLatin1Char('.'));
    });
}

// Returns null when the entry form cannot be created; otherwise the form is already shown, in
// modification mode, with the entry asked for.
vui::Form* openJournalEntry(const QDate& xdate, int entityNo)
{
    auto* f = qobject_cast<TGLEntry*>(createForm(QStringLiteral("TGLEntry")));
    if (!f)
        return nullptr;
    f->showEmbedded();
    // Ticking the modification mode runs the form's show steps again, so
    // the date and number are set only afterwards.
    f->RB2->setChecked(true);
    f->E8->setDate(xdate);
    f->E1->setText(QString::number(entityNo));
    // Setting the text in code does not move the focus, so the step that normally follows leaving
    // `E1` is called by hand. It comes after both date and number are in place.
    f->E1Exit();
    return f;
}

// True means that the chart was opened, not that an account was picked; the pick itself is written
// straight into the receiving form's boxes while the chart is open.
bool openChartPicker(int callerCode)
{
    auto* f = qobject_cast<TtvAcc_Chart*>(createForm(QStringLiteral("TtvAcc_Chart")));
    if (!f)
        return false;
    f->CallerID = callerCode;
    // Keeps the form alive after closing, so that the `delete` after `ShowModal` is the only one.
    f->setFreeOnClose(false);
    f->ShowModal();
    delete f;
    return true;
}

bool openAccountSearch(int place)
{
    auto* f = qobject_cast<TAcc_Search_Frm*>(createForm(QStringLiteral("TAcc_Search_Frm")));
    if (!f)
        return false;
    // The code has to be in place before the modal loop starts, since a double-click inside it
    // already reads `PLACE`.
    f->PLACE = place;
    f->setFreeOnClose(false);
    f->ShowModal();
    delete f;
    return true;
}

} // namespace ledgerui

// ================================================================ the form

namespace {


const QString reportDateFormat = QStringLiteral("yyyy/MM/dd");

using ledgerui::boldRuled;
using ledgerui::headStyle;
using ledgerui::ruled;

} // namespace

TAnalysis_Acc_Move::TAnalysis_Acc_Move(QWidget* parent) : reportui::ReportWindow(parent)
{
    setObjectName(QStringLiteral("Analysis_Acc_Move"));
    setWindowTitle(QStringLiteral("عرض حساب تحليلي"));
    resize(1100, 620);

    QVBoxLayout* layout = column();

    QGridLayout* top = ledgerui::addAccountAndPeriod(this, layout);
    lblAccNo->setCursor(Qt::PointingHandCursor);
    // A label has no click signal, so its mouse releases are caught in `eventFilter`.
    lblAccNo->installEventFilter(this);
    cbb2 = new QComboBox(this);
    cbb2->setObjectName(QStringLiteral("cbb2"));
    // Hidden, yet needed by both views: it holds the currency of the balances view, and an empty
    // one makes `B1Click` refuse as well.
    XE7 = new QComboBox(this);
    XE7->setObjectName(QStringLiteral("XE7"));
    XE7->hide();
    top->addWidget(new QLabel(QStringLiteral("العملة"), this), 2, 0);
    top->addWidget(cbb2, 2, 1);

    auto* states = new QGroupBox(this);
    auto* statesLayout = new QHBoxLayout(states);
    rb1 = new QRadioButton(QStringLiteral("عرض الغير مسواة"), states);
    rb1->setObjectName(QStringLiteral("rb1"));
    rb3 = new QRadioButton(QStringLiteral("عرض المسواة"), states);
    rb3->setObjectName(QStringLiteral("rb3"));
    rb2 = new QRadioButton(QStringLiteral("عرض الكل"), states);
    rb2->setObjectName(QStringLiteral("rb2"));
    rb2->setChecked(true);
    statesLayout->addWidget(rb1);
    statesLayout->addWidget(rb3);
    statesLayout->addWidget(rb2);
    top->addWidget(states, 2, 2, 1, 3);

    chk1 = new QCheckBox(QStringLiteral("الوسم"), this);
    chk1->setObjectName(QStringLiteral("chk1"));
    QStringList tagItems;
    // The texts run from 0 to 12 without gaps so that row and tag number agree; `request` and
    // `N1Click` pass on row indexes as tags.
    for (int i = 0; i <= 12; ++i)
        tagItems << QString::number(i);
    edt4 = new ledgerui::CheckListEdit(tagItems, this);
    edt4->setObjectName(QStringLiteral("edt4"));
    top->addWidget(chk1, 3, 0);
    top->addWidget(edt4, 3, 1, 1, 2);

    ledgerui::addButtons(this, layout);
    ledgerui::addPages(this, layout);

    auto* totals = new QGridLayout;
    layout->addLayout(totals);
    ledgerui::makeTotals(this);
    lbl4 = new QLabel(QStringLiteral("القيود المسواة"), this);
    lbl4->setObjectName(QStringLiteral("lbl4"));
    edt1 = ledgerui::makeTotalBox(this, "edt1");
    edt2 = ledgerui::makeTotalBox(this, "edt2");
    edt3 = ledgerui::makeTotalBox(this, "edt3");
    totals->addWidget(new QLabel(QStringLiteral("كل القيـــــــــود"), this), 0, 0);
    totals->addWidget(Edit1, 0, 1);
    totals->addWidget(Edit2, 0, 2);
    totals->addWidget(Edit3, 0, 3);
    totals->addWidget(lblSide, 0, 4);
    totals->addWidget(lbl4, 1, 0);
    totals->addWidget(edt1, 1, 1);
    totals->addWidget(edt2, 1, 2);
    totals->addWidget(edt3, 1, 3);

    EE6 = new QComboBox(this);
    EE6->setObjectName(QStringLiteral("EE6"));
    EE6->hide();
    EE7 = new QComboBox(this);
    EE7->setObjectName(QStringLiteral("EE7"));
    EE7->hide();
    // The two lists mirror each other's index. This does not loop, because setting the index a
    // list already has emits no signal.
    vui::connect(EE6, &QComboBox::currentIndexChanged, this, [this](int i) { EE7->setCurrentIndex(i); });
    vui::connect(EE7, &QComboBox::currentIndexChanged, this, [this](int i) { EE6->setCurrentIndex(i); });

    // ---- the grids
    using Col = vui::RowGridModel::Column;
    // The column functions hold a reference to the member and read it whenever a cell is drawn.
    // Whoever replaces `ledger_` must therefore reset the grid's row count at once, as
    // `fillLedgerGrid` does, or old row numbers would index the new lines.
    const auto& L = ledger_;
    DBGrid2->gridModel()->setColumns({
        Col{"EntityNo", "ر. القيد", [&L](int r) { return QString::number(L.lines[r].entityNo); }},
        Col{"docno", "المستند", [&L](int r) { return L.lines[r].docno; }},
        Col{"XDate", "التاريخ", [&L](int r) { return vui::formatDate(L.lines[r].xdate); }},
        Col{"tag1x", "الوسم", [&L](int r) { return QString::number(L.lines[r].tag); }},
        Col{"AccNo", "ر.الحساب", [&L](int r) { return L.lines[r].accNo; }},
        Col{"aname", "اسم الحســــــــاب", [&L](int r) { return L.lines[r].accName; }},
        Col{"xcurr", "العملة", [&L](int r) { return L.lines[r].xcurr; }},
        Col{"Madeen", "مدين", [&L](int r) { return money::shown(L.lines[r].debit, ledgerui::places()); }, true},
        Col{"Daeen", "دائن", [&L](int r) { return money::shown(L.lines[r].credit, ledgerui::places()); }, true},
        Col{"moredesc", "البيــــان", [&L](int r) { return L.lines[r].moredesc; }},
        Col{"description", "شرح القيد", [&L](int r) { return L.lines[r].description; }},
        Col{"chequeno", "رقم الصك", [&L](int r) { return L.lines[r].chequeNo; }},
        Col{"bank", "المصرف", [&L](int r) { return L.lines[r].bank; }},
        Col{"xrate", "س. صرف", [&L](int r) { return L.lines[r].xrate.toString(); }, true},
        Col::ticks("reconcil", "تسوية", [&L](int r) { return L.lines[r].reconciled; }),
    });
    DBGrid2->gridModel()->highlighted = [&L](int r) { return L.lines[r].reconciled; };

    // The same rule holds for `balances_`: its row count is reset in `readBalances`, directly
    // after loading.
    const auto& B = balances_;
    DBGrid1->gridModel()->setColumns(ledgerui::balanceColumns(B, money::Shown::Grouped) + QList<Col>{
        Col{"xcurr", "العملة", [&B](int r) { return B.lines[r].xcurr; }},
        Col{"xrate", "س. الصرف", [&B](int r) { return B.lines[r].xrate.toString(); }, true},
        Col{"amount", "القيمة", [&B](int r) { return money::shown(B.lines[r].amount, ledgerui::places()); }, true},
    });

    // ---- menus
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addAction(QStringLiteral("تحديد / الغاء تحديد"));
    N1->setObjectName(QStringLiteral("N1"));
    DBGrid2->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view the signal gives the point in viewport coordinates, so it is mapped
    // from the viewport; mapping from the grid would shift the menu by the size of its headers.
    vui::connect(DBGrid2, &QWidget::customContextMenuRequested, this,
                 [this](const QPoint& at) { PopupMenu1->popup(DBGrid2->viewport()->mapToGlobal(at)); });
    vui::connect(N1, &QAction::triggered, this, [this] { N1Click(); });

    F41 = ledgerui::addSearchMenu(this, PopupMenu2, "PopupMenu2", [this] { F41Click(); });

    // ---- handlers
    ledgerui::connectCommon(this);
    ledgerui::chainEnter({E1, DTP1, DTP2, cbb2, B1});
    vui::connect(chk1, &QCheckBox::clicked, this, [this] { chk1Click(); });
    // Leaving the ticked box by keyboard leads to the tag list too, whatever comes next in the tab
    // order.
    vui::onExit(chk1, [this] {
        if (chk1->isChecked())
            edt4->setFocus();
    });
    vui::onExit(edt4, [this] { edt4Exit(); });
    vui::onDblClick(DBGrid2, [this] { DBGrid2DblClick(); });

    // The lists and defaults are set here rather than on showing, so that an
    // opener (the trial balance) can fill the account, period and currency
    // before it shows the form.
    TMF::Guarded([this] {
        const QStringList codes = currencies::codes(company());
        cbb2->addItems(codes);
        XE7->addItems(codes);
    });
    // Adding items to an empty combo box selects the first one. Undoing that makes the operator
    // choose a currency, since `B1Click` refuses an empty one.
    cbb2->setCurrentIndex(-1);
    // Without the main form, or with a currency that is not in the list, the index is -1 and
    // nothing is selected.
    XE7->setCurrentIndex(MF ? XE7->findText(MF->GenxCurr) : -1);
    // The default period runs from today to 30 days ahead: opened on 1 March, it ends on 31 March.
    DTP1->setDate(ledgerui::today());
    DTP2->setDate(ledgerui::today().addDays(30));
}

TAnalysis_Acc_Move::~TAnalysis_Acc_Move() = default;

void TAnalysis_Acc_Move::FormShow()
{
    E1->setFocus();
}

bool TAnalysis_Acc_Move::FormKeyDown(QKeyEvent* event)
{
    return ledgerui::takeF4(event, [this] { F41Click(); });
}

// Returning true ends the handling of the label's release here; other events go on to the base
// form, which may have filters of its own.
bool TAnalysis_Acc_Move::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lblAccNo && event->type() == QEvent::MouseButtonRelease) {
        TMF::Guarded([this] { lblAccNoClick(); });
        return true;
    }
    return vui::Form::eventFilter(watched, event);
}

// Takes a copy of the boxes as they stand now. The tags are copied even when `chk1` is not ticked,
// and `useTags` says separately whether the box was. With neither `rb1` nor `rb3` chosen the view
// is `All`.
LedgerRequest TAnalysis_Acc_Move::request() const
{
    LedgerRequest r;
    r.accNo = E1->text().trimmed();
    r.currency = cbb2->currentText();
    r.period = {CheckBox1->isChecked(), DTP1->date(), DTP2->date()};
    r.view = rb1->isChecked() ? View::Unreconciled : rb3->isChecked() ? View::Reconciled : View::All;
    r.useTags = chk1->isChecked();
    r.tags = edt4->checkedIndexes();
    return r;
}

// The name found here also serves as the check of the number: both views do nothing while `Edit4`
// is empty. The pick-lists fill `E1` and `Edit4` together and so do not depend on this step.
void TAnalysis_Acc_Move::E1Exit()
{
    Edit4->setText(GetAccountName(E1->text().trimmed()));
}

void TAnalysis_Acc_Move::chk1Click()
{
    if (chk1->isChecked())
        edt4->setFocus();
}

void TAnalysis_Acc_Move::edt4Exit()
{
    NumberOfCheckedItems = edt4->checkedCount();
}

// The three totals are zeroed before any check, so a refused request does not leave the sums of an
// earlier account on screen. With no account name it stops silently; with no currency it tells the
// operator.
void TAnalysis_Acc_Move::B1Click()
{
    const QString zero = ledgerui::zeroText();
    Edit1->setText(zero);
    Edit2->setText(zero);
    Edit3->setText(zero);
    if (Edit4->text().isEmpty())
        return;
    if (XE7->currentText().isEmpty() || cbb2->currentText().isEmpty()) {
        vui::messageDlg(QStringLiteral("يجب تحديد نوع العملة"), vui::MsgType::Error, vui::mbOK);
        return;
    }
    pages->setCurrentWidget(DBGrid2);
    // Directs `B3Click` to the ledger report; the balances view sets "2" instead.
    Rep = QStringLiteral("1");
    // The colours and side of the balances view belong to its figures only.
    for (QLineEdit* box : {Edit1, Edit2, Edit3})
        ledgerui::clearLook(box);
    lblSide->clear();
    for (QLineEdit* box : {edt1, edt2, edt3})
        box->setText(ledgerui::zeroText());

    // From here on the request is fixed. If the operator types another account without pressing
    // the button again, marking and printing still concern the account that is listed, under the
    // name kept beside it.
    shown_ = request();
    shownName_ = Edit4->text();
    if (shown_->view == View::Unreconciled)
        lbl4->setText(QStringLiteral("الغير مسواة"));
    else if (shown_->view == View::Reconciled)
        lbl4->setText(QStringLiteral("القيود المسواة"));
    readLedger();
}

// Needs `shown_` to be set. On refusal it returns false with `shown_` emptied, so a caller must
// not touch the request afterwards; `N1Click` leaves at that point for this reason.
bool TAnalysis_Acc_Move::readLedger()
{
    auto read = loadLedger(context(), *shown_);
    if (read.refused()) {
        // Nothing of the account is listed, printed or marked.
        ledger_ = Ledger();
        // Emptying the request is what stops marking, the ledger print and the export, since each
        // of them checks it first.
        shown_.reset();
        fillLedgerGrid();
        vui::showOutcome(this, read);
        return false;
    }
    ledger_ = std::move(read.numbers);
    fillLedgerGrid();

    // These boxes take the sums in `ledger_.all`, whichever state is chosen; the sums that depend
    // on the state go into the row of boxes below them.
    Edit1->setText(money::shown(ledger_.all.debit, ledgerui::places()));
    Edit2->setText(money::shown(ledger_.all.credit, ledgerui::places()));
    Edit3->setText(money::shown(ledger_.all.balance(), ledgerui::places()));
    // The state boxes add up the lines the list shows, in the list's amounts.
    if (const std::optional<Totals> state = ledger_.stateTotals(shown_->view)) {
        edt1->setText(money::shown(state->debit, ledgerui::places()));
        edt2->setText(money::shown(state->credit, ledgerui::places()));
        edt3->setText(money::shown(state->balance(), ledgerui::places()));
    }
    return true;
}

// Returns to the line marked last, found by its `sn`. If that line is no longer listed, or none
// was marked yet, the first row becomes current; an empty list has no current row.
void TAnalysis_Acc_Move::fillLedgerGrid()
{
    DBGrid2->gridModel()->reset(static_cast<int>(ledger_.lines.size()));
    const int place = SavePlace >= 0 ? ledger_.indexOfSn(SavePlace) : -1;
    DBGrid2->setCurrentRow(place >= 0 ? place : (ledger_.lines.isEmpty() ? -1 : 0));
}

// Toggles the mark of the current line and reads the ledger again, so that the lines, colours and
// sums all come from the database instead of being patched on screen.
void TAnalysis_Acc_Move::N1Click()
{
    const int row = DBGrid2->currentRow();
    // The row must be checked against the loaded lines before it is used as an index; -1 means
    // that no row is current.
    if (!shown_ || row < 0 || row >= ledger_.lines.size())
        return;
    // Counted afresh, because the stored number is otherwise updated only on leaving `edt4`. Two
    // or more ticked tags stop the marking here, whether or not `chk1` is ticked; the remaining
    // tag errors come back from `toggleMark` and get the same message.
    NumberOfCheckedItems = edt4->checkedCount();
    if (NumberOfCheckedItems > 1) {
        vui::messageDlg(QStringLiteral("يجب تحديد وسم واحد فقط"), vui::MsgType::Error, vui::mbOK);
        return;
    }
    const int sn = ledger_.lines[row].sn;
    const MarkResult result = toggleMark(company(), sn, chk1->isChecked(), edt4->checkedIndexes());
    if (result == MarkResult::TooManyTags || result == MarkResult::NoTag) {
        vui::messageDlg(QStringLiteral("يجب تحديد وسم واحد فقط"), vui::MsgType::Error, vui::mbOK);
        return;
    }
    // Must be set before `readLedger`, whose grid refill looks for it. The `sn` is kept and not
    // the row, because rows can shift: a line just marked may drop out of a list limited to
    // unreconciled ones.
    SavePlace = sn;
    if (!readLedger())
        return;
    if (shown_->view == View::All) {
        // Under "all" the state boxes show the reconciled lines of the same
        // rows, and their label says so.
        lbl4->setText(QStringLiteral("القيود المسواة"));
        edt1->setText(money::shown(ledger_.reconciled.debit, ledgerui::places()));
        edt2->setText(money::shown(ledger_.reconciled.credit, ledgerui::places()));
        edt3->setText(money::shown(ledger_.reconciled.balance(), ledgerui::places()));
    }
}

// Shows the balances in the currency of the hidden `XE7`, not the one chosen in `cbb2`. The
// ledger's own request stays untouched, so an export afterwards still gives the ledger lines.
void TAnalysis_Acc_Move::BitBtn1Click()
{
    ledgerui::clearTotals({Edit1, Edit2, Edit3, lblSide});
    if (Edit4->text().isEmpty())
        return;
    // Local amounts of one currency only: without it the sums would mix
    // every currency's lines.
    if (XE7->currentText().isEmpty()) {
        vui::messageDlg(QStringLiteral("يجب تحديد نوع العملة"), vui::MsgType::Error, vui::mbOK);
        return;
    }
    pages->setCurrentWidget(DBGrid1);
    Rep = QStringLiteral("2");
    // The account text is kept as a prefix, together with name, currency and period, so that a
    // later print repeats this request and not the current boxes.
    balancesShown_ = BalancesRequest{E1->text().trimmed(), Edit4->text(), XE7->currentText(),
                                     {CheckBox1->isChecked(), DTP1->date(), DTP2->date()}};
    readBalances();
    ledgerui::showTotals({Edit1, Edit2, Edit3, lblSide}, balances_.totals);
}

// Needs `balancesShown_` to be set. `GenBalance` becomes the balance of the last line, or zero
// when there are no lines; the emptiness check has to come first, as `last()` may not be called on
// an empty list.
void TAnalysis_Acc_Move::readBalances()
{
    balances_ = loadBalances(context(), balancesShown_->prefix, balancesShown_->currency, balancesShown_->period);
    GenBalance = balances_.lines.isEmpty() ? Amount() : balances_.lines.last().balance;
    DBGrid1->gridModel()->reset(static_cast<int>(balances_.lines.size()));
    DBGrid1->setCurrentRow(balances_.lines.isEmpty() ? -1 : 0);
}

// Prints whichever view was asked for last, and nothing if that request was refused or never made.
// The ledger is printed from the lines already loaded, while the balances are read again first,
// which also refreshes their grid.
void TAnalysis_Acc_Move::B3Click()
{
    if (Rep == QLatin1String("1") && shown_)
        printLedger();
    else if (Rep == QLatin1String("2") && balancesShown_) {
        readBalances();
        printBalances();
    }
}

void TAnalysis_Acc_Move::printLedger()
{
    // Lines and sums are copied, and the functions below capture them by value, so the report does
    // not depend on the form's members while it is drawn.
    const LedgerRequest req = *shown_;
    const QVector<LedgerLine> lines = ledger_.lines;
    const Totals sums = ledger_.listed;
    // Ten columns; the headings and the cells of each detail row must keep this order, since they
    // are matched by position alone.
    const vrep::Columns columns{{10, Qt::AlignCenter}, {16, Qt::AlignCenter}, {22, Qt::AlignCenter},
                                {28, vrep::AlignAmount}, {28, vrep::AlignAmount}, {30}, {40},
                                {50}, {26}, {25}};

    vrep::Report report = ledgerui::headedReport(
        ledgerui::reportHeading(QStringLiteral("حركة حساب تحليلي"), shownName_, req.accNo, req.period, true));
    report.setLandscape();
    report.rowCount = static_cast<int>(lines.size());
    report.columnHeader = [columns](vrep::Band& b, const vrep::PageInfo&) {
        b.row(columns,
              {"ر.م", "ر.القيد", "التاريخ", "مدين", "دائن", "رقم المستند", "البيــــان", "شرح القيد", "المصرف",
               "رقم الصك"},
              headStyle());
    };
    report.detail = [lines, columns](vrep::Band& b, int row) {
        const LedgerLine& l = lines[row];
        b.row(columns,
              {QString::number(row + 1), QString::number(l.entityNo), vrep::ltr(l.xdate.toString(reportDateFormat)),
               vrep::ltr(money::shown(l.debit, ledgerui::places(), money::Shown::Plain)), vrep::ltr(money::shown(l.credit, ledgerui::places(), money::Shown::Plain)), l.docno, l.moredesc,
               l.description, l.bank, l.chequeNo},
              ruled());
    };
    report.summary = [columns, sums](vrep::Band& b) {
        const vrep::Style bold = boldRuled();
        // The label spans the first three columns, which puts the debit sum in the fourth and the
        // credit sum in the fifth, under their own headings.
        b.row(columns,
              {vrep::Cell(QStringLiteral("المجموع"), 3), vrep::ltr(money::shown(sums.debit, ledgerui::places(), money::Shown::Plain)),
               vrep::ltr(money::shown(sums.credit, ledgerui::places(), money::Shown::Plain))},
              bold);
        // The balance belongs to neither side, so its cell spans both amount columns after the
        // same three-column label.
        b.row(columns, {vrep::Cell(QStringLiteral("الرصيد"), 3), vrep::Cell(vrep::ltr(money::shown(sums.balance(), ledgerui::places(), money::Shown::Plain)), 2)},
              bold);
    };
    print(report);
}

void TAnalysis_Acc_Move::printBalances()
{
    const BalancesRequest req = *balancesShown_;
    const QVector<BalanceLine> lines = balances_.lines;
    const Totals sums = balances_.totals;
    // Eight columns, with a balance in the fifth that the ledger report does not have. Its summary
    // label spans only two, so the three sums fall into columns three to five.
    const vrep::Columns columns{{18, Qt::AlignCenter}, {22, Qt::AlignCenter}, {30, vrep::AlignAmount},
                                {30, vrep::AlignAmount}, {32, vrep::AlignAmount}, {30}, {50}, {60}};

    vrep::Report report = ledgerui::headedReport(
        ledgerui::reportHeading(QStringLiteral("حركة حساب تحليلي"), req.name, req.prefix, req.period, true));
    report.setLandscape();
    report.rowCount = static_cast<int>(lines.size());
    report.columnHeader = [columns](vrep::Band& b, const vrep::PageInfo&) {
        b.row(columns, {"ر.القيد", "التاريخ", "مدين", "دائن", "الرصيد", "المستند", "البيــــان", "شرح القيد"},
              headStyle());
    };
    report.detail = [lines, columns](vrep::Band& b, int row) {
        const BalanceLine& l = lines[row];
        b.row(columns,
              {QString::number(l.entityNo), vrep::ltr(l.xdate.toString(reportDateFormat)),
               vrep::ltr(money::shown(l.debit, ledgerui::places())), vrep::ltr(money::shown(l.credit, ledgerui::places())), vrep::ltr(money::shown(l.balance, ledgerui::places())),
               l.docno, l.moredesc, l.description},
              ruled());
    };
    report.summary = [columns, sums](vrep::Band& b) {
        const vrep::Style bold = boldRuled();
        b.row(columns,
              {vrep::Cell(QStringLiteral("الرصيد"), 2), vrep::ltr(money::shown(sums.debit, ledgerui::places())),
               vrep::ltr(money::shown(sums.credit, ledgerui::places())), vrep::ltr(money::shown(sums.balance(), ledgerui::places()))},
              bold);
    };
    print(report);
}

// Exports the ledger lines whichever page is in front; it needs only a ledger request that is
// still valid. An empty ledger passes no rows on, only the headings.
void TAnalysis_Acc_Move::BitBtn2Click()
{
    if (!shown_)
        return;
    QVector<QVariantList> rows;
    rows.reserve(ledger_.lines.size());
    for (const LedgerLine& l : ledger_.lines)
        rows.append({l.entityNo, l.xdate, money::shown(l.debit, ledgerui::places(), money::Shown::Plain), money::shown(l.credit, ledgerui::places(), money::Shown::Plain), l.moredesc, l.description,
                     l.docno, l.bank, l.chequeNo, l.tag, l.xcurr, money::shown(l.amount, ledgerui::places(), money::Shown::Plain)});
    // The twelve values of a row, the headings and the column kinds are matched by position, so a
    // new column has to be added to all three at the same place.
    vsheet::ExportOptions options;
    options.title = QStringLiteral("AccountLedger");
    options.headings = {QStringLiteral("رقم القيد"), QStringLiteral("التاريخ"), QStringLiteral("مدين"),
                        QStringLiteral("دائن"), QStringLiteral("البيان"), QStringLiteral("شرح القيد"),
                        QStringLiteral("رقم المستند"), QStringLiteral("المصرف"), QStringLiteral("رقم الصك"),
                        QStringLiteral("الوسم"), QStringLiteral("العملة"), QStringLiteral("القيمة")};
    // The data starts on the row right after the headings. With the first column at 4, the twelve
    // columns take up 4 to 15.
    options.headingRow = 5;
    options.firstRow = 6;
    options.firstColumn = 4;
    using K = vsheet::ColumnKind;
    options.kinds = {K::Auto, K::Date, K::Number, K::Number, K::Text, K::Text,
                     K::Text, K::Text, K::Text, K::Auto, K::Text, K::Number};
    exportRows(rows, options);
}

void TAnalysis_Acc_Move::DBGrid2DblClick()
{
    // The grid row is used as an index into the same lines that filled the grid, which holds
    // because both change together in `fillLedgerGrid`.
    ledgerui::openEntryAt(DBGrid2, ledger_.lines);
}

// Chart code 9: a pick in the tree fills `E1`, `Edit4` and the currency `cbb2`, while the pick
// button leaves the currency as it is.
void TAnalysis_Acc_Move::SpeedButton1Click() { ledgerui::openChartPicker(9); }

// In the search's own table, 9 also leads to `E1` and `Edit4` of this form, but without a
// currency, so `cbb2` keeps its choice.
void TAnalysis_Acc_Move::F41Click() { ledgerui::openAccountSearch(9); }

void TAnalysis_Acc_Move::lblAccNoClick()
{
    auto* inner = new TAnalysis_Acc_Move2(this);
    // Picks find their receiver through this variable, so it must point at the new form before an
    // account is picked for it.
    Analysis_Acc_Move2 = inner;
    // The inner form is laid over this one at full size. Its background has to be filled, as a
    // child widget would otherwise let the boxes underneath show through. Being a child, it is
    // destroyed with this form at the latest.
    inner->setGeometry(rect());
    inner->setAutoFillBackground(true);
    inner->show();
    inner->raise();
}
