/*
 * Shows a saved invoice again and prints it. Edit4Exit finds the invoice by its number and has its
 * lines loaded into the scratch table, from which refreshLines fills lines_, the grid and the
 * totals. The picker and a double click on a row change the scratch rows afterwards, and both end
 * in refreshLines so that the three stay in step. B3Click prints what the boxes and lines_ hold at
 * that moment, but only while loaded_ is set.
 */
#include "invoicing/invreprint.h"

#include "invoicing/CashierPick.h"
#include "invoicing/InvoicePrint.h"
#include "invoicing/core/InvoiceChange.h"
#include "invoicing/core/InvoiceLists.h"
#include "platform/report/Output.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/RowGrid.h"
#include "shell/MF.h"
#include "shell/core/MoneyWords.h"
#include "shell/core/AmountText.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using namespace invoicing;
using namespace invoicing::form;

vui::FormRef<Tinvreprint> invreprint;

Tinvreprint::Tinvreprint(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("invreprint"));
    setWindowTitle(QStringLiteral("اعادة طباعة فاتورة"));
    setLayoutDirection(Qt::RightToLeft);
    Edit4 = edit(this, "Edit4");
    Edit5 = edit(this, "Edit5");
    DTP1 = new vui::DateEdit(this);
    DTP1->setObjectName(QStringLiteral("DTP1"));
    EE1 = edit(this, "EE1");
    EE2 = edit(this, "EE2", true);
    EE0 = edit(this, "EE0", true);
    Edit2 = edit(this, "Edit2");
    Edit3 = edit(this, "Edit3");
    Edit1 = edit(this, "Edit1");
    Edit11 = edit(this, "Edit11", true);
    Edit6 = edit(this, "Edit6");
    Edit7 = edit(this, "Edit7", true);
    Edit10 = edit(this, "Edit10", true);
    CheckBox3 = check(this, "CheckBox3", QStringLiteral("اعادة طباعة بدون عنوان"));
    // Focus by click only keeps the Tab key out of this box, as it does for the grid below.
    CheckBox3->setFocusPolicy(Qt::ClickFocus);
    chk1 = check(this, "chk1", QStringLiteral("اظهار الحساب البنكي في نهاية الفاتورة"));
    cbb1 = new QComboBox(this);
    cbb1->setObjectName(QStringLiteral("cbb1"));
    DBGrid1 = new vui::RowGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setFocusPolicy(Qt::ClickFocus);
    BitBtn1 = button(this, "BitBtn1", QStringLiteral("عرض"));
    B3 = button(this, "B3", QStringLiteral(" اعادة طباعة"));
    B4 = button(this, "B4", QStringLiteral("خروج"));

    auto* head = invoiceHeadLayout(this, {Edit4, Edit5, BitBtn1, DTP1, EE1, EE2, EE0, Edit2, Edit3, Edit1});
    auto* figuresRow = figuresLayout(this, Edit11, Edit6, Edit7, Edit10);
    auto* bankRow = new QHBoxLayout;
    bankRow->addWidget(chk1);
    bankRow->addWidget(cbb1, 1);
    auto* buttons = new QHBoxLayout;
    // The element type is spelt out because the list mixes check box and button pointers, from
    // which no common type can be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox3, B3, B4})
        buttons->addWidget(w);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(figuresRow);
    layout->addLayout(bankRow);
    layout->addLayout(buttons);

    PopupMenu1 = new QMenu(this);
    N1 = PopupMenu1->addAction(QStringLiteral("بحث خدمات"));
    N1->setObjectName(QStringLiteral("N1"));
    N1->setShortcut(QKeySequence(Qt::Key_F3));
    Esc1 = PopupMenu1->addAction(QStringLiteral("اغلاق"));
    Esc1->setObjectName(QStringLiteral("Esc1"));
    Esc1->setShortcut(QKeySequence(Qt::Key_Escape));
    // Adding the actions to the form itself makes F3 and Escape work while the menu is closed. The
    // shortcut context limits them to times when the focus is in this form or one of its children.
    for (QAction* a : {N1, Esc1}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    // Without this policy Qt does not emit customContextMenuRequested. The position arrives in the
    // form's own coordinates, while popup wants screen ones, hence the mapping.
    setContextMenuPolicy(Qt::CustomContextMenu);
    vui::connect(this, &QWidget::customContextMenuRequested, this,
                 [this](const QPoint& pos) { PopupMenu1->popup(mapToGlobal(pos)); });
    vui::connect(N1, &QAction::triggered, this, [this] { N1Click(); });
    vui::connect(Esc1, &QAction::triggered, this, [this] { Close(); });
    vui::connect(BitBtn1, &QPushButton::clicked, this, [this] { Edit4Exit(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { B3Click(); });
    vui::connect(B4, &QPushButton::clicked, this, [this] { Close(); });
    vui::connect(chk1, &QCheckBox::clicked, this, [this] { chk1Click(); });
    vui::connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(); });
    // All three boxes share a handler that looks only at Edit4, so leaving Edit5 or Edit2 also
    // asks for the invoice again, and their texts are replaced by the saved ones.
    for (QLineEdit* b : {Edit4, Edit5, Edit2}) {
        vui::onExit(b, [this] { Edit4Exit(); });
        vui::onEnter(b, [this] { EE1->setFocus(); });
    }
    vui::onExit(EE1, [this] { EE1Exit(); });
    // Edit6 is the only one of these that recalc reads; the other three are results, and it writes
    // them anew.
    for (QLineEdit* b : {Edit6, Edit7, Edit10, Edit11})
        vui::onExit(b, [this] { recalc(); });
    vui::onEnter(Edit11, [this] { Edit6->setFocus(); });
    vui::onExit(cbb1, [this] { cbb1Exit(); });
    vui::allowDigitsOnly(EE1);

    // The columns draw their cells from lines_, while the grid model is given nothing but a row
    // count. Any change to lines_ therefore needs a reset with the new count, or the grid would
    // ask for rows that are no longer there.
    QList<vui::RowGridModel::Column> cols;
    cols << lineColumn(lines_, QStringLiteral("servname"), QStringLiteral("الخدمة"),
                       [](const ScratchLine& l) { return l.servname; })
         << lineColumn(lines_, QStringLiteral("docno"), QStringLiteral("رقم المستند"),
                       [](const ScratchLine& l) { return l.docno; })
         << lineColumn(lines_, QStringLiteral("paxname"), QStringLiteral("الاســـــــــــــم"),
                       [](const ScratchLine& l) { return l.paxname; })
         << lineColumn(lines_, QStringLiteral("description"), QStringLiteral("البيـــــــان"),
                       [](const ScratchLine& l) { return l.description; })
         << amountColumn(lines_, QStringLiteral("amount"), QStringLiteral("القيمة"),
                         [](const ScratchLine& l) { return l.amount; })
         << amountColumn(lines_, QStringLiteral("srvsmony"), QStringLiteral("خدمات"),
                         [](const ScratchLine& l) { return l.srvsmony; })
         << amountColumn(lines_, QStringLiteral("total"), QStringLiteral("اجمالي"),
                         [](const ScratchLine& l) { return l.total(); });
    DBGrid1->gridModel()->setColumns(cols);
    clearBoxes();
}

void Tinvreprint::FormShow() { Edit4->setFocus(); }

// Empties the boxes before an invoice is filled in or when none is shown. Edit4 keeps the number
// that was asked for, and neither lines_ nor loaded_ changes here: the caller sees to those.
void Tinvreprint::clearBoxes()
{
    for (QLineEdit* b : {Edit3, Edit5, EE0, EE1, EE2})
        b->clear();
    Edit6->setText(QStringLiteral("0.00"));
    for (QLineEdit* b : {Edit7, Edit10, Edit11})
        b->setText(money::formatOf(context().places));
    // The day comes from the server, not from the workstation's clock; a loaded invoice then puts
    // its own date over it.
    DTP1->setDate(context().serverNow().date());
}

// To be called after every change to the scratch table. The order matters: the reload sets the
// count the grid is reset to, and recalc sums the rows just read.
void Tinvreprint::refreshLines()
{
    lines_.reload(context());
    DBGrid1->gridModel()->reset(lines_.count());
    recalc();
}

// Gathers the one figure the operator can type, the services in Edit6. Both recalc and printData
// go through here, so the screen and the paper are reckoned from the same input.
BuilderFigures Tinvreprint::figures() const
{
    BuilderFigures f;
    f.kind = BuilderKind::Services;
    f.services = read(Edit6);
    return f;
}

void Tinvreprint::recalc()
{
    // An emptied box is put back to a written zero before figures() reads it.
    if (Edit6->text().trimmed().isEmpty())
        Edit6->setText(QStringLiteral("0.00"));
    const BuilderTotals t = builderTotals(lines_.all(), figures(), context().places);
    Edit11->setText(shown(t.sum));
    Edit7->setText(shown(t.services));
    Edit10->setText(shown(t.grand));
}

// Loads the invoice whose number is in Edit4, or leaves the form without one. An empty box changes
// nothing, so an invoice already shown stays loaded and printable.
void Tinvreprint::Edit4Exit()
{
    if (Edit4->text().trimmed().isEmpty())
        return;
    const core::Context& ctx = context();
    const qint64 invno = invoiceNumber(Edit4->text());
    // A number of zero skips the lookup and ends in the same message as an invoice that does not
    // exist.
    const std::optional<LoadedInvoice> inv = invno ? findInvoice(ctx, invno) : std::nullopt;
    // Nothing of an earlier invoice stays on the form while another is asked
    // for: what is printed is always one invoice, whole.
    const auto unload = [this] {
        // With the flag down B3Click prints nothing, even if the picker adds lines to the form
        // later.
        loaded_ = false;
        clearBoxes();
        lines_.clear();
        DBGrid1->gridModel()->reset(0);
    };
    if (!inv) {
        vui::messageDlg(QStringLiteral("لا يوجد فاتورة بهذا الرقم"), vui::MsgType::Error, vui::mbOK);
        unload();
        return;
    }
    // The scratch table is the workstation's: lines picked or typed in
    // another invoice form and not saved yet go only when the operator says
    // so. Kept, they stay there for their own form; this form then shows no
    // invoice, so it can print none of them as one.
    if (scratchHoldsUnsavedRows(ctx)
        && vui::messageDlg(QStringLiteral("توجد خدمات لم يتم حفظها في هذه الفاتورة، هل ترغب في استبعادها؟"),
                           vui::MsgType::Warning, vui::mbYesNo)
               != vui::mrYes) {
        unload();
        return;
    }
    clearBoxes();
    // Runs only after the question about unsaved rows has been settled, since the scratch table is
    // shared with the other invoice forms.
    loadInvoiceLines(ctx, invno);
    Edit5->setText(QString::number(inv->subinvno));
    Edit3->setText(inv->company);
    Edit1->setText(inv->remarks);
    DTP1->setDate(inv->xdate);
    Edit2->setText(inv->xcurr);
    // Must be set before refreshLines below, because recalc takes the services from this box; set
    // later, the totals would be those of the zero that clearBoxes left.
    Edit6->setText(inv->figures.services.rounded(2).format(QStringLiteral("0.00")));
    EE1->setText(QString::number(inv->custid));
    EE2->setText(inv->custname);
    EE0->setText(inv->accno);
    loaded_ = true;
    refreshLines();
}

// The printed head is read from EE1 and EE2, so a customer changed here appears on the paper.
void Tinvreprint::EE1Exit() { showCustomer(EE1, EE2, EE0); }

void Tinvreprint::DBGrid1DblClick()
{
    // With no row selected the index is -1, which hasRow has to turn away before at() is called.
    const int r = DBGrid1->currentRow();
    if (!lines_.hasRow(r))
        return;
    // The row is removed by its scratch key, not by its place in the grid, and the reload then
    // drops it from the totals and the print.
    removeScratchLine(context(), lines_.at(r).id);
    refreshLines();
}

// Picked lines join the rows already there, but they can be printed only if an invoice is loaded.
void Tinvreprint::N1Click()
{
    // The picker appends to the scratch table; the form shows, counts and
    // prints what it holds. No currency is preset.
    openCashierPicker(this, QString(), [this](const CashierPick&) { refreshLines(); });
}

// The accounts are listed when the box is ticked. Unticking clears neither the list nor bank_;
// printData leaves the account out by looking at the tick itself.
void Tinvreprint::chk1Click()
{
    if (chk1->isChecked())
        listBankAccounts(cbb1);
}

void Tinvreprint::cbb1Exit()
{
    // Without a chosen block bank_ keeps its earlier value. Loading another invoice does not reset
    // it either, so the tick in chk1 decides whether it is printed.
    if (const std::optional<QStringList> b = chosenBankBlock(chk1, cbb1))
        bank_ = *b;
}

InvoicePrintData Tinvreprint::printData() const
{
    const core::Context& ctx = context();
    // The check box asks for a print without the heading, hence the negation.
    InvoicePrintData d = invoicePrintData(ctx, !CheckBox3->isChecked());
    fillPrintHead(d, {Edit4, Edit5, DTP1, Edit3, EE1, EE2}, true);
    d.savedWording = true;
    d.currency = Edit2->text().trimmed();
    d.lines = lines_.listed();
    d.figures = figures();
    // Reckoned again from the same rows, figures and places as in recalc, so the paper agrees with
    // Edit10. It has to come before the amount in words, which spells this grand total in the
    // currency set above.
    d.totals = builderTotals(lines_.all(), d.figures, ctx.places);
    // Spelt with the currency's own minor unit: hundredths for a currency
    // of two decimals.
    d.arabicWords = money::Convert_Number_To_Money_Word(MF->MyConnection1, d.totals.grand, d.currency);
    // A bank account is printed only while the operator asks for one.
    if (chk1->isChecked())
        d.bank = bank_;
    return d;
}

void Tinvreprint::B3Click()
{
    // An invoice whose lines have all been removed is not printed either.
    if (!loaded_ || lines_.isEmpty())
        return;
    vrep::preview(vrep::render(arabicInvoice(printData(), ArabicLayout::Remarks)), this);
}
