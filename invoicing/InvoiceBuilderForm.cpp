/*
 * Runs the window in which an invoice is put together from the workstation's scratch rows. Picked
 * services and typed lines go into the scratch table first; refreshLines() then reads the table
 * back, resets the grid and works out the totals, so the screen follows the table. The derived
 * builder supplies the invoice-level figures through figures(), showTotals(), resetFigures() and
 * showFigures(), and recalc() joins them with the lines. Saving sends the ids of the rows held in
 * memory, prints from the totals the save returned, and only then empties the boxes.
 * ServicesBuilderForm adds the services and discount percentages.
 */
#include "invoicing/InvoiceBuilderForm.h"

#include "invoicing/CashierPick.h"
#include "invoicing/InvoiceFormParts.h"
#include "platform/db/Db.h"
#include "platform/report/Output.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/RowGrid.h"
#include "refdata/core/Lookups.h"
#include "shell/MF.h"
#include "shell/core/MoneyWords.h"
#include "shell/core/AmountText.h"
#include "shell/core/Numbers.h"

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

// The percentage boxes use two places whatever the currency, unlike zeroText(), which follows the
// places of the context.
const QString InvoiceBuilderForm::kPercentZero = QStringLiteral("0.00");

using namespace invoicing::form;

// The derived figure boxes do not exist yet while this constructor runs, so nothing here may call
// figures(), recalc() or refreshLines(). The handlers connected below reach them only later, once
// the window is in use.
InvoiceBuilderForm::InvoiceBuilderForm(BuilderKind kind, bool qtyPrice, QWidget* parent)
    : vui::Form(parent), NewInvoiceBoxes(this), kind_(kind), qtyPrice_(qtyPrice)
{
    setWindowTitle(QStringLiteral("انشاء فاتورة جديدة"));
    resize(900, 620);

    makeCustomerBoxes(false);
    makeNumberBoxes();
    E8 = new QComboBox(this);
    E8->setObjectName(QStringLiteral("E8"));
    // A currency code may be typed as well as chosen. NoInsert keeps a typed code out of the list,
    // and E8Exit() checks it when the box is left.
    E8->setEditable(true);
    E8->setInsertPolicy(QComboBox::NoInsert);
    E8->lineEdit()->setMaxLength(3);
    Edit2 = edit(this, "Edit2", true);
    CheckBox1 = check(this, "CheckBox1", QStringLiteral("خدمات خارجية"));
    CheckBox2 = check(this, "CheckBox2", QStringLiteral("اظهار قيمة الخدمات"));
    CheckBox3 = check(this, "CheckBox3", QStringLiteral("اظهار الحساب البنكي في نهاية الفاتورة"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    chk1 = check(this, "chk1", QStringLiteral("طباعة بدون عنوان"));
    DBGrid1 = new vui::RowGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));

    // In the quantity-price builder the line's value is worked out by qtyPriceExit(), so it can't
    // be typed.
    makePanel({.valueReadOnly = qtyPrice_});
    edt2 = edit(Panel1, "edt2");
    edt1 = edit(Panel1, "edt1");
    QList<QPair<QString, QWidget*>> panelBoxes = {
        {QStringLiteral("الخدمة"), cb11},     {QStringLiteral("رقم المستند"), SE1}, {QStringLiteral("التاريخ"), SE2},
        {QStringLiteral("الاسم"), SE3},       {QStringLiteral("البيـــــان"), SE4}, {QStringLiteral("الكمية"), edt2},
        {QStringLiteral("السعر"), edt1},      {QStringLiteral("القيمة"), SE5},     {QStringLiteral("الخدمات"), SE6},
        {QStringLiteral("الاجمالي"), SE7}};
    // Both boxes are created in either mode, because the handlers and the Enter order below refer
    // to them. Without quantity and price they are hidden and left out of the panel's layout.
    if (!qtyPrice_) {
        edt1->hide();
        edt2->hide();
        panelBoxes.removeIf([this](const auto& b) { return b.second == edt1 || b.second == edt2; });
    }
    finishPanel(panelBoxes);

    sBitBtn1 = button(this, "sBitBtn1", QStringLiteral("حفظ"));
    BitBtn1 = button(this, "BitBtn1", QStringLiteral("اضافة خدمات"));
    BitBtn2 = button(this, "BitBtn2", QStringLiteral("تراجع"));
    B4 = button(this, "B4", QStringLiteral("خروج"));
    B3 = button(this, "B3", QStringLiteral("طباعة"));

    QGridLayout* head = headLayout(EE0, E8);
    figuresBox = new QGridLayout;
    figuresBox->addWidget(new QLabel(QStringLiteral("المجموع"), this), 0, 0);
    figuresBox->addWidget(Edit2, 0, 1);
    auto* options = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox1, CheckBox2, CheckBox3, ComboBox1, chk1})
        options->addWidget(w);
    auto* buttons = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{sBitBtn1, BitBtn1, BitBtn2, B4, B3})
        buttons->addWidget(w);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(Panel1);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(figuresBox);
    layout->addLayout(options);
    layout->addLayout(buttons);

    makeMenu();
    vui::connect(N1, &QAction::triggered, this, [this] { N1Click(); });

    connectSteps({CheckBox1, sBitBtn1, BitBtn1, B4, B3});
    vui::connect(CheckBox3, &QCheckBox::clicked, this, [this] { CheckBox3Click(); });
    vui::connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    vui::connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(); });
    vui::onExit(E8, [this] { E8Exit(); });
    vui::onExit(ComboBox1, [this] { ComboBox1Exit(); });
    // Leaving the value, the services or the total of a typed line runs the same step.
    for (QLineEdit* b : {SE5, SE6, SE7})
        vui::onExit(b, [this] { SE7Exit(); });
    // A price typed with no quantity is worth nothing yet; a quantity left
    // empty is one.
    vui::onExit(edt1, [this] { qtyPriceExit(QStringLiteral("0")); });
    vui::onExit(edt2, [this] { qtyPriceExit(QStringLiteral("1")); });

    for (QLineEdit* b : {SE5, SE6, SE7, edt1, edt2})
        numericBox(b);
    headEnterOrder();
    moveOnEnter(SE1, SE2);
    moveOnEnter(SE2, SE3);
    moveOnEnter(SE3, SE4);
    // Enter goes from the description to the quantity, the price and then the services, or
    // straight to the value when the builder has no quantity and price.
    moveOnEnter(SE4, qtyPrice_ ? edt2 : SE5);
    moveOnEnter(edt2, edt1);
    moveOnEnter(edt1, SE6);
    moveOnEnter(SE5, SE6);
    moveOnEnter(SE6, SE7);
    moveOnEnter(SE7, B2);
    edt2->setText(QStringLiteral("1"));
    edt1->setText(QStringLiteral("0.000"));

    using Line = const ScratchLine&;
    // The columns read lines_ when a cell is drawn, so refreshLines() only has to reload the lines
    // and reset the row count.
    QList<vui::RowGridModel::Column> cols;
    cols << lineColumn(lines_, QStringLiteral("xdate"), QStringLiteral("التاريخ"),
                       [](Line l) { return l.xdate.toString(QStringLiteral("dd/MM/yyyy")); })
         << lineColumn(lines_, QStringLiteral("servname"), QStringLiteral("الخدمة"), [](Line l) { return l.servname; })
         << lineColumn(lines_, QStringLiteral("fulldoc"), QStringLiteral("رقم المستند"),
                       [](Line l) { return l.fulldoc(); })
         << lineColumn(lines_, QStringLiteral("paxname"), QStringLiteral("الاســـــــــــــم"),
                       [](Line l) { return l.paxname; })
         << lineColumn(lines_, QStringLiteral("description"), QStringLiteral("البيـــــــان"),
                       [](Line l) { return l.description; });
    if (qtyPrice_) {
        // A quantity of zero marks a line without quantity and price; both cells stay blank rather
        // than show 0.
        cols << lineColumn(lines_, QStringLiteral("Qty"), QStringLiteral("الكمية"),
                           [](Line l) { return l.qty ? QString::number(l.qty) : QString(); });
        vui::RowGridModel::Column price = lineColumn(lines_, QStringLiteral("Price"), QStringLiteral("السعر"),
                                                     [](Line l) { return l.qty ? form::shown(l.price) : QString(); });
        // The price is built as a text column because it can be blank, so it is marked as an
        // amount by hand.
        price.amount = true;
        cols << price;
    }
    cols << amountColumn(lines_, QStringLiteral("amount"), QStringLiteral("القيمة"), [](Line l) { return l.amount; })
         << amountColumn(lines_, QStringLiteral("srvsmony"), QStringLiteral("خدمات"), [](Line l) { return l.srvsmony; })
         << amountColumn(lines_, QStringLiteral("total"), QStringLiteral("اجمالي"), [](Line l) { return l.total(); })
         << lineColumn(lines_, QStringLiteral("tr"), QString(), [](Line l) { return l.tr; });
    DBGrid1->gridModel()->setColumns(cols);
}

// ---------------------------------------------------------------- helpers

QLineEdit* InvoiceBuilderForm::makeEdit(const char* name, bool readOnly) { return edit(this, name, readOnly); }

void InvoiceBuilderForm::figureBox(QLineEdit* box, const QString& emptyText)
{
    // recalc() calls the derived builder's figures(), which is why it is wrapped in a handler and
    // not run here.
    form::figureBox(box, emptyText, [this] { recalc(); });
}

void InvoiceBuilderForm::addEnglishInvoices()
{
    EnglishInvoice1 = new QAction(QStringLiteral("English Invoice"), this);
    EnglishInvoice1->setObjectName(QStringLiteral("EnglishInvoice1"));
    EnglishInvoice1->setShortcut(QKeySequence(Qt::Key_F8));
    S1 = new QAction(QStringLiteral("Special Invoice"), this);
    S1->setObjectName(QStringLiteral("S1"));
    // Both actions go in ahead of N4 in the pop-up menu.
    PopupMenu1->insertActions(N4, {EnglishInvoice1, S1});
    for (QAction* a : {EnglishInvoice1, S1}) {
        // The shortcut answers while the focus is anywhere inside this window. For that the action
        // must belong to the form as well as to the menu, hence addAction() below.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    vui::connect(EnglishInvoice1, &QAction::triggered, this, [this] { EnglishInvoice1Click(); });
    vui::connect(S1, &QAction::triggered, this, [this] { S1Click(); });
}

QString InvoiceBuilderForm::zeroText() const { return form::zeroText(); }

QString InvoiceBuilderForm::shown(const Amount& a) const { return form::shown(a); }

Amount InvoiceBuilderForm::read(const QLineEdit* box) const { return form::read(box); }

// Sums all the rows in memory, those not marked listed included, so the sum can be more than the
// grid's rows add up to.
BuilderTotals InvoiceBuilderForm::totals() const { return builderTotals(lines_.all(), figures(), context().places); }

// ---------------------------------------------------------------- opening

void InvoiceBuilderForm::FormShow()
{
    vdb::Connection& db = MF->MyConnection1;
    // These builders take their currencies from the database and start on the first one. callerID
    // is used up here, so for the other builders a caller has to set it again before the next
    // showing.
    if (callerID == 1 || kind_ == BuilderKind::Commission || qtyPrice_) {
        callerID = 0;
        E8->clear();
        for (const lookups::Currency& c : lookups::currencies(db))
            E8->addItem(c.code);
        E8->setCurrentIndex(E8->count() > 0 ? 0 : -1);
    } else if (E8->count() == 0) {
        E8->addItems({QStringLiteral("LYD"), QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("GBP"),
                      QStringLiteral("TND")});
        E8->setCurrentIndex(-1);
    }
    // The figures are reset before the lines are listed, because refreshLines() works out the
    // totals from whatever the boxes hold.
    resetFigures(false);
    // Rows left by an earlier invoice of this workstation come back with
    // their customer, but for services invoiced since.
    dropInvoicedLines(context());
    refreshLines();
    if (!lines_.isEmpty()) {
        // The first row stands for the whole invoice: its customer is put in the boxes and then
        // taken as if typed.
        const ScratchLine& first = lines_.at(0);
        EE1->setText(QString::number(first.custid));
        EE2->setText(first.custname);
        EE1Exit();
    }
    DTP1->setDate(context().serverNow().date());
    EE1->setFocus();
}

bool InvoiceBuilderForm::FormKeyDown(QKeyEvent* event)
{
    if (escapeCloses(event))
        return true;
    if (event->key() == Qt::Key_F3) {
        N1Click();
        return true;
    }
    return false;
}

void InvoiceBuilderForm::EE1Exit() { takeCustomer(); }

void InvoiceBuilderForm::E8Exit()
{
    refuseUnknownCurrency(E8, QStringLiteral("هذه العملة غير موجودة"), vui::MsgType::Error);
}

// ---------------------------------------------------------------- lines

void InvoiceBuilderForm::refreshLines()
{
    // The lines are reloaded before the grid is reset, since the grid asks for row texts by
    // position. A count from the old list could point past the end of the new one.
    lines_.reload(context());
    DBGrid1->gridModel()->reset(lines_.count());
    recalc();
}

void InvoiceBuilderForm::recalc()
{
    // The sum of the lines is shown here and the rest is left to the builder. The totals are
    // worked out afresh from the rows and the boxes each time, so nothing is carried over from the
    // last call.
    const BuilderTotals t = totals();
    Edit2->setText(shown(t.sum));
    showTotals(t);
}

void InvoiceBuilderForm::servicesAdded(const QString& custid, const QString& custname)
{
    refreshLines();
    EE1->setText(custid);
    EE2->setText(custname);
    EE1Exit();
}

QString InvoiceBuilderForm::pickerCurrency() const { return E8->currentText(); }

core::Outcome<BuilderNumbers> InvoiceBuilderForm::saveDocument(const BuilderInvoice& inv)
{
    // Saving, finding and loading go through virtual methods so that another kind of document can
    // keep its own records. They belong together: the number Edit4Exit() looks up with findSaved()
    // is the one it passes to loadSavedLines().
    return saveBuilderInvoice(context(), inv);
}

std::optional<LoadedInvoice> InvoiceBuilderForm::findSaved(qint64 number) { return findInvoice(context(), number); }

void InvoiceBuilderForm::loadSavedLines(qint64 number) { loadInvoiceLines(context(), number); }

void InvoiceBuilderForm::BitBtn1Click()
{
    // A builder that needs a currency stops here before the picker opens, because the picker is
    // given the currency in the box.
    if (needsCurrency() && E8->currentText().trimmed().isEmpty()) {
        vui::messageDlg(QStringLiteral("يجب تحديد نوع العملة"), vui::MsgType::Error, vui::mbOK);
        E8->setFocus();
        return;
    }
    N1Click();
}

void InvoiceBuilderForm::N1Click()
{
    // The picker appends the chosen services to the scratch table; the
    // builder then lists them and takes their customer.
    invoicing::openCashierPicker(this, pickerCurrency(), [this](const invoicing::CashierPick& pick) {
        servicesAdded(QString::number(pick.current.custid), pick.current.agentname);
    });
}

void InvoiceBuilderForm::CheckBox1Click() { showTypedPanel(CheckBox1->isChecked(), qtyPrice_); }

void InvoiceBuilderForm::SE7Exit() { showLineTotal(); }

void InvoiceBuilderForm::qtyPriceExit(const QString& emptyQuantity)
{
    // The first box left decides what an empty quantity means. Leaving the quantity empty makes it
    // 1. Leaving the price first makes it 0, and it then stays 0 when the quantity box is left,
    // because it is no longer empty.
    if (edt2->text().trimmed().isEmpty())
        edt2->setText(emptyQuantity);
    SE5->setText(shown(lineAmount(edt2->text().toInt(), read(edt1), context().places)));
    // The total of the line depends on the value just written, so it is worked out after it.
    SE7Exit();
}

void InvoiceBuilderForm::B2Click()
{
    ManualLine l;
    l.xdate = vui::parseDate(SE2->text());
    // A date that can't be read is replaced by the server's date; the line is not refused for it.
    if (!l.xdate.isValid())
        l.xdate = context().serverNow().date();
    gatherTypedLine(l);
    if (qtyPrice_) {
        l.qty = edt2->text().trimmed().toInt();
        l.price = read(edt1);
    }
    // A refused line leaves the panel as typed, so the operator can correct it and try again.
    if (typedLineRefused(addManualLine(context(), l)))
        return;
    // The line is now in the scratch table, and listing again brings it into the grid and the
    // totals.
    refreshLines();
    typedLineAdded();
    // The panel goes back to the state it opened with: a quantity of 1 at no price, ready for the
    // next line.
    if (qtyPrice_) {
        for (QLineEdit* b : {SE5, SE6, SE7})
            b->setText(QStringLiteral("0.000"));
        edt2->setText(QStringLiteral("1"));
        edt1->setText(QStringLiteral("0.000"));
    }
}

void InvoiceBuilderForm::DBGrid1DblClick()
{
    const int r = DBGrid1->currentRow();
    // The builder may forbid removal, and a double click can come with no valid row selected.
    if (!removesLines() || !lines_.hasRow(r))
        return;
    if (vui::messageDlg(QStringLiteral("هل ترغب فعلاً استبعاد هذه الخدمة من الفاتورة"), vui::MsgType::Warning,
                        vui::mbYesNo) != vui::mrYes)
        return;
    const ScratchLine l = lines_.at(r);
    // A typed line is put back into the panel before it is removed, so that it can be corrected
    // and added again. A picked service is only taken off the invoice.
    if (l.manual()) {
        if (!CheckBox1->isChecked())
            CheckBox1->setChecked(true);
        // Called directly, so the panel opens even when the box was already ticked.
        CheckBox1Click();
        // CB22 holds the service codes in the same order as the names in cb11, so a position found
        // in one is used in the other. A code that is not found gives -1, which leaves no service
        // selected.
        const int i = CB22->findText(QString::number(l.srvcode));
        cb11->setCurrentIndex(i);
        SE1->setText(l.docno);
        SE2->setText(vui::formatDate(l.xdate));
        SE3->setText(l.paxname);
        SE4->setText(l.description);
        SE5->setText(shown(l.amount));
        SE6->setText(shown(l.srvsmony));
        SE7->setText(shown(l.total()));
        // Lines without a quantity leave the quantity and price boxes as they are.
        if (qtyPrice_ && l.qty) {
            edt2->setText(QString::number(l.qty));
            edt1->setText(money::shown(l.price, 3, money::Shown::Plain));
        }
    }
    // The row is removed by its id and not by its grid position, which changes as soon as the list
    // is read again.
    removeScratchLine(context(), l.id);
    refreshLines();
}

// ---------------------------------------------------------------- bank

void InvoiceBuilderForm::CheckBox3Click()
{
    // Only ticking the box reads the accounts; unticking leaves the list and any chosen details,
    // which printData() then ignores.
    if (!CheckBox3->isChecked())
        return;
    listBankAccounts(ComboBox1);
}

void InvoiceBuilderForm::ComboBox1Exit()
{
    // The details are replaced only when an account block comes back; otherwise the earlier ones
    // stay.
    if (const std::optional<QStringList> b = chosenBankBlock(CheckBox3, ComboBox1))
        GenBankdetailsCard = *b;
}

// ---------------------------------------------------------------- save

void InvoiceBuilderForm::sBitBtn1Click()
{
    BuilderInvoice inv;
    gatherHead(inv, E8->currentText());
    inv.figures = figures();
    // The rows on the screen, and no row another window added since.
    for (const ScratchLine& l : lines_.all())
        inv.lineIds << l.id;
    // The list of ids never goes out empty: with no rows on the screen it holds the single id -1.
    if (inv.lineIds.isEmpty())
        inv.lineIds << -1;
    // Disabled until the work is done, so that a second click can't save the same rows twice. A
    // refusal returns early, and showRefused() is given the button for that case.
    sBitBtn1->setEnabled(false);
    core::Outcome<BuilderNumbers> r = saveDocument(inv);
    if (showRefused(r, sBitBtn1))
        return;
    // The numbers the invoice was saved under, and its totals, for its print.
    printedTotals_ = r.numbers.totals;
    if (savedWantsPrint(r.numbers.invno, r.numbers.subinvno))
        B3Click();
    // The print has used the saved totals. They are dropped so that a later print works out its
    // own from the boxes and lines.
    printedTotals_.reset();
    // The boxes are emptied only after the print, because printData() reads them.
    resetBoxes(true);
    if (!savedText().isEmpty())
        vui::messageDlg(savedText(), vui::MsgType::Confirmation, vui::mbOK);
    sBitBtn1->setEnabled(true);
}

void InvoiceBuilderForm::resetBoxes(bool afterSave)
{
    clearHead();
    // The lines first: their totals would otherwise carry figures such as
    // the stamp kept for the next invoice into the boxes just emptied.
    refreshLines();
    // The builder decides by `afterSave` which of its figures survive. An undo passes false, a
    // save true.
    resetFigures(afterSave);
    showNextNumbers();
    Edit10->setText(QStringLiteral("0000"));
    EE1->setFocus();
}

bool InvoiceBuilderForm::keepUnsavedRows()
{
    // The scratch table is the workstation's, and other windows fill it:
    // its rows go only when the operator says so.
    if (!scratchHasRows(context()))
        return false;
    return vui::messageDlg(QStringLiteral("توجد خدمات لم يتم حفظها في هذه الفاتورة، هل ترغب في استبعادها؟"),
                           vui::MsgType::Warning, vui::mbYesNo) != vui::mrYes;
}

void InvoiceBuilderForm::BitBtn2Click()
{
    if (keepUnsavedRows())
        return;
    // The table is emptied before the boxes are reset, because resetBoxes() reads it again and
    // would bring the rows back.
    emptyScratch(context());
    resetBoxes(false);
}

void InvoiceBuilderForm::Edit4Exit()
{
    bool ok = false;
    const qint64 invno = Edit4->text().trimmed().toLongLong(&ok);
    // An empty box or text that is no whole number is passed over without a message.
    if (!ok)
        return;
    // The invoice is looked up before the question about unsaved rows, so a wrong number never
    // costs the operator those rows.
    const std::optional<LoadedInvoice> inv = findSaved(invno);
    Edit3->clear();
    if (!inv) {
        vui::messageDlg(QStringLiteral("لا يوجد فاتورة بهذا الرقم"), vui::MsgType::Error, vui::mbOK);
        resetFigures(false);
        for (QLineEdit* b : {EE0, EE1, EE2})
            b->clear();
        DTP1->setDate(context().serverNow().date());
        // The scratch rows are still there after a failed search, so the totals are worked out
        // again from them with the reset figures.
        recalc();
        return;
    }
    if (keepUnsavedRows())
        return;
    // The saved lines go through the scratch table like any others. The figures are put in their
    // boxes before refreshLines(), which needs them for the totals; in the other order the totals
    // would be those of the old percentages.
    loadSavedLines(invno);
    showFigures(inv->figures);
    refreshLines();
    showLoadedHead(*inv, E8);
    EE0->setText(inv->accno);
}

// ---------------------------------------------------------------- print

InvoicePrintData InvoiceBuilderForm::printData() const
{
    const core::Context& ctx = context();
    InvoicePrintData d = invoicePrintData(ctx, !chk1->isChecked());
    fillPrintHead(d, E8->currentText());
    // Every line the sums count, a typed one without a customer yet too.
    d.lines = lines_.all();
    d.figures = figures();
    // Right after a save the print uses the totals the save returned, so paper and record agree.
    // At other times they are worked out from the screen.
    d.totals = printedTotals_ ? *printedTotals_ : totals();
    vdb::Connection& db = MF->MyConnection1;
    // Both wordings are made from the same grand total that is printed in figures, so they can't
    // differ from it.
    d.arabicWords = money::Convert_Number_To_Money_Word(db, d.totals.grand, d.currency);
    d.englishWords = money::NumberToEnglishWords(d.totals.grand, true, d.currency);
    // Bank details are printed only while the box is ticked and an account is chosen, since
    // details chosen earlier may still be held.
    if (CheckBox3->isChecked() && !ComboBox1->currentText().isEmpty())
        d.bank = GenBankdetailsCard;
    return d;
}

void InvoiceBuilderForm::previewReport(const vrep::Report& report)
{
    // An invoice without lines opens no preview.
    if (lines_.all().isEmpty())
        return;
    vrep::preview(vrep::render(report), this);
}

// ---------------------------------------------------------------- services and discount

ServicesBuilderForm::ServicesBuilderForm(bool qtyPrice, QWidget* parent)
    : InvoiceBuilderForm(BuilderKind::Services, qtyPrice, parent)
{
    // These boxes are made after the base constructor has finished and before the window is first
    // shown, when FormShow() resets them through resetFigures().
    Edit5 = edit(this, "Edit5");
    Edit7 = edit(this, "Edit7", true);
    Edit9 = edit(this, "Edit9");
    Edit8 = edit(this, "Edit8", true);
    Edit6 = edit(this, "Edit6", true);
    figuresBox->addWidget(new QLabel(QStringLiteral("خدمات %"), this), 0, 2);
    figuresBox->addWidget(Edit5, 0, 3);
    figuresBox->addWidget(Edit7, 0, 4);
    figuresBox->addWidget(new QLabel(QStringLiteral("تخفيض %"), this), 0, 5);
    figuresBox->addWidget(Edit9, 0, 6);
    figuresBox->addWidget(Edit8, 0, 7);
    figuresBox->addWidget(new QLabel(QStringLiteral("الاجمالي"), this), 0, 8);
    figuresBox->addWidget(Edit6, 0, 9);
    // Only the two percentages are typed. Leaving either one works out the amounts and the grand
    // total, which are read-only.
    figureBox(Edit5, kPercentZero);
    figureBox(Edit9, kPercentZero);
    moveOnEnter(Edit3, Edit5);
    moveOnEnter(Edit5, Edit9);
    moveOnEnter(Edit9, Edit1);
}

BuilderFigures ServicesBuilderForm::figures() const
{
    // The percentages are read from the boxes at each call, and an empty or unreadable one counts
    // as zero.
    BuilderFigures f;
    f.kind = BuilderKind::Services;
    f.services = read(Edit5);
    f.discount = read(Edit9);
    return f;
}

void ServicesBuilderForm::showTotals(const BuilderTotals& t)
{
    // Only worked-out boxes are written. The percentages are left alone, so a recalculation never
    // changes what the operator typed.
    Edit7->setText(shown(t.services));
    Edit8->setText(shown(t.discount));
    Edit6->setText(shown(t.grand));
}

void ServicesBuilderForm::resetFigures(bool)
{
    // The argument is ignored: both percentages return to zero after a save as well as after an
    // undo. The amounts are set to zero directly, without a recalculation.
    Edit5->setText(kPercentZero);
    Edit9->setText(kPercentZero);
    for (QLineEdit* b : {Edit2, Edit6, Edit7, Edit8})
        b->setText(zeroText());
}

void ServicesBuilderForm::showFigures(const BuilderFigures& f)
{
    // The totals are worked out from these boxes, so the two-place value is the one that counts. A
    // stored 2.504 is taken as 2.50 from here on.
    Edit5->setText(f.services.rounded(2).toString());
    Edit9->setText(f.discount.rounded(2).toString());
}
