/*
 * A window that loads a saved invoice by its number and lets the operator change, void or print
 * it. Loading puts the invoice's lines into the scratch table; the grid, the totals and the prints
 * work from lines_, the window's copy of that table, so a change to the scratch rows is followed
 * by a reload and a recalculation. figures() joins what is typed in the boxes with the discount
 * and the kind remembered from the load, and builderTotals turns that into the amounts shown and
 * printed. A modification or void that cannot tell the invoice's row is tried a second time after
 * the operator has named it.
 */
#include "invoicing/InvoicePreview.h"

#include "invoicing/CashierPick.h"
#include "invoicing/InvoicePrint.h"
#include "invoicing/core/InvoiceChange.h"
#include "platform/report/Output.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/RowGrid.h"
#include "platform/ui/ShowOutcome.h"
#include "shell/MF.h"
#include "shell/core/MoneyWords.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using money::Amount;
using namespace invoicing;
using namespace invoicing::form;

// openInvoice points this at the window it opened last.
vui::FormRef<Tinvpreview> invpreview;

namespace {

const QString kPercentZero = QStringLiteral("0.00");

// A modification or void refused because the invoice's own row by invoices
// cannot be told from another document's under its number, for an operator
// who may name it (a manager): he is asked which row it is.
template <class R>
bool untoldRow(const core::Context& ctx, const R& r)
{
    // Other refusals give false here and go straight to showOutcome. The `template` keyword is
    // needed because the type of `r` depends on R.
    return r.refused() && r.template reasonAs<InvoiceChangeRefusal>() == InvoiceChangeRefusal::UntoldRow &&
           mayNameInvoiceRow(ctx);
}

} // namespace

// The boxes are made before the layouts, handlers and columns that refer to them, and get their
// starting texts last. The order of creation is also Qt's default Tab order, so moving a box up or
// down here changes how Tab walks through the window.
Tinvpreview::Tinvpreview(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("invpreview"));
    setWindowTitle(QStringLiteral("تعديل فاتورة سابقة"));
    setLayoutDirection(Qt::RightToLeft);
    Edit4 = edit(this, "Edit4");
    Edit5 = edit(this, "Edit5");
    auto* date = new vui::DateEdit(this);
    date->setObjectName(QStringLiteral("DTP1"));
    date->setDocumentDate(true);
    DTP1 = date;
    EE1 = edit(this, "EE1");
    EE2 = edit(this, "EE2", true);
    EE0 = edit(this, "EE0", true);
    Edit3 = edit(this, "Edit3");
    Edit1 = edit(this, "Edit1");
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setEditText(QStringLiteral("LYD"));
    Edit11 = edit(this, "Edit11", true);
    Edit6 = edit(this, "Edit6");
    Edit7 = edit(this, "Edit7", true);
    Edit10 = edit(this, "Edit10", true);
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    edtCommPercent = edit(Panel2, "edtCommPercent");
    edtCommAmount = edit(Panel2, "edtCommAmount", true);
    edtTaxPercent = edit(Panel2, "edtTaxPercent");
    edtTaxAmount = edit(Panel2, "edtTaxAmount", true);
    edtStampPercent = edit(Panel2, "edtStampPercent");
    edtStampAmount = edit(Panel2, "edtStampAmount", true);
    edtGrandTotal = edit(Panel2, "edtGrandTotal", true);
    CheckBox1 = check(this, "CheckBox1", QStringLiteral("اعادة طباعة بدون عنوان"));
    CheckBox2 = check(this, "CheckBox2", QStringLiteral("اظهار قيمة الخدمات"));
    CheckBox3 = check(this, "CheckBox3", QStringLiteral("اظهار الحساب البنكي في الفاتورة"));
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    DBGrid1 = new vui::RowGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // ClickFocus keeps the grid out of the Tab order: it takes the focus from a mouse click.
    DBGrid1->setFocusPolicy(Qt::ClickFocus);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed);
    BitBtn1 = button(this, "BitBtn1", QStringLiteral("عرض"));
    B0 = button(this, "B0", QStringLiteral("تعديل فاتورة"));
    B1 = button(this, "B1", QStringLiteral("الغاء فاتورة"));
    B3 = button(this, "B3", QStringLiteral("طباعة"));
    B4 = button(this, "B4", QStringLiteral("خروج"));

    // The struct is filled by position, so the order must follow InvoiceHead: EE1, EE2 and EE0 are
    // the customer's number, name and account.
    auto* head = invoiceHeadLayout(this, {Edit4, Edit5, BitBtn1, DTP1, EE1, EE2, EE0, ComboBox1, Edit3, Edit1});
    auto* figuresRow = figuresLayout(this, Edit11, Edit6, Edit7, Edit10);
    auto* panel = new QHBoxLayout(Panel2);
    const QList<QPair<QString, QList<QLineEdit*>>> panelBoxes = {
        {QStringLiteral("خدمات ="), {edtCommPercent, edtCommAmount}},
        {QStringLiteral("ضريبة %"), {edtTaxPercent, edtTaxAmount}},
        {QStringLiteral("دمغة"), {edtStampPercent, edtStampAmount}},
        {QStringLiteral("الاجمالي"), {edtGrandTotal}}};
    for (const auto& [caption, list] : panelBoxes) {
        panel->addWidget(new QLabel(caption, Panel2));
        for (QLineEdit* b : list)
            panel->addWidget(b);
    }
    auto* bank = new QHBoxLayout;
    bank->addWidget(CheckBox3);
    bank->addWidget(ComboBox2, 1);
    auto* buttons = new QHBoxLayout;
    // The list type is spelt out because check boxes and buttons are different pointer types, from
    // which the compiler could not deduce a common one.
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox1, CheckBox2, B0, B1, B3, B4})
        buttons->addWidget(w);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(figuresRow);
    layout->addWidget(Panel2);
    layout->addLayout(bank);
    layout->addLayout(buttons);

    PopupMenu1 = new QMenu(this);
    N4 = PopupMenu1->addAction(QStringLiteral("حذف خدمة"));
    N4->setObjectName(QStringLiteral("N4"));
    N1 = PopupMenu1->addAction(QStringLiteral("بحث خدمات"));
    N1->setObjectName(QStringLiteral("N1"));
    N1->setShortcut(QKeySequence(Qt::Key_F3));
    BSP1 = PopupMenu1->addAction(QStringLiteral("طباعة فاتورة BSP"));
    BSP1->setObjectName(QStringLiteral("BSP1"));
    Esc1 = PopupMenu1->addAction(QStringLiteral("اغلاق"));
    Esc1->setObjectName(QStringLiteral("Esc1"));
    Esc1->setShortcut(QKeySequence(Qt::Key_Escape));
    // Adding the actions to the window itself lets their keys work while the menu is closed; the
    // shortcut context limits them to when the focus is in this window or a child of it.
    for (QAction* a : {N4, N1, Esc1}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    setContextMenuPolicy(Qt::CustomContextMenu);
    vui::connect(this, &QWidget::customContextMenuRequested, this,
                 [this](const QPoint& pos) { PopupMenu1->popup(mapToGlobal(pos)); });
    vui::connect(N4, &QAction::triggered, this, [this] { N4Click(); });
    vui::connect(N1, &QAction::triggered, this, [this] { N1Click(); });
    vui::connect(BSP1, &QAction::triggered, this, [this] { BSP1Click(); });
    vui::connect(Esc1, &QAction::triggered, this, [this] { Close(); });
    vui::connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    vui::connect(B0, &QPushButton::clicked, this, [this] { B0Click(); });
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { B3Click(); });
    vui::connect(B4, &QPushButton::clicked, this, [this] { Close(); });
    vui::connect(CheckBox3, &QCheckBox::clicked, this, [this] { CheckBox3Click(); });
    vui::onExit(ComboBox2, [this] { ComboBox2Exit(); });
    // Loading empties the scratch rows: passing through the number boxes
    // keeps the lines picked or typed since the load.
    vui::onExitChanged(Edit4, [this] { Edit4Exit(); });
    vui::onExitChanged(Edit5, [this] { Edit4Exit(); });
    vui::onExit(EE1, [this] { EE1Exit(); });
    // Of these four only Edit6 can be typed in; the others are read-only results that recalc
    // fills.
    for (QLineEdit* b : {Edit6, Edit7, Edit10, Edit11})
        vui::onExit(b, [this] { recalc(); });
    // An emptied commission or stamp turns into zero at the company's places and an emptied tax
    // into 0.00, each before recalc reads the boxes.
    figureBox(edtCommPercent, zeroText(), [this] { recalc(); });
    figureBox(edtTaxPercent, kPercentZero, [this] { recalc(); });
    figureBox(edtStampPercent, zeroText(), [this] { recalc(); });
    vui::allowDigitsOnly(EE1);
    vui::onEnter(Edit4, [this] { EE1->setFocus(); });
    vui::onEnter(Edit5, [this] { EE1->setFocus(); });
    for (QLineEdit* b : {Edit6, Edit7, Edit10})
        moveOnEnter(b, B0);
    moveOnEnter(Edit11, Edit6);
    moveOnEnter(edtCommPercent, edtTaxPercent);
    moveOnEnter(edtTaxPercent, Edit1);
    moveOnEnter(edtStampPercent, Edit1);

    using Line = const ScratchLine&;
    vui::RowGridModel::Column services =
        amountColumn(lines_, QStringLiteral("srvsmony"), QStringLiteral("خدمات"), [](Line l) { return l.srvsmony; });
    // Services and remarks are the two columns given an edit function. The column name passed
    // along is how editLine tells them apart, so it must match the name tested there.
    services.edit = [this](int r, const QString& text) { return editLine(r, QStringLiteral("srvsmony"), text); };
    vui::RowGridModel::Column remarks =
        lineColumn(lines_, QStringLiteral("remarks"), QStringLiteral("ملاحظات"), [](Line l) { return l.remarks; });
    remarks.edit = [this](int r, const QString& text) { return editLine(r, QStringLiteral("remarks"), text); };
    DBGrid1->gridModel()->setColumns(
        {lineColumn(lines_, QStringLiteral("servname"), QStringLiteral("الخدمة"), [](Line l) { return l.servname; }),
         lineColumn(lines_, QStringLiteral("docno"), QStringLiteral("رقم المستند"), [](Line l) { return l.docno; }),
         lineColumn(lines_, QStringLiteral("paxname"), QStringLiteral("الاســـــــــــــم"),
                    [](Line l) { return l.paxname; }),
         lineColumn(lines_, QStringLiteral("description"), QStringLiteral("البيـــــــان"),
                    [](Line l) { return l.description; }),
         amountColumn(lines_, QStringLiteral("amount"), QStringLiteral("القيمة"), [](Line l) { return l.amount; }),
         services,
         amountColumn(lines_, QStringLiteral("total"), QStringLiteral("اجمالي"), [](Line l) { return l.total(); }),
         remarks});
    // clearBoxes does not touch the boxes of Panel2, so these get their first zeros separately.
    clearBoxes();
    for (QLineEdit* b : {edtCommPercent, edtStampPercent, edtCommAmount, edtTaxAmount, edtStampAmount, edtGrandTotal})
        b->setText(zeroText());
    edtTaxPercent->setText(kPercentZero);
}

void Tinvpreview::FormShow() { Edit4->setFocus(); }

// The menu's keys work from any box of the view: a box keeps its keys from
// the shortcuts, and Esc left to travel on would reach the main window,
// which asks to end the program.
bool Tinvpreview::FormKeyDown(QKeyEvent* event)
{
    // Shift is in this mask too, so Shift+Esc and Shift+F3 are not handled here.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))
        return false;
    if (event->key() == Qt::Key_F3) {
        N1Click();
        return true;
    }
    if (event->key() == Qt::Key_Escape) {
        Close();
        return true;
    }
    return false;
}

// Goes back to the state with no invoice loaded. Edit4 is left alone because Edit4Exit calls this
// while the typed number is still needed for a later change or void; Edit1 is left to the callers
// as well. Resetting the kind, the discount and the saved total keeps the figures of one invoice
// from reaching the next.
void Tinvpreview::clearBoxes()
{
    discount_ = Amount::fromInt(0);
    savedGrandTotal_ = Amount::fromInt(0);
    commissionInvoice_ = false;
    for (QLineEdit* b : {Edit3, Edit5, EE0, EE1, EE2})
        b->clear();
    Edit6->setText(kPercentZero);
    for (QLineEdit* b : {Edit7, Edit10, Edit11})
        b->setText(zeroText());
    DTP1->setDate(context().serverNow().date());
}

// Empties the window's copy only and makes no call on the scratch table. The grid must be reset
// along with it, or it would ask for rows that lines_ no longer has.
void Tinvpreview::clearLines()
{
    lines_.clear();
    DBGrid1->gridModel()->reset(0);
}

// For changes that add or remove rows: the reload comes first, because the grid's row count and
// the totals are both taken from the new lines.
void Tinvpreview::refreshLines()
{
    lines_.reload(context());
    DBGrid1->gridModel()->reset(lines_.count());
    recalc();
}

bool Tinvpreview::editLine(int row, const QString& column, const QString& text)
{
    if (!lines_.hasRow(row))
        return false;
    // The scratch row is addressed by its id, since a grid row is only a place in the current
    // list.
    const qint64 id = lines_.at(row).id;
    if (column == QLatin1String("srvsmony")) {
        core::Outcome<> r = setLineServices(context(), id, text);
        if (!vui::showOutcome(this, r))
            return false;
    } else {
        // Every column other than srvsmony lands here, so a third editable column needs a branch
        // of its own. Services can be refused, which leaves lines_ and the totals as they were;
        // for remarks no outcome is checked.
        setLineRemarks(context(), id, text);
    }
    // Only the row's values changed: the grid keeps its rows and its cursor.
    lines_.reload(context());
    recalc();
    return true;
}

BuilderFigures Tinvpreview::figures() const
{
    // The discount has no box in this window: it is carried from the load, so a modification
    // passes on the one the invoice had. A box that holds no amount counts as 0.
    BuilderFigures f;
    f.kind = commissionInvoice_ ? BuilderKind::Commission : BuilderKind::Services;
    f.services = read(Edit6);
    f.discount = discount_;
    f.commission = read(edtCommPercent);
    f.taxPrcn = read(edtTaxPercent);
    f.stamp = read(edtStampPercent);
    return f;
}

// Works the same lines out twice, as services for the row under the grid and as commission for
// Panel2. The kind is overridden for each pass, so both groups are filled whichever kind of
// invoice was loaded.
void Tinvpreview::recalc()
{
    // Edit6 is not a figureBox, so its empty text is put in here, before figures() reads it.
    if (Edit6->text().trimmed().isEmpty())
        Edit6->setText(kPercentZero);
    BuilderFigures f = figures();
    f.kind = BuilderKind::Services;
    const int places = context().places;
    // all() and not listed(): rows the grid leaves out still count, so the sum can differ from
    // what the visible rows add up to.
    const BuilderTotals t = builderTotals(lines_.all(), f, places);
    Edit11->setText(shown(t.sum));
    Edit7->setText(shown(t.services));
    Edit10->setText(shown(t.grand));
    BuilderFigures c = f;
    c.kind = BuilderKind::Commission;
    const BuilderTotals p = builderTotals(lines_.all(), c, places);
    edtCommAmount->setText(shown(p.commission));
    edtTaxAmount->setText(shown(p.tax));
    edtStampAmount->setText(shown(p.stamp));
    // The grand total belongs to an invoice with a commission, tax or stamp;
    // any other invoice shows the one it was saved with (none).
    const bool ownGrand = commissionInvoice_ || !p.commission.isZero() || !p.tax.isZero() || !p.stamp.isZero();
    // With commission, tax and stamp all at zero on a services invoice, the saved total shows; as
    // soon as a typed tax gives an amount other than zero, the calculated total takes its place.
    edtGrandTotal->setText(shown(ownGrand ? p.grand : savedGrandTotal_));
}

// Loads the invoice whose number is typed, replacing the scratch lines and the boxes. Leaving
// either number box, the button BitBtn1 and openInvoice all come through here, and an empty number
// changes nothing.
void Tinvpreview::Edit4Exit()
{
    if (Edit4->text().trimmed().isEmpty())
        return;
    // A number of 0 means the text names no invoice; the lookup is skipped and the operator gets
    // the same message as for an unknown number.
    const qint64 invno = invoiceNumber(Edit4->text());
    const std::optional<LoadedInvoice> inv = invno ? findInvoice(context(), invno) : std::nullopt;
    if (!inv) {
        // The record of the former load goes too, so that a later modification does not hand over
        // the lines of another invoice.
        loaded_.clear();
        vui::messageDlg(QStringLiteral("لا يوجد فاتورة بهذا الرقم"), vui::MsgType::Error, vui::mbOK);
        clearBoxes();
        clearLines();
        return;
    }
    clearBoxes();
    // The returned list is kept because B0Click passes it to modifyInvoice along with the changed
    // boxes.
    loaded_ = loadInvoiceLines(context(), invno);
    Edit5->setText(QString::number(inv->subinvno));
    Edit3->setText(inv->company);
    Edit1->setText(inv->remarks);
    DTP1->setDate(inv->xdate);
    ComboBox1->setEditText(inv->xcurr);
    // A commission invoice keeps its commission in the services column: it
    // is no percentage of the lines.
    commissionInvoice_ = !inv->figures.commission.isZero() || !inv->figures.taxPrcn.isZero()
                         || !inv->figures.stamp.isZero();
    discount_ = inv->figures.discount;
    savedGrandTotal_ = inv->grandTotal;
    // On a commission invoice the box keeps the 0.00 that clearBoxes has just put there.
    if (!commissionInvoice_)
        Edit6->setText(inv->figures.services.rounded(2).format(kPercentZero));
    edtCommPercent->setText(shown(inv->figures.commission));
    edtTaxPercent->setText(inv->figures.taxPrcn.rounded(2).format(kPercentZero));
    edtStampPercent->setText(shown(inv->figures.stamp));
    // This has to come after the figures are in their boxes, since recalc reads them, and before
    // the customer is filled in, since that depends on whether any line is listed.
    refreshLines();
    // The customer is the one of the lines the grid lists: an invoice none
    // of whose lines is listed (its customer gone) shows none, so a void or
    // a modification asks for one.
    if (!lines_.isEmpty()) {
        EE1->setText(QString::number(inv->custid));
        EE2->setText(inv->custname);
        EE0->setText(inv->accno);
    }
}

void Tinvpreview::BitBtn1Click()
{
    // Forgets the bank block chosen earlier, so it is not printed on the invoice about to be
    // shown.
    GenBankdetailsCard.clear();
    Edit4Exit();
}

void Tinvpreview::EE1Exit() { showCustomer(EE1, EE2, EE0); }

void Tinvpreview::N1Click()
{
    // The picker appends to the scratch table; the view lists its lines
    // again. The invoice keeps its customer: the picker refuses another's.
    openCashierPicker(this, ComboBox1->currentText(), [this](const CashierPick&) { refreshLines(); });
}

void Tinvpreview::N4Click()
{
    // With no row selected the current row is -1, which hasRow turns down. After a removal the
    // whole list is read again, because the rows below move up a place.
    const int r = DBGrid1->currentRow();
    if (!lines_.hasRow(r))
        return;
    removeScratchLine(context(), lines_.at(r).id);
    refreshLines();
}

void Tinvpreview::B0Click()
{
    if (Edit4->text().trimmed().isEmpty())
        return;
    // The question comes only when there are both a customer name and listed lines; otherwise
    // modifyInvoice is called at once and its outcome is shown.
    if (!EE2->text().trimmed().isEmpty() && !lines_.isEmpty()
        && vui::messageDlg(QStringLiteral("هل انت متأكد من إجراء عملية التعديل"), vui::MsgType::Warning,
                           vui::mbYes | vui::mbNo)
               != vui::mrYes)
        return;
    InvoiceChange c;
    c.invoiceNo = Edit4->text();
    c.xdate = DTP1->date();
    c.custNo = EE1->text();
    c.custname = EE2->text();
    c.company = Edit3->text();
    c.remarks = Edit1->text();
    // The kind stays the one found at the load, unlike in printData, so a commission invoice is
    // passed on as one.
    c.figures = figures();
    c.loaded = loaded_;
    auto r = modifyInvoice(context(), c);
    // A single second try with the same `c`, so what is saved is what was confirmed. If naming the
    // row fails, the method ends with the boxes and lines as they were.
    if (untoldRow(context(), r)) {
        core::Outcome<> named = askInvoiceRow(context(), invoiceNumber(c.invoiceNo));
        if (!vui::showOutcome(this, named))
            return;
        r = modifyInvoice(context(), c);
    }
    // A refusal leaves everything on the screen, so the operator can correct it and try again.
    if (!vui::showOutcome(this, r))
        return;
    for (QLineEdit* b : {Edit4, Edit1})
        b->clear();
    clearBoxes();
    clearLines();
    vui::messageDlg(QStringLiteral("تم تعديل الفاتورة بنجاح"), vui::MsgType::Confirmation, vui::mbOK);
    Edit4->setFocus();
}

void Tinvpreview::B1Click()
{
    if (Edit4->text().trimmed().isEmpty())
        return;
    // Stops when a customer and a usable number stand there but no line is listed. Without a
    // customer name this check and the question below are both passed over, and voidInvoice gives
    // the outcome.
    if (lines_.isEmpty() && !EE2->text().trimmed().isEmpty() && invoiceNumber(Edit4->text()) != 0) {
        vui::messageDlg(QStringLiteral("لم يتم اختيار أي تذكرة في هذه الفاتورة"), vui::MsgType::Error, vui::mbOK);
        return;
    }
    if (!EE2->text().trimmed().isEmpty() && invoiceNumber(Edit4->text()) != 0
        && vui::messageDlg(QStringLiteral("هل انت متأكد من إجراء عملية حذف الفاتورة"), vui::MsgType::Error,
                           vui::mbYes | vui::mbNo)
               != vui::mrYes)
        return;
    // Keeps a second click from starting another void while this one, with its possible question
    // about the row, is under way. Each way out from here has to enable the button again, the
    // early return included.
    B1->setEnabled(false);
    // Filled by position: number, date, customer number, customer name. The texts are taken once,
    // so the second try asks for the same void as the first.
    const InvoiceVoid v{Edit4->text(), DTP1->date(), EE1->text(), EE2->text()};
    auto r = voidInvoice(context(), v);
    if (untoldRow(context(), r)) {
        core::Outcome<> named = askInvoiceRow(context(), invoiceNumber(v.invoiceNo));
        if (!vui::showOutcome(this, named)) {
            B1->setEnabled(true);
            return;
        }
        r = voidInvoice(context(), v);
    }
    B1->setEnabled(true);
    if (!vui::showOutcome(this, r))
        return;
    clearLines();
    DTP1->setDate(context().serverNow().date());
    for (QLineEdit* b : {Edit1, Edit4, EE1, EE2, EE0})
        b->clear();
    Edit4->setFocus();
    vui::messageDlg(QStringLiteral("تم الغاء الفاتورة بنجاح"), vui::MsgType::Confirmation, vui::mbOK);
}

void Tinvpreview::CheckBox3Click()
{
    // The accounts are read again at each tick. Unticking leaves the list and the kept block
    // alone, which is why printData tests the box itself.
    if (CheckBox3->isChecked())
        listBankAccounts(ComboBox2);
}

void Tinvpreview::ComboBox2Exit()
{
    // With the box unticked or no account chosen nothing is assigned, and the block from an
    // earlier choice remains.
    if (const std::optional<QStringList> b = chosenBankBlock(CheckBox3, ComboBox2))
        GenBankdetailsCard = *b;
}

// Gathers what both prints need, from the boxes as they stand now and not from the saved invoice,
// so unsaved edits are printed too. The figures come back as services figures; a caller that
// prints another kind has to change the kind and work out the totals again, as BSP1Click does.
InvoicePrintData Tinvpreview::printData() const
{
    const core::Context& ctx = context();
    InvoicePrintData d = invoicePrintData(ctx, !CheckBox1->isChecked());
    fillPrintHead(d, {Edit4, Edit5, DTP1, Edit3, EE1, EE2}, true);
    d.savedWording = true;
    d.currency = ComboBox1->currentText();
    d.remarks = Edit1->text();
    d.lines = lines_.listed();
    d.figures = figures();
    d.figures.kind = BuilderKind::Services;  // the Arabic layouts show the services figures
    // Must follow the change of kind, since the totals depend on it. The sum runs over all scratch
    // rows although d.lines holds only the listed ones, and the words below are spelt from this
    // grand total.
    d.totals = builderTotals(lines_.all(), d.figures, ctx.places);
    d.arabicWords = money::moneyToWordsInThousandths(d.totals.grand, money::readCurrencyWords(ctx.company(), d.currency));
    // The account shows while the box is ticked and one is chosen.
    if (CheckBox3->isChecked() && !ComboBox2->currentText().isEmpty())
        d.bank = GenBankdetailsCard;
    return d;
}

void Tinvpreview::B3Click()
{
    if (lines_.isEmpty())
        return;
    // CheckBox2 decides between the two Arabic layouts: ticked prints the services, unticked the
    // remarks.
    vrep::preview(vrep::render(arabicInvoice(printData(), CheckBox2->isChecked() ? ArabicLayout::Services
                                                                                  : ArabicLayout::Remarks)),
                  this);
}

void Tinvpreview::BSP1Click()
{
    if (lines_.isEmpty())
        return;
    InvoicePrintData d = printData();
    // Kind and totals are replaced together; changing the kind alone would print commission
    // figures beside totals worked out for services.
    d.figures.kind = BuilderKind::Commission;
    d.totals = builderTotals(lines_.all(), d.figures, context().places);
    vrep::preview(vrep::render(taxInvoice(d)), this);
}

Tinvpreview* openInvoice(QWidget* owner, const QString& number)
{
    auto* f = new Tinvpreview(owner);
    invpreview = f;
    f->showEmbedded();
    // setText does not count as leaving the box, so the load is called directly. The number is
    // written back in plain digits; a text that gives 0 puts "0" in the box and ends in the
    // message that there is no such invoice, with the window left open and empty.
    f->Edit4->setText(QString::number(invoiceNumber(number)));
    f->Edit4Exit();
    return f;
}
