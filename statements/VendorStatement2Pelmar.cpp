/*
 * Shows one vendor's statement from stored balances and switches the window between a local and a
 * foreign layout. The show button and a title click share one path: readStored fills statement_,
 * the lines are put in order, then showFigures rebuilds rows_ and the figures. The ordering has to
 * come before showFigures, because rows_ holds positions in statement_.lines. N3Click repairs the
 * balances and then takes the same path. Prints, workbook and line actions run in the base class
 * and reach this one through its virtual methods.
 */
#include "statements/VendorStatement2Pelmar.h"

#include "ledger/core/Settlements.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/ShowOutcome.h"
#include "refdata/Search_vendors.h"
#include "shell/FormTable.h"
#include "shell/MF.h"
#include "statements/core/Ledgers.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

vui::FormRef<TVendorStatement2Pelmar> VendorStatement2Pelmar;

using statements::PartyEntry;

namespace {

// The order of this list is the grid's column order, and columnOf turns a name into a position in
// it. Moving an entry therefore needs no other change here, but renaming one also affects the
// names used in showFigures and DBGrid1TitleClick.
const QList<statements::ColumnSpec>& lineColumns()
{
    static const QList<statements::ColumnSpec> columns{
        {"xdate", QStringLiteral("التاريخ")},
        {"servname", QStringLiteral("الخدمة")},
        {"status", QStringLiteral("الحالة")},
        {"refno", QStringLiteral("رقم التسجيل")},
        {"xfrom", QStringLiteral("من")},
        {"xto", QStringLiteral("الى")},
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
    };
    return columns;
}

// Compares names exactly, case included, and gives -1 for a name not in the list. By this order
// "xdate" is 0 and "debit" is 7.
int columnOf(const char* name)
{
    const QList<statements::ColumnSpec>& c = lineColumns();
    for (int i = 0; i < c.size(); ++i)
        if (qstrcmp(c[i].name, name) == 0)
            return i;
    return -1;
}

} // namespace

TVendorStatement2Pelmar::TVendorStatement2Pelmar(QWidget* parent) : TVendorStatement(parent)
{
    setObjectName(QStringLiteral("VendorStatement2Pelmar"));
    // B1 and BitBtn2 are second names for the base's buttons, not new widgets, so enabling BB2
    // also enables BitBtn2. After the renaming, a lookup by object name finds them only under the
    // new names.
    B1 = B6;
    B1->setObjectName(QStringLiteral("B1"));
    BitBtn2 = BB2;
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // No airline filter here.
    Edit1->hide();
    E2->hide();
    // The base has no member for this label, so it is found by its text; a different caption there
    // would leave it visible.
    for (QLabel* l : findChildren<QLabel*>())
        if (l->text() == QStringLiteral("الناقل"))
            l->hide();
    // Both prints stay off until showFigures enables the one that fits the currency.
    B2->setEnabled(false);
    BB2->setEnabled(false);

    // This B3 is the class's own member and hides the base's B3. B3Click is not virtual either, so
    // the connection has to be made here to reach this class's version.
    B3 = makeButton("B3", QStringLiteral("تسوية"));
    // Beside the other buttons of the views' row.
    for (int i = 0; i < column()->count(); ++i)
        if (auto* row = qobject_cast<QHBoxLayout*>(column()->itemAt(i)->layout()); row && row->indexOf(B4) >= 0)
            row->addWidget(B3);
    vui::connect(B3, &QPushButton::clicked, this, [this] { B3Click(); });

    // The columns are given the addresses of the members, so statement_, rows_ and places_ are
    // refilled in place and never replaced by other objects.
    DBGrid1->gridModel()->setColumns(statements::statementColumns(lineColumns(), &statement_, &rows_, &places_));
    for (const char* c : {"xcurr", "amount", "xrate"})
        DBGrid1->setColumnHidden(columnOf(c), true);

    dbgrd1 = makeGrid("dbgrd1");
    // The cells index statusTotals without a check, so the row count given to this grid must match
    // its size; showFigures resets the grid after each change.
    dbgrd1->gridModel()->setColumns({
        {QStringLiteral("Status"), QStringLiteral("الحالة"), [this](int r) { return statusTotals[r].status; }},
        {QStringLiteral("amount"), QStringLiteral("المبلغ"),
         [this](int r) { return statusTotals[r].amount.format(money::formatOf(places_)); }, true},
    });
    dbgrd1->setMaximumSize(260, 120);
    dbgrd1->hide();
    // Under the grid's lower left corner.
    column()->addWidget(dbgrd1, 0, Qt::AlignLeft | Qt::AlignAbsolute);
}

TVendorStatement2Pelmar::~TVendorStatement2Pelmar() = default;

// Ignores case and surrounding spaces in the box: "kwd " equals a local currency KWD. An empty box
// differs from a local currency that is set, and so counts as foreign.
bool TVendorStatement2Pelmar::foreign() const
{
    return XE7->currentText().trimmed().toUpper() != context().localCurrency.toUpper();
}

// An empty account returns false silently; a refused read shows its message first. In both cases
// statement_ is untouched, so the earlier statement stays on screen.
bool TVendorStatement2Pelmar::readStored()
{
    if (CB33->currentText().trimmed().isEmpty())
        return false;
    auto o = statements::stored(context(), statements::registeredVendorLedger(), request());
    o.severity = core::Severity::Error;
    if (!vui::showOutcome(this, o))
        return false;
    statement_ = std::move(o.numbers);
    // Amounts at the local currency's places, whatever the statement's.
    places_ = CasaDecimalp = context().places;
    CasaDecimalFormat = money::formatOf(places_);
    return true;
}

// Expects statement_ freshly read and already in its final order. The currency decides everything
// at once: which print is enabled, which amount columns show, and whether totals go to the three
// boxes or to the table by status.
void TVendorStatement2Pelmar::showFigures()
{
    const bool f = foreign();
    B2->setEnabled(!f);
    BB2->setEnabled(f);
    for (const char* c : {"debit", "credit", "balance"})
        DBGrid1->setColumnHidden(columnOf(c), f);
    for (const char* c : {"amount", "xrate"})
        DBGrid1->setColumnHidden(columnOf(c), !f);
    DBGrid1->setColumnHidden(columnOf("xcurr"), true);
    // Cleared before the rows are built, so a status chosen on the previous statement does not
    // narrow the new one.
    status_.clear();
    statements::showStatusRows(DBGrid1, statement_, status_, rows_);
    Before = statements::shownAmount(statement_.opening, places_);
    if (f) {
        for (QLineEdit* l : {L01, L02, L03})
            l->setText(CasaDecimalFormat);
        statusTotals = statements::totalsByStatus(statement_);
    } else {
        // L01 is the credit and L02 the debit, the same pairing shownStatement relies on for the
        // outputs.
        L01->setText(statements::shownAmount(statement_.credit, places_));
        L02->setText(statements::shownAmount(statement_.debit, places_));
        L03->setText(statements::shownAmount(statement_.closing(), places_));
        statusTotals.clear();
    }
    // Must follow the change of statusTotals. In the local currency the list is empty, so the
    // table has no rows when it is hidden.
    dbgrd1->gridModel()->reset(static_cast<int>(statusTotals.size()));
    dbgrd1->setVisible(f);
}

void TVendorStatement2Pelmar::B6Click()
{
    if (!readStored())
        return;
    statements::orderByRegistration(statement_);
    showFigures();
}

// Account and currency are checked before anything is written. The repair has to come before
// B6Click, which reads the stored balances the repair puts right.
void TVendorStatement2Pelmar::N3Click()
{
    if (CB33->currentText().trimmed().isEmpty())
        return;
    const statements::Request r = request();
    if (r.currency.isEmpty()) {
        vui::messageDlg(QString::fromUtf8(statements::kNoCurrency), vui::MsgType::Error, vui::mbOK);
        return;
    }
    statements::repairVendorBalances(context(), r);
    B6Click();
}

// Each accepted click reads the statement afresh and sorts that, so the order never builds on an
// earlier click. Columns without an order are turned away before the read, leaving the window as
// it was.
void TVendorStatement2Pelmar::DBGrid1TitleClick(int column)
{
    const QList<vui::RowGridModel::Column>& columns = DBGrid1->gridModel()->columns();
    if (column < 0 || column >= columns.size())
        return;
    const QString name = columns[column].name;
    // The service's own columns have no order of their own.
    if (name == QLatin1String("refno") || name == QLatin1String("xfrom") || name == QLatin1String("xto"))
        return;
    if (!readStored())
        return;
    statements::sortLines(statement_, name);
    DBGrid1->gridModel()->setHighlightedColumn(column);
    showFigures();
}

// Unlike showFigures it keeps status_, so a status filter stays in force. The lines return to
// registration order, even after a title click.
void TVendorStatement2Pelmar::reread()
{
    if (CB33->currentText().trimmed().isEmpty())
        return;
    auto o = statements::stored(context(), statements::registeredVendorLedger(), request());
    o.severity = core::Severity::Error;
    if (!vui::showOutcome(this, o))
        return;
    statement_ = std::move(o.numbers);
    statements::orderByRegistration(statement_);
    // The row number is kept, not the line. If row 4, the last of five, was deleted, 4 is no
    // longer below the size and no row is set; had it been row 2, the next line would take its
    // place.
    const int row = DBGrid1->currentRow();
    statements::showStatusRows(DBGrid1, statement_, status_, rows_);
    if (row >= 0 && row < rows_.size())
        DBGrid1->setCurrentRow(row);
}

// The base's outputs call this virtual method, so setting the variant here is enough to carry it
// to both prints and the workbook.
statements::ShownStatement TVendorStatement2Pelmar::shownStatement() const
{
    statements::ShownStatement s = TVendorStatement::shownStatement();
    s.variant = statements::Variant::Pelmar;
    return s;
}

void TVendorStatement2Pelmar::N4Click()
{
    Search_vendors = new TSearch_vendors;
    // Enter picks as a double click does; the pick comes back here, to the
    // window that asked, never to the ordinary statement.
    Search_vendors->PLACE = 1;
    // The search can outlive this window. The guarded pointer turns null when the window is
    // destroyed, and a late pick is then dropped.
    QPointer<TVendorStatement2Pelmar> self(this);
    Search_vendors->onPick = [self](const QString& code, const QString& name, const QString& account) {
        if (!self)
            return;
        // A known account selects its entry in the party boxes. Only when no entry matches are the
        // three picked texts written in as they are.
        if (self->parties_.selectBy(&PartyEntry::account, account) >= 0)
            return;
        self->CB11->setEditText(code);
        self->CB22->setEditText(name);
        self->CB33->setEditText(account);
    };
    Search_vendors->showEmbedded();
}

// Replaces the base's choice of services and menu items; the base's connection on the grid arrives
// here by virtual call. Codes without a case open nothing.
void TVendorStatement2Pelmar::DBGrid1DblClick()
{
    const statements::Line* line = currentLine();
    if (!line || !MF)
        return;
    const int index = static_cast<int>(line - statement_.lines.constData());
    switch (line->service) {
    case 1:
        if (menuItemsEnabled({"V7", "N29"}))
            openLineDocument(index);
        break;
    case 4:
        if (menuItemsEnabled({"V3", "AA6"}))
            openLineDocument(index);
        break;
    case 5: openLineDocument(index); break;
    default: break;
    }
}

// One settled line among the selected ones refuses the whole selection, before anything is handed
// over.
void TVendorStatement2Pelmar::B3Click()
{
    QList<int> grid;
    for (const QModelIndex& i : DBGrid1->selectionModel()->selectedRows())
        if (i.row() < rows_.size())
            grid << i.row();
    if (rows_.isEmpty() || grid.isEmpty())
        return;
    // The selection model promises no grid order, so the rows are sorted first. With rows_ {0, 2,
    // 5} and grid rows 2 and 0 selected, chosen becomes 0, 5.
    std::sort(grid.begin(), grid.end());
    QList<int> chosen;
    for (int r : grid) {
        if (statement_.lines[rows_[r]].settled) {
            vui::messageDlg(QStringLiteral("لا يمكن اختيار معاملة سبق فوترتها"), vui::MsgType::Error, vui::mbOK);
            return;
        }
        chosen << rows_[r];
    }
    // A foreign statement hands signed amounts and passes caller 2, a local one passes 1. The two
    // must agree, so both come from this one flag.
    const bool signedAmounts = foreign();
    const int caller = signedAmounts ? 2 : 1;
    ledger::handLines(context(), ledger::SettlementBook::Vendor,
                      statements::vendorHandedLines(statement_, chosen, signedAmounts));
    vui::Form* f = createForm(QStringLiteral("TvendorcompromiseFr"));
    f->setProperty("CallerID", caller);
    // The method is found by name at run time, so the argument types and their order must match
    // its declaration; the compiler does not check them.
    QMetaObject::invokeMethod(f, "openFromStatement", Q_ARG(QString, XE7->currentText().trimmed().toUpper()),
                              Q_ARG(QString, CB11->currentText().trimmed()),
                              Q_ARG(QString, CB22->currentText().trimmed()),
                              Q_ARG(QString, CB33->currentText().trimmed()), Q_ARG(int, caller));
}
