/*
 * Runs the window of the hotel booking invoice: lines are typed, services picked, and the whole is
 * saved and printed as two documents. A typed line goes into the line table through addHotelLine
 * and comes back through refreshLines into lines_, from which the grid, the totals, the save and
 * the print all work. Picked services stay outside the grid: picked_ keeps their ids, found by
 * comparing the scratch table with the ids noted in othersRows_ before the first pick. A save
 * sends both sets of ids, and once it is accepted the picks are forgotten and the boxes reset.
 */
#include "invoicing/NewInvoicehotel.h"

#include "invoicing/CashierPick.h"
#include "invoicing/InvoiceFormParts.h"
#include "invoicing/core/InvoiceBuilder.h"
#include "platform/db/Db.h"
#include "platform/report/Output.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/RowGrid.h"
#include "shell/MF.h"
#include "shell/core/AmountText.h"
#include "shell/core/Numbers.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using money::Amount;
using namespace invoicing;

vui::FormRef<TNewInvoicehotel> NewInvoicehotel;

namespace {

using namespace invoicing::form;

// It is also the start text of the exchange rate in Edit11, where zero counts as not yet entered.
const QString kPercentZero = QStringLiteral("0.00");

// An invalid date gives an empty cell in the grid.
QString dateText(const QDate& d) { return d.isValid() ? vui::formatDate(d) : QString(); }

} // namespace

// The order in which the boxes are made is the order Tab follows, so moving a line here changes
// how the user walks through the window. The layout, the wiring and the Enter order come last
// because they use the boxes made before them.
TNewInvoicehotel::TNewInvoicehotel(QWidget* parent) : vui::Form(parent), NewInvoiceBoxes(this)
{
    setObjectName(QStringLiteral("NewInvoicehotel"));
    setWindowTitle(QStringLiteral("فاتورة حجز فندقي بالعملة "));
    resize(980, 640);

    makeCustomerBoxes(true);
    Edit12 = edit(this, "Edit12", true);
    Edit12->setToolTip(QStringLiteral("رقم حساب الجهة بالدينار الليبي"));
    E7 = new QComboBox(this);
    E7->setObjectName(QStringLiteral("E7"));
    E7->setEditable(true);
    // Without this, Enter would add a typed currency to the list, and E7Exit would then find it
    // there and accept it.
    E7->setInsertPolicy(QComboBox::NoInsert);
    E7->addItems({QStringLiteral("LYD"), QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("GBP"),
                  QStringLiteral("TND")});
    // EUR is only the choice on opening; resetBoxes does not return to it, so the currency of one
    // invoice stays for the next.
    E7->setCurrentIndex(E7->findText(QStringLiteral("EUR")));
    Edit11 = edit(this, "Edit11");
    Edit11->setText(kPercentZero);
    makeNumberBoxes();
    Edit2 = edit(this, "Edit2", true);
    Edit5 = edit(this, "Edit5");
    Edit7 = edit(this, "Edit7", true);
    Edit9 = edit(this, "Edit9");
    Edit8 = edit(this, "Edit8", true);
    Edit6 = edit(this, "Edit6", true);
    SB9 = new QLabel(QStringLiteral("%"), this);
    SB9->setObjectName(QStringLiteral("SB9"));
    SB5 = new QLabel(QStringLiteral("%"), this);
    SB5->setObjectName(QStringLiteral("SB5"));
    CheckBox1 = check(this, "CheckBox1", QStringLiteral("خدمات خارجية"));
    DBGrid1 = new vui::RowGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));

    // A typed line is dated the day it is typed.
    makePanel({.dateReadOnly = true, .totalReadOnly = true});
    // These three are children of the panel made between makePanel and finishPanel, so Tab reaches
    // them after SE7 and before B2.
    edtTakleefNo = edit(Panel1, "edtTakleefNo");
    edtTakleefDate = edit(Panel1, "edtTakleefDate");
    edtTakleefDate->setPlaceholderText(QStringLiteral("dd/mm/yyyy"));
    edtEmpID = edit(Panel1, "edtEmpID");
    finishPanel({
        {QStringLiteral("الخدمة"), cb11},          {QStringLiteral("رقم المستند"), SE1},
        {QStringLiteral("التاريخ"), SE2},          {QStringLiteral("الاسم"), SE3},
        {QStringLiteral("اسم الفندق"), SE4},       {QStringLiteral("رقم التكليف"), edtTakleefNo},
        {QStringLiteral("تاريخ التكليف"), edtTakleefDate}, {QStringLiteral("الرقم الوظيفي"), edtEmpID},
        {QStringLiteral("سعر الفندق"), SE5},       {QStringLiteral("خدمات اضافية"), SE6},
        {QStringLiteral("المجموع"), SE7}});

    sBitBtn1 = button(this, "sBitBtn1", QStringLiteral("حفظ"));
    BitBtn1 = button(this, "BitBtn1", QStringLiteral("اضافة خدمات"));
    B4 = button(this, "B4", QStringLiteral("خروج"));
    B3 = button(this, "B3", QStringLiteral("طباعة"));

    QGridLayout* head = headLayout(Edit12, E7);
    // headLayout fills rows 0 to 2, so the exchange rate takes row 3, under the currency.
    head->addWidget(new QLabel(QStringLiteral("سعر الصرف"), this), 3, 4);
    head->addWidget(Edit11, 3, 5);
    // EE0 has no place in this head. Left visible, it would lie in the window's corner over the
    // other boxes; hidden, it can still be filled by takeCustomer.
    EE0->hide();
    auto* figures = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{new QLabel(QStringLiteral("المجموع"), this), Edit2,
                                                      new QLabel(QStringLiteral("خدمات"), this), Edit5, SB9, Edit7,
                                                      new QLabel(QStringLiteral("تخفيض"), this), Edit9, SB5, Edit8,
                                                      new QLabel(QStringLiteral("الاجمالي"), this), Edit6})
        figures->addWidget(w);
    auto* buttons = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox1, sBitBtn1, BitBtn1, B4, B3})
        buttons->addWidget(w);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(Panel1);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(figures);
    layout->addLayout(buttons);

    // The hotel invoice searches its services with "اضافة خدمات" only.
    makeMenu();

    // The order follows the struct: typed lines, save, add, exit, print. The four buttons have the
    // same type, so a swap would compile and run the wrong step.
    connectSteps({CheckBox1, sBitBtn1, BitBtn1, B4, B3});
    vui::onExit(E7, [this] { E7Exit(); });
    for (QLineEdit* b : {Edit5, Edit9, Edit11})
        figureBox(b, kPercentZero, [this] { recalc(); });
    // The total in SE7 cannot be typed, so leaving either of its two parts works it out again.
    for (QLineEdit* b : {SE5, SE6}) {
        numericBox(b);
        vui::onExit(b, [this] { SE7Exit(); });
    }

    headEnterOrder();
    moveOnEnter(Edit3, Edit5);
    moveOnEnter(Edit5, Edit9);
    moveOnEnter(Edit9, Edit1);
    // Enter passes over SE2, whose date is fixed, and then follows the panel to the button that
    // adds the line.
    moveOnEnter(SE1, SE3);
    moveOnEnter(SE3, SE4);
    moveOnEnter(SE4, edtTakleefNo);
    moveOnEnter(edtTakleefNo, edtTakleefDate);
    moveOnEnter(edtTakleefDate, edtEmpID);
    moveOnEnter(edtEmpID, SE5);
    moveOnEnter(SE5, SE6);
    moveOnEnter(SE6, B2);

    using Column = vui::RowGridModel::Column;
    // The columns read lines_ at the moment of drawing and hold no copy. The model's row count
    // must therefore match the list, as at() does not allow a row beyond its end.
    auto line = [this](int r) -> const HotelLine& { return lines_.at(r); };
    DBGrid1->gridModel()->setColumns(
        {Column(QStringLiteral("xdate"), QStringLiteral("التاريخ"), [line](int r) { return dateText(line(r).xdate); }),
         Column(QStringLiteral("servname"), QStringLiteral("الخدمة"), [line](int r) { return line(r).servname; }),
         Column(QStringLiteral("fulldoc"), QStringLiteral("رقم المستند"), [line](int r) { return line(r).fulldoc(); }),
         Column(QStringLiteral("paxname"), QStringLiteral("الاســــــم"), [line](int r) { return line(r).paxname; }),
         Column(QStringLiteral("description"), QStringLiteral("اسم الفندق"),
                [line](int r) { return line(r).description; }),
         Column(QStringLiteral("takleefno"), QStringLiteral("رقم التكليف"), [line](int r) { return line(r).takleefno; }),
         Column(QStringLiteral("takleefdate"), QStringLiteral("تاريخ التكليف"),
                [line](int r) { return dateText(line(r).takleefdate); }),
         Column(QStringLiteral("EmpID"), QStringLiteral("الرقم الوظيفي"), [line](int r) { return line(r).empId; }),
         Column(QStringLiteral("amount"), QStringLiteral("سعر الفندق"),
                [this, line](int r) { return shown(line(r).amount); }, true),
         Column(QStringLiteral("srvsmony"), QStringLiteral("خدمات اضافية"),
                [this, line](int r) { return shown(line(r).srvsmony); }, true),
         Column(QStringLiteral("total"), QStringLiteral("المجموع"),
                [this, line](int r) { return shown(line(r).total()); }, true)});
    // Eleven columns share the grid's width, so the amounts at its end stay
    // on screen without scrolling.
    DBGrid1->horizontalHeader()->setMinimumSectionSize(48);
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
}

// ---------------------------------------------------------------- helpers

HotelTotals TNewInvoicehotel::totals() const
{
    // Worked out afresh from the lines and the two percentage boxes at each call, with nothing
    // kept between calls. The exchange rate is not part of it.
    return hotelTotals(lines_, read(Edit5), read(Edit9), context().places);
}

// ---------------------------------------------------------------- opening

void TNewInvoicehotel::FormShow()
{
    // The line table is this form's alone: an invoice starts empty.
    emptyHotelLines(context());
    // Comes after the table is emptied, because resetBoxes reads the lines again and would
    // otherwise bring back the old ones.
    resetBoxes();
    // No customer is known yet; the numbers appear when EE1 is left with a number in it.
    Edit4->clear();
    Edit10->clear();
}

bool TNewInvoicehotel::FormKeyDown(QKeyEvent* event) { return escapeCloses(event); }

void TNewInvoicehotel::EE1Exit() { takeCustomer(Edit12); }

void TNewInvoicehotel::E7Exit()
{
    refuseUnknownCurrency(E7, QStringLiteral("هذا الرمز غير موجود"), vui::MsgType::Warning);
}

// ---------------------------------------------------------------- lines

void TNewInvoicehotel::refreshLines()
{
    // The list is replaced first: the reset makes the grid read rows from it, and recalc adds up
    // the same rows.
    lines_ = readHotelLines(context());
    DBGrid1->gridModel()->reset(int(lines_.size()));
    recalc();
}

void TNewInvoicehotel::recalc()
{
    // One result fills all four boxes, so the sum, the services, the discount and the final figure
    // belong to the same lines and percentages.
    const HotelTotals t = totals();
    Edit2->setText(shown(t.sum));
    Edit7->setText(shown(t.services));
    Edit8->setText(shown(t.discount));
    Edit6->setText(shown(t.foreign));
}

void TNewInvoicehotel::BitBtn1Click()
{
    // Both the rate and the services percentage must be other than zero before anything is picked.
    // With both at zero the user is told of the rate first and of the percentage at the next try.
    // A zero discount is allowed.
    if (read(Edit11).isZero()) {
        vui::messageDlg(QStringLiteral("يجب  تحديد سعر الصرف"), vui::MsgType::Error, vui::mbOK);
        Edit11->setFocus();
        return;
    }
    if (read(Edit5).isZero()) {
        vui::messageDlg(QStringLiteral("يجب  تحديد نسبة الخدمات"), vui::MsgType::Error, vui::mbOK);
        Edit5->setFocus();
        return;
    }
    openPicker();
}

void TNewInvoicehotel::openPicker()
{
    // What the invoice scratch table holds now belongs to another invoice;
    // what the picker adds from here on is this invoice's.
    if (picked_.isEmpty()) {
        // The ids are noted only while nothing has been picked. If the table holds 4 and 5 at the
        // first opening and 7 is then picked, a second opening keeps 4 and 5 as the others; noting
        // them again would count 7 as another invoice's and leave later picks incomplete.
        othersRows_.clear();
        for (const ScratchLine& l : readScratch(context()))
            othersRows_.insert(l.id);
    }
    // The picked services are no lines of the hotel invoice: the grid stays
    // as it is and the picker stays open for more.
    openCashierPicker(this, QString(), [this](const CashierPick&) { servicesPicked(); }, AfterPick::StayOpen);
}

void TNewInvoicehotel::servicesPicked()
{
    // Called by the picker after a pick. The whole table is compared, not just the pick handed
    // over: with 4 and 5 noted as others and 4, 5, 7, 8 in the table, 7 and 8 are kept. An id
    // already in the set is not doubled.
    for (const ScratchLine& l : readScratch(context()))
        if (!othersRows_.contains(l.id))
            picked_.insert(l.id);
}

// The false is registeredOnly: the panel asks for its services without that restriction.
void TNewInvoicehotel::CheckBox1Click() { showTypedPanel(CheckBox1->isChecked(), false); }

void TNewInvoicehotel::SE7Exit() { showLineTotal(); }

void TNewInvoicehotel::B2Click()
{
    HotelTypedLine l;
    gatherTypedLine(l);
    l.takleefno = edtTakleefNo->text();
    l.empId = edtEmpID->text();
    // This date may be left empty and then stays unset. Text that gives no valid date stops the
    // step before anything is added, and the panel keeps what was typed.
    if (!edtTakleefDate->text().trimmed().isEmpty()) {
        l.takleefdate = vui::parseDate(edtTakleefDate->text().trimmed());
        if (!l.takleefdate->isValid()) {
            vui::messageDlg(QStringLiteral("تاريخ التكليف غير صحيح"), vui::MsgType::Error, vui::mbOK);
            edtTakleefDate->setFocus();
            return;
        }
    }
    // A refused line leaves the panel filled for correction. Only after an accepted one is the
    // grid read again and the panel emptied, which also puts the cursor back on the service.
    if (typedLineRefused(addHotelLine(context(), l)))
        return;
    refreshLines();
    typedLineAdded({edtTakleefNo, edtTakleefDate, edtEmpID});
}

// ---------------------------------------------------------------- save

void TNewInvoicehotel::sBitBtn1Click()
{
    HotelInvoice inv;
    gatherHead(inv, E7->currentText());
    inv.rate = Edit11->text();
    inv.servicesPercent = Edit5->text();
    inv.discountPercent = Edit9->text();
    // The lines on the screen, and no line added since.
    for (const HotelLine& l : lines_)
        inv.lineIds << l.id;
    // The picked services go along by id only, apart from the grid's lines.
    inv.pickedIds = QList<qint64>(picked_.cbegin(), picked_.cend());
    // Stops a second click from saving the invoice twice; a refusal gives the button back through
    // showRefused, a success at the end of this step.
    sBitBtn1->setEnabled(false);
    // The print works from this copy, so it shows the lines that were sent even if lines_ is read
    // again in the meantime.
    const QList<HotelLine> saved = lines_;
    core::Outcome<HotelNumbers> r = saveHotelInvoice(context(), inv);
    if (showRefused(r, sBitBtn1))
        return;
    // The numbers the invoice was saved under, for its print.
    if (savedWantsPrint(r.numbers.invno, r.numbers.subinvno))
        printBoth(printData(saved, r.numbers.totals));
    // Reached only after an accepted save. With picked_ empty, the next openPicker notes the
    // scratch table anew. The boxes are reset only after the print, since printData reads the
    // customer, the percentages and the rate from them.
    picked_.clear();
    othersRows_.clear();
    resetBoxes();
    vui::messageDlg(QStringLiteral("تم حفظ الفاتورة بنجاح"), vui::MsgType::Confirmation, vui::mbOK);
    showNextNumbers();
    // EE1 is already empty here, so there is no customer to count for; the running number shows
    // the text for 0 until one is entered.
    Edit10->setText(subInvoiceText(0));
    sBitBtn1->setEnabled(true);
    EE1->setFocus();
}

void TNewInvoicehotel::resetBoxes()
{
    clearHead({Edit12});
    // Both percentages must be set before refreshLines, whose recalc reads them. The currency and
    // the rate are not reset and carry over to the next invoice.
    Edit5->setText(kPercentZero);
    Edit9->setText(kPercentZero);
    refreshLines();
    EE1->setFocus();
}

void TNewInvoicehotel::Edit4Exit()
{
    bool ok = false;
    // Runs on leaving either number box, but only Edit4 is read. Empty text or text that is no
    // number changes nothing; 000123 is read as 123.
    const qint64 invno = Edit4->text().trimmed().toLongLong(&ok);
    if (!ok)
        return;
    const std::optional<LoadedInvoice> inv = findInvoice(context(), invno);
    if (!inv) {
        vui::messageDlg(QStringLiteral("لا يوجد فاتورة بهذا الرقم"), vui::MsgType::Error, vui::mbOK);
        return;
    }
    // Puts the lines of the saved invoice into the line table; they reach the screen only with
    // refreshLines below.
    loadHotelInvoiceLines(context(), invno);
    showLoadedHead(*inv, E7);
    Edit11->setText(inv->xrate.toString());
    // The percentages are shown with at most two decimals, so 7.504 becomes 7.5, and the totals
    // then use the shown value. They are set before refreshLines so that its recalc takes them and
    // not the previous ones.
    Edit5->setText(inv->figures.services.rounded(2).toString());
    Edit9->setText(inv->figures.discount.rounded(2).toString());
    refreshLines();
}

// ---------------------------------------------------------------- print

HotelPrintData TNewInvoicehotel::printData(const QList<HotelLine>& lines, const HotelTotals& t) const
{
    const core::Context& ctx = context();
    HotelPrintData d;
    // The lines and totals come from the caller, so a save can pass the figures it stored;
    // everything else is read from the boxes, which must still hold this invoice.
    d.frame = invoicePrintData(ctx);
    fillPrintHead(d.frame, E7->currentText());
    d.lines = lines;
    d.totals = t;
    d.servicesPercent = read(Edit5);
    d.discountPercent = read(Edit9);
    d.rate = typedRate(Edit11->text());
    d.localCurrency = ctx.localCurrency;
    return d;
}

// Prints without saving, with totals worked out at this moment; without lines nothing happens, not
// even a message.
void TNewInvoicehotel::B3Click()
{
    // Both invoices show what the save stores; the boxes stay as they are.
    if (!lines_.isEmpty())
        printBoth(printData(lines_, totals()));
}

void TNewInvoicehotel::printBoth(const HotelPrintData& d)
{
    // Lives until the end of the function, so both documents are printed during its lifetime.
    vrep::AskedPrint asked;
    // Each message waits for its answer before its document is sent, which gives the user a pause
    // between the final invoice and the charge invoice. Both are rendered from the same data.
    vui::messageDlg(QStringLiteral("سيتم طباعة الفاتورة الاولى"), vui::MsgType::Confirmation, vui::mbOK);
    vrep::printDirect(vrep::render(hotelFinalInvoice(d)));
    vui::messageDlg(QStringLiteral("سيتم طباعة الفاتورة الثانية"), vui::MsgType::Confirmation, vui::mbOK);
    vrep::printDirect(vrep::render(hotelChargeInvoice(d)));
}
