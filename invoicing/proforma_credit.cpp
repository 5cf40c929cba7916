/*
 * Turns the services chosen in the cashier file into a credit invoice. Showing the form loads the
 * lines and proposes numbers, leaving a figure box recomputes the totals, and B1Click saves,
 * offers a print, runs the opener's OnSaved and closes. The customer boxes, the currency, the sum
 * in Edit11 and chosenRows are expected from the opener, and the customer must be there before the
 * form is shown because FormShow numbers by it. Once saved, the numbers, date and totals come from
 * the save's result and no longer from the boxes.
 */
#include "invoicing/proforma_credit.h"

#include "invoicing/FinalInvoicePrint.h"
#include "platform/report/Output.h"
#include "platform/ui/Boxes.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/RowGrid.h"
#include "platform/ui/ShowOutcome.h"
#include "services/core/Pricing.h"
#include "shell/MF.h"
#include "shell/core/MoneyWords.h"
#include "shell/core/Numbers.h"
#include "vouchers/CashFormParts.h"

#include <QAction>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

vui::FormRef<Tproforma_credit> proforma_credit;

using money::Amount;

namespace {

// The amount column has three decimals whatever the company's places are; the totals boxes use
// money::formatOf(places) instead.
const QString kFigure = QStringLiteral("0.000");

} // namespace

Tproforma_credit::Tproforma_credit(QWidget* parent) : InvoiceForm(parent)
{
    setObjectName(QStringLiteral("proforma_credit"));
    setWindowTitle(QStringLiteral("فاتورة آجلة"));

    using vui::BoxKind;
    using vui::KeyFilter;
    auto* grid = new QGridLayout;
    auto* totals = new QGridLayout;
    // clang-format off
    const vui::Boxes sums = vui::buildBoxes(this, totals, {
        {"Edit11", QStringLiteral("المجموع"),      BoxKind::Edit,  0, 0, 1, 0, "Edit6", KeyFilter::None, 0, true},
        {"Edit6",  QStringLiteral("خدمات"),        BoxKind::Edit,  0, 1, 1, 0, "B1", KeyFilter::None},
        {"Edit7",  {},                              BoxKind::Edit,  0, 2, 1, 0, "B1", KeyFilter::None, 0, true},
        {"Edit10", QStringLiteral("الاجمالي"),     BoxKind::Edit,  0, 3, 1, 0, "B1", KeyFilter::None, 0, true},
        {"Edit9",  QStringLiteral("تخفيض"),        BoxKind::Edit,  vui::kHidden, 0, 1, 0, "B1"},
        {"Edit8",  {},                              BoxKind::Edit,  vui::kHidden, 0, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"B1",     QStringLiteral("حفظ"),          BoxKind::Button, -1},
        {"B4",     QStringLiteral("خروج"),         BoxKind::Button, -1},
    });
    const vui::Boxes made = vui::buildBoxes(this, grid, {
        // name    caption                          kind           row col span width next
        {"Edit4", QStringLiteral("رقم الفاتورة"),  BoxKind::Edit,  0, 0, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"Edit5", {},                               BoxKind::Edit,  0, 1, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"Edit3", QStringLiteral("العملة"),        BoxKind::Edit,  0, 2, 1, 0, "EE1", KeyFilter::None, 0, true},
        {"DTP1",  QStringLiteral("التاريخ"),       BoxKind::Date,  1, 0},
        {"EE1",   QStringLiteral("حساب رقم"),      BoxKind::Edit,  2, 0, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"EE2",   {},                               BoxKind::Edit,  2, 1, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"EE0",   {},                               BoxKind::Edit,  2, 2, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"Edit2", QStringLiteral("السادة"),        BoxKind::Edit,  3, 0, 3, 0, "Edit1"},
        {"Edit1", QStringLiteral("ملاحظات"),       BoxKind::Edit,  4, 0, 3, 0, "B1"},
    }, this);
    // clang-format on
    Edit4 = made.get<QLineEdit>("Edit4");
    Edit5 = made.get<QLineEdit>("Edit5");
    Edit3 = made.get<QLineEdit>("Edit3");
    DTP1 = vouchers::form::documentDate(made.get<vui::DateEdit>("DTP1"));
    EE1 = made.get<QLineEdit>("EE1");
    EE2 = made.get<QLineEdit>("EE2");
    EE0 = made.get<QLineEdit>("EE0");
    Edit2 = made.get<QLineEdit>("Edit2");
    Edit1 = made.get<QLineEdit>("Edit1");
    Edit11 = sums.get<QLineEdit>("Edit11");
    Edit6 = sums.get<QLineEdit>("Edit6");
    Edit7 = sums.get<QLineEdit>("Edit7");
    Edit10 = sums.get<QLineEdit>("Edit10");
    // The discount pair is built hidden but still takes part: Totals and the save both read Edit9
    // as the percentage, and FormShow puts 0 there when it is empty.
    Edit9 = sums.get<QLineEdit>("Edit9");
    Edit8 = sums.get<QLineEdit>("Edit8");
    B1 = sums.get<QPushButton>("B1");
    B4 = sums.get<QPushButton>("B4");
    Edit10->setToolTip(QStringLiteral("الاجمالي العام للفاتورة بالخدمات"));
    // Tab passes over the computed boxes, while a click can still enter one, for instance to copy
    // its figure.
    for (QLineEdit* e : {Edit11, Edit7, Edit10, Edit8})
        e->setFocusPolicy(Qt::ClickFocus);
    SB9 = new QToolButton(this);
    SB9->setObjectName(QStringLiteral("SB9"));
    SB9->setText(QStringLiteral("%"));
    SB9->setToolTip(QStringLiteral("العمولة او الخدمات قيمة ثابتة او نسبة مئوية"));
    SB9->setFocusPolicy(Qt::NoFocus);
    totals->addWidget(SB9, 0, 8);
    SB5 = new QToolButton(this);
    SB5->setObjectName(QStringLiteral("SB5"));
    SB5->setText(QStringLiteral("%"));
    SB5->hide();

    DBGrid1 = new vui::RowGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setFocusPolicy(Qt::NoFocus);
    // The columns read lines_ by row whenever the model asks, and at() does not accept a row past
    // the end. Whoever changes lines_ must therefore reset the model to the new size straight
    // after, as FormShow and B1Click do.
    DBGrid1->gridModel()->setColumns({
        {QStringLiteral("servname"), QStringLiteral("الخدمة"), [this](int r) { return lines_.at(r).servname; }},
        {QStringLiteral("fulldoc"), QStringLiteral("رقم المستند"), [this](int r) { return lines_.at(r).fulldoc; }},
        {QStringLiteral("paxname"), QStringLiteral("اسم المستفيد"), [this](int r) { return lines_.at(r).paxname; }},
        {QStringLiteral("description"), QStringLiteral("البيـــــــان"),
         [this](int r) { return lines_.at(r).description; }},
        {QStringLiteral("amount"), QStringLiteral("المستحق"),
         [this](int r) { return lines_.at(r).amount.format(kFigure); }, true},
        {QStringLiteral("opid"), QStringLiteral("الموظف"), [this](int r) { return lines_.at(r).opid; }},
        {QStringLiteral("remarks"), QStringLiteral("ملاحظات"), [this](int r) { return lines_.at(r).remarks; }},
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(B1);
    buttons->addWidget(B4);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    // The stretch of 1 gives the grid the height left over when the window grows.
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(totals);
    layout->addLayout(buttons);

    // The result boxes are hooked too, so leaving Edit7, Edit8 or Edit10 writes the computed
    // figure back over whatever it held. Edit11 differs: it is an input, and Totals fills it only
    // when it is empty.
    for (QLineEdit* e : {Edit6, Edit7, Edit8, Edit9, Edit10, Edit11})
        vui::onExit(e, [this] { Totals(); });
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B4, &QPushButton::clicked, this, [this] { Close(); });
}

void Tproforma_credit::FormShow()
{
    const core::Context& ctx = MF->context();
    // The day the save keeps unless the administrator types another.
    DTP1->setDate(ctx.serverNow().date());
    vouchers::form::showKeptDate(DTP1);
    // Only a proposal: B1Click replaces it with the number the save returned.
    Edit4->setText(core::sixDigits(core::nextNumber(ctx, core::NumberSequence::Invoice)));
    // This sequence runs per customer, which is why EE1 has to be filled before the form is shown.
    // An empty or non-numeric EE1 makes toInt() give 0, and the number is then asked for customer
    // 0.
    Edit5->setText(QString::number(core::nextNumber(ctx, core::NumberSequence::SubInvoice,
                                                    core::NumberScope::customer(EE1->text().trimmed().toInt()))));
    // Only an empty box is filled, so a percentage put there before the form is shown stays.
    if (Edit6->text().isEmpty())
        Edit6->setText(QStringLiteral("0"));
    if (Edit9->text().isEmpty())
        Edit9->setText(QStringLiteral("0"));
    // These lines feed the grid and lines(); what the save receives is chosenRows, so changing
    // this list alone does not change what is invoiced.
    lines_ = invoicing::chosenServices(ctx, invoicing::ChosenFilter::KnownService);
    DBGrid1->gridModel()->reset(int(lines_.size()));
}

// Parses all three inputs before writing a result, so when one of them holds no number the
// services, discount and grand total boxes keep their former figures.
bool Tproforma_credit::Totals()
{
    if (Edit6->text().trimmed().isEmpty())
        Edit6->setText(QStringLiteral("0.00"));
    // The totals are the company's amounts: at its places, as the opener
    // put the sum of the lines.
    const int places = MF->context().places;
    const QString figure = money::formatOf(places);
    // The format pattern itself is used as the text of an empty sum and is read back below like a
    // typed figure.
    if (Edit11->text().trimmed().isEmpty())
        Edit11->setText(figure);
    Amount values[3];
    // The order matters: values[] goes to creditTotals by position, as sum, services percentage
    // and discount percentage.
    const QLineEdit* boxes[3] = {Edit11, Edit6, Edit9};
    for (int i = 0; i < 3; ++i) {
        const std::optional<Amount> a = services::readAmount(boxes[i]->text());
        if (!a) {
            // Stops at the first bad box, so the operator sees one message at a time; the false
            // returned here also keeps B1Click from saving.
            vui::messageDlg(QStringLiteral("'%1' is not a valid floating point value").arg(boxes[i]->text()),
                            vui::MsgType::Error, vui::mbOK);
            return false;
        }
        values[i] = *a;
    }
    const invoicing::BuilderTotals t = invoicing::creditTotals(values[0], values[1], values[2], places);
    Edit7->setText(t.services.format(figure));
    Edit8->setText(t.discount.format(figure));
    Edit10->setText(t.grand.format(figure));
    return true;
}

void Tproforma_credit::B1Click()
{
    // Runs again although leaving a box has already done it, so that text which is no number ends
    // the save before an invoice is put together.
    if (!Totals())
        return;
    vouchers::form::showKeptDate(DTP1);
    invoicing::CreditInvoice inv;
    inv.date = DTP1->date();
    inv.custid = EE1->text().trimmed().toInt();
    inv.custname = EE2->text();
    inv.custAccount = EE0->text();
    inv.addressee = Edit2->text();
    inv.remarks = Edit1->text();
    // A currency set by the opener wins over the one shown in Edit3. The rate has no box and stays
    // at one unless the opener sets it.
    inv.currency = Genxcurr.isEmpty() ? Edit3->text() : Genxcurr;
    inv.rate = Genxrate;
    // Totals() has just accepted both texts, so the fallback is not expected to be reached.
    inv.servicesPercent = services::readAmount(Edit6->text()).value_or(Amount());
    inv.discountPercent = services::readAmount(Edit9->text()).value_or(Amount());
    inv.chosenRows = chosenRows;
    invoicing::CreditResult r = invoicing::saveCreditInvoice(MF->context(), inv);
    // After a failed save the form stays open with its boxes and lines as they were, so the
    // operator can correct and try again.
    if (!vui::showOutcome(this, r))
        return;
    const invoicing::SavedCreditInvoice& n = r.numbers;
    // Stored in the public member before OnSaved runs, so the opener can already read it from its
    // handler.
    InvGrandTotal = n.totals.grand;
    // The numbers, the date and the sum are taken from the save, since the ones on screen were
    // proposals or typed values.
    Edit4->setText(core::sixDigits(n.invno));
    Edit5->setText(QString::number(n.subinvno));
    DTP1->setDate(n.date);
    Edit11->setText(n.totals.sum.format(money::formatOf(MF->context().places)));
    if (vui::messageDlg(QStringLiteral("تم اصدار الفاتورة بنجاح، هل ترغب في طباعتها"), vui::MsgType::Confirmation,
                        vui::mbYesNo) == vui::mrYes) {
        vrep::AskedPrint asked;
        // Has to come before the boxes are cleared below, because the print still reads the
        // customer from them.
        printInvoice(n);
    }
    lines_.clear();
    DBGrid1->gridModel()->reset(0);
    for (QLineEdit* e : {Edit1, EE0, EE1, EE2})
        e->clear();
    // OnSaved is optional, and calling an empty std::function would throw.
    if (OnSaved)
        OnSaved();
    Close();
}

// Draws on two sources: numbers, date, lines and totals come from the saved result, while
// addressee, customer, currency and the percentage text come from the boxes.
void Tproforma_credit::printInvoice(const invoicing::SavedCreditInvoice& n)
{
    const core::Context& ctx = MF->context();
    invoicing::FinalInvoice f =
        invoicing::finalInvoice(ctx, {QStringLiteral("C:\\logo.bmp"), QStringLiteral("C:\\logo.png")});
    f.number = invoicing::invoiceNumberText(n.invno, n.subinvno);
    f.date = n.date;
    // Without an addressee line the invoice is addressed to the customer's name.
    f.addressee = Edit2->text().isEmpty() ? EE2->text() : Edit2->text();
    f.account = EE1->text() + QLatin1Char(' ') + EE2->text();
    f.currencyCaption = QStringLiteral("عملة الحساب");
    f.currency = Edit3->text();
    // A returns invoice tells the customer that an amount was added to the account; an ordinary
    // one asks for payment.
    f.opening = n.returns ? QStringLiteral("نفيدكم بأنه تم اضافة قيمة لحسابكم وفق البيانات التالية")
                          : QStringLiteral("نأمل منكم التكرم بسداد قيمة الخدمات المبينة ادناه");
    f.lines = n.lines;
    f.fullDocument = true;
    f.withRemarks = true;
    // The services label repeats the percentage as typed: 5 in Edit6 gives a label ending in "5
    // %", beside the amount the save computed.
    f.totals = {{QStringLiteral("مجموع الفاتورة"), invoicing::invoiceFigure(n.totals.sum)},
                {QStringLiteral("نسبة خدمات ") + Edit6->text() + QStringLiteral(" %"),
                 invoicing::invoiceFigure(n.totals.services)},
                {QStringLiteral("الاجمالي"), invoicing::invoiceFigure(n.totals.grand)}};
    f.wordsCaption = QStringLiteral("المبلغ بالحروف");
    // The words are made from the amount without its sign: a returns invoice of -150 is spelled as
    // 150, in the local currency. Other invoices are spelled in the currency shown in Edit3.
    f.words = money::Convert_Number_To_Money_Word(MF->MyConnection1, n.totals.grand.abs(),
                                           n.returns ? ctx.localCurrency : Edit3->text());
    f.closing = {QStringLiteral("ملاحظة: في حال عدم اعتراضكم على هذه الفاتورة خلال 15 يوم من تاريخ الاستلام يعتبر اقرار "
                                "بصحة ﻣﺎ ﺟﺎء ﺑﻬﺎ ،ولا يجورز الاعتراض عليها"),
                 QStringLiteral("ولكم منا جزيل الشكر")};
    invoicing::printFinalInvoice(f);
}
