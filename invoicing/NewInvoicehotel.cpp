#include "invoicing/NewInvoicehotel.h"

#include "invoicing/CashierPick.h"
#include "invoicing/InvoiceBoxes.h"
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

const QString kPercentZero = QStringLiteral("0.00");

QString dateText(const QDate& d) { return d.isValid() ? vui::formatDate(d) : QString(); }

} // namespace

TNewInvoicehotel::TNewInvoicehotel(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("NewInvoicehotel"));
    setWindowTitle(QStringLiteral("فاتورة حجز فندقي بالعملة "));
    resize(980, 640);

    EE1 = edit(this, "EE1");
    EE2 = edit(this, "EE2", true);
    EE0 = edit(this, "EE0", true);
    Edit12 = edit(this, "Edit12", true);
    Edit12->setToolTip(QStringLiteral("رقم حساب الجهة بالدينار الليبي"));
    E7 = new QComboBox(this);
    E7->setObjectName(QStringLiteral("E7"));
    E7->setEditable(true);
    E7->setInsertPolicy(QComboBox::NoInsert);
    E7->addItems({QStringLiteral("LYD"), QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("GBP"),
                  QStringLiteral("TND")});
    E7->setCurrentIndex(E7->findText(QStringLiteral("EUR")));
    Edit11 = edit(this, "Edit11");
    Edit11->setText(kPercentZero);
    Edit4 = edit(this, "Edit4", true);
    Edit10 = edit(this, "Edit10", true);
    for (QLineEdit* b : {Edit4, Edit10})
        b->setFocusPolicy(Qt::ClickFocus);
    DTP1 = new vui::DateEdit(this);
    DTP1->setObjectName(QStringLiteral("DTP1"));
    Edit3 = edit(this, "Edit3");
    Edit1 = edit(this, "Edit1");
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

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    cb11 = new QComboBox(Panel1);
    cb11->setObjectName(QStringLiteral("cb11"));
    CB22 = new QComboBox(Panel1);
    CB22->setObjectName(QStringLiteral("CB22"));
    CB22->hide();
    SE1 = edit(Panel1, "SE1");
    // A typed line is dated the day it is typed.
    SE2 = edit(Panel1, "SE2", true);
    SE2->setFocusPolicy(Qt::NoFocus);
    SE3 = edit(Panel1, "SE3");
    SE4 = edit(Panel1, "SE4");
    SE5 = edit(Panel1, "SE5");
    SE6 = edit(Panel1, "SE6");
    SE7 = edit(Panel1, "SE7", true);
    edtTakleefNo = edit(Panel1, "edtTakleefNo");
    edtTakleefDate = edit(Panel1, "edtTakleefDate");
    edtTakleefDate->setPlaceholderText(QStringLiteral("dd/mm/yyyy"));
    edtEmpID = edit(Panel1, "edtEmpID");
    B2 = button(Panel1, "B2", QStringLiteral("اضافة"));
    auto* panel = new QGridLayout(Panel1);
    const QList<QPair<QString, QWidget*>> panelBoxes = {
        {QStringLiteral("الخدمة"), cb11},          {QStringLiteral("رقم المستند"), SE1},
        {QStringLiteral("التاريخ"), SE2},          {QStringLiteral("الاسم"), SE3},
        {QStringLiteral("اسم الفندق"), SE4},       {QStringLiteral("رقم التكليف"), edtTakleefNo},
        {QStringLiteral("تاريخ التكليف"), edtTakleefDate}, {QStringLiteral("الرقم الوظيفي"), edtEmpID},
        {QStringLiteral("سعر الفندق"), SE5},       {QStringLiteral("خدمات اضافية"), SE6},
        {QStringLiteral("المجموع"), SE7}};
    int col = 0;
    for (const auto& [caption, box] : panelBoxes) {
        panel->addWidget(new QLabel(caption, Panel1), 0, col);
        panel->addWidget(box, 1, col++);
    }
    panel->addWidget(B2, 1, col);
    Panel1->hide();

    sBitBtn1 = button(this, "sBitBtn1", QStringLiteral("حفظ"));
    BitBtn1 = button(this, "BitBtn1", QStringLiteral("اضافة خدمات"));
    B4 = button(this, "B4", QStringLiteral("خروج"));
    B3 = button(this, "B3", QStringLiteral("طباعة"));

    auto* head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("الجهـــة"), this), 0, 0);
    head->addWidget(EE1, 0, 1);
    head->addWidget(EE2, 0, 2);
    head->addWidget(Edit12, 0, 3);
    head->addWidget(new QLabel(QStringLiteral("رقم الفاتورة"), this), 0, 4);
    head->addWidget(Edit4, 0, 5);
    head->addWidget(Edit10, 0, 6);
    head->addWidget(new QLabel(QStringLiteral("السادة"), this), 1, 0);
    head->addWidget(Edit3, 1, 1, 1, 2);
    head->addWidget(new QLabel(QStringLiteral("التاريخ"), this), 1, 4);
    head->addWidget(DTP1, 1, 5);
    head->addWidget(new QLabel(QStringLiteral("ملاحظات"), this), 2, 0);
    head->addWidget(Edit1, 2, 1, 1, 2);
    head->addWidget(new QLabel(QStringLiteral("العملة"), this), 2, 4);
    head->addWidget(E7, 2, 5);
    head->addWidget(new QLabel(QStringLiteral("سعر الصرف"), this), 3, 4);
    head->addWidget(Edit11, 3, 5);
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

    PopupMenu1 = new QMenu(this);
    N1 = PopupMenu1->addAction(QStringLiteral("بحث خدمات"));
    N1->setObjectName(QStringLiteral("N1"));
    N1->setShortcut(QKeySequence(Qt::Key_F3));
    N4 = PopupMenu1->addAction(QStringLiteral("الغاء الفوترة"));
    N4->setObjectName(QStringLiteral("N4"));
    N4->setShortcut(QKeySequence(Qt::Key_F9));
    Esc1 = PopupMenu1->addAction(QStringLiteral("اغلاق"));
    Esc1->setObjectName(QStringLiteral("Esc1"));
    Esc1->setShortcut(QKeySequence(Qt::Key_Escape));
    for (QAction* a : {N1, N4, Esc1}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    setContextMenuPolicy(Qt::CustomContextMenu);
    vui::connect(this, &QWidget::customContextMenuRequested, this,
                 [this](const QPoint& pos) { PopupMenu1->popup(mapToGlobal(pos)); });
    // The hotel invoice searches its services with "اضافة خدمات" only.
    vui::connect(Esc1, &QAction::triggered, this, [this] { Close(); });

    vui::connect(cb11, &QComboBox::currentIndexChanged, this, [this](int i) { CB22->setCurrentIndex(i); });
    vui::connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    vui::connect(B2, &QPushButton::clicked, this, [this] { B2Click(); });
    vui::connect(sBitBtn1, &QPushButton::clicked, this, [this] { sBitBtn1Click(); });
    vui::connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    vui::connect(B4, &QPushButton::clicked, this, [this] { Close(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { B3Click(); });

    vui::onExit(EE1, [this] { EE1Exit(); });
    vui::onExit(E7, [this] { E7Exit(); });
    vui::onExit(Edit4, [this] { Edit4Exit(); });
    vui::onExit(Edit10, [this] { Edit4Exit(); });
    for (QLineEdit* b : {Edit5, Edit9, Edit11})
        figureBox(b, kPercentZero, [this] { recalc(); });
    for (QLineEdit* b : {SE5, SE6}) {
        numericBox(b);
        vui::onExit(b, [this] { SE7Exit(); });
    }

    vui::allowDigitsOnly(EE1);
    moveOnEnter(EE1, DTP1);
    moveOnEnter(DTP1, Edit3);
    moveOnEnter(Edit3, Edit5);
    moveOnEnter(Edit5, Edit9);
    moveOnEnter(Edit9, Edit1);
    moveOnEnter(Edit4, EE1);
    moveOnEnter(Edit10, EE1);
    moveOnEnter(cb11, SE1);
    moveOnEnter(SE1, SE3);
    moveOnEnter(SE3, SE4);
    moveOnEnter(SE4, edtTakleefNo);
    moveOnEnter(edtTakleefNo, edtTakleefDate);
    moveOnEnter(edtTakleefDate, edtEmpID);
    moveOnEnter(edtEmpID, SE5);
    moveOnEnter(SE5, SE6);
    moveOnEnter(SE6, B2);

    using Column = vui::RowGridModel::Column;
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
}

// ---------------------------------------------------------------- helpers

HotelTotals TNewInvoicehotel::totals() const
{
    return hotelTotals(lines_, read(Edit5), read(Edit9), context().places);
}

// ---------------------------------------------------------------- opening

void TNewInvoicehotel::FormShow()
{
    // The line table is this form's alone: an invoice starts empty.
    emptyHotelLines(context());
    resetBoxes();
    Edit4->clear();
    Edit10->clear();
}

bool TNewInvoicehotel::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        Close();
        return true;
    }
    return false;
}

void TNewInvoicehotel::showNextNumbers()
{
    const core::Context& ctx = context();
    Edit4->setText(core::sixDigits(core::nextNumber(ctx, core::NumberSequence::Invoice)));
    bool ok = false;
    const int cust = EE1->text().trimmed().toInt(&ok);
    Edit10->setText(ok ? QStringLiteral("%1").arg(core::nextNumber(ctx, core::NumberSequence::SubInvoice,
                                                                   core::NumberScope::customer(cust)),
                                                  4, 10, QLatin1Char('0'))
                       : QStringLiteral("0000"));
}

void TNewInvoicehotel::EE1Exit()
{
    if (EE1->text().trimmed().isEmpty())
        return;
    showNextNumbers();
    bool ok = false;
    const int cust = EE1->text().trimmed().toInt(&ok);
    const std::optional<Customer> c = ok ? findCustomer(context(), cust) : std::nullopt;
    EE2->setText(c ? c->name : QString());
    EE0->setText(c ? c->accno : QString());
    Edit12->setText(c ? c->localId : QString());
}

void TNewInvoicehotel::E7Exit()
{
    if (E7->currentText().isEmpty() || E7->findText(E7->currentText(), Qt::MatchExactly) >= 0)
        return;
    vui::messageDlg(QStringLiteral("هذا الرمز غير موجود"), vui::MsgType::Warning, vui::mbOK);
    E7->setCurrentIndex(-1);
    E7->setEditText(QString());
}

// ---------------------------------------------------------------- lines

void TNewInvoicehotel::refreshLines()
{
    lines_ = readHotelLines(context());
    DBGrid1->gridModel()->reset(int(lines_.size()));
    recalc();
}

void TNewInvoicehotel::recalc()
{
    const HotelTotals t = totals();
    Edit2->setText(shown(t.sum));
    Edit7->setText(shown(t.services));
    Edit8->setText(shown(t.discount));
    Edit6->setText(shown(t.foreign));
}

void TNewInvoicehotel::BitBtn1Click()
{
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
    for (const ScratchLine& l : readScratch(context()))
        if (!othersRows_.contains(l.id))
            picked_.insert(l.id);
}

void TNewInvoicehotel::CheckBox1Click()
{
    if (!CheckBox1->isChecked()) {
        Panel1->hide();
        return;
    }
    cb11->clear();
    CB22->clear();
    vdb::Query q(MF->MyConnection1);
    q.setSql(QStringLiteral("Select Servcode, Servname From services"));
    q.open();
    for (; !q.eof(); q.next()) {
        CB22->addItem(q.field(0).asString());
        cb11->addItem(q.field(1).asString());
    }
    cb11->setCurrentIndex(-1);
    SE2->setText(vui::formatDate(context().serverNow().date()));
    Panel1->show();
}

void TNewInvoicehotel::SE7Exit()
{
    for (QLineEdit* b : {SE5, SE6})
        if (b->text().trimmed().isEmpty())
            b->setText(zeroText());
    SE7->setText(shown(read(SE5) + read(SE6)));
}

void TNewInvoicehotel::B2Click()
{
    HotelTypedLine l;
    l.srvcode = cb11->currentIndex() >= 0 ? CB22->itemText(cb11->currentIndex()).toInt() : 0;
    l.docno = SE1->text();
    l.paxname = SE3->text();
    l.description = SE4->text();
    l.amount = read(SE5);
    l.srvsmony = read(SE6);
    l.takleefno = edtTakleefNo->text();
    l.empId = edtEmpID->text();
    if (!edtTakleefDate->text().trimmed().isEmpty()) {
        l.takleefdate = vui::parseDate(edtTakleefDate->text().trimmed());
        if (!l.takleefdate->isValid()) {
            vui::messageDlg(QStringLiteral("تاريخ التكليف غير صحيح"), vui::MsgType::Error, vui::mbOK);
            edtTakleefDate->setFocus();
            return;
        }
    }
    const core::Outcome<> r = addHotelLine(context(), l);
    if (r.refused()) {
        vui::messageDlg(r.message, vui::MsgType::Error, vui::mbOK);
        vui::focusBox(this, r.focus);
        return;
    }
    refreshLines();
    cb11->setCurrentIndex(-1);
    for (QLineEdit* b : {SE1, SE3, SE4, SE5, SE6, SE7, edtTakleefNo, edtTakleefDate, edtEmpID})
        b->clear();
    SE2->setText(vui::formatDate(context().serverNow().date()));
    cb11->setFocus();
}

// ---------------------------------------------------------------- save

void TNewInvoicehotel::sBitBtn1Click()
{
    HotelInvoice inv;
    inv.xdate = DTP1->date();
    inv.custNo = EE1->text();
    inv.custname = EE2->text();
    inv.company = Edit3->text();
    inv.remarks = Edit1->text();
    inv.xcurr = E7->currentText();
    inv.rate = Edit11->text();
    inv.servicesPercent = Edit5->text();
    inv.discountPercent = Edit9->text();
    inv.shownNumber = Edit4->text();
    // The lines on the screen, and no line added since.
    for (const HotelLine& l : lines_)
        inv.lineIds << l.id;
    inv.pickedIds = QList<qint64>(picked_.cbegin(), picked_.cend());
    sBitBtn1->setEnabled(false);
    const QList<HotelLine> saved = lines_;
    const core::Outcome<HotelNumbers> r = saveHotelInvoice(context(), inv);
    if (r.refused()) {
        sBitBtn1->setEnabled(true);
        if (!r.message.isEmpty())
            vui::messageDlg(r.message, vui::MsgType::Error, vui::mbOK);
        if (!r.focus.isEmpty())
            vui::focusBox(this, r.focus);
        return;
    }
    // The numbers the invoice was saved under, for its print.
    Edit4->setText(core::sixDigits(r.numbers.invno));
    Edit10->setText(QStringLiteral("%1").arg(r.numbers.subinvno, 4, 10, QLatin1Char('0')));
    if (vui::messageDlg(QStringLiteral("هل ترغب في طباعة الفاتورة"), vui::MsgType::Warning, vui::mbYesNo) ==
        vui::mrYes)
        printBoth(printData(saved, r.numbers.totals));
    picked_.clear();
    othersRows_.clear();
    resetBoxes();
    vui::messageDlg(QStringLiteral("تم حفظ الفاتورة بنجاح"), vui::MsgType::Confirmation, vui::mbOK);
    showNextNumbers();
    Edit10->setText(QStringLiteral("0000"));
    sBitBtn1->setEnabled(true);
    EE1->setFocus();
}

void TNewInvoicehotel::resetBoxes()
{
    DTP1->setDate(context().serverNow().date());
    for (QLineEdit* b : {EE1, EE2, EE0, Edit12, Edit1, Edit3})
        b->clear();
    Edit5->setText(kPercentZero);
    Edit9->setText(kPercentZero);
    refreshLines();
    EE1->setFocus();
}

void TNewInvoicehotel::Edit4Exit()
{
    bool ok = false;
    const qint64 invno = Edit4->text().trimmed().toLongLong(&ok);
    if (!ok)
        return;
    const std::optional<LoadedInvoice> inv = findInvoice(context(), invno);
    if (!inv) {
        vui::messageDlg(QStringLiteral("لا يوجد فاتورة بهذا الرقم"), vui::MsgType::Error, vui::mbOK);
        return;
    }
    loadHotelInvoiceLines(context(), invno);
    Edit3->setText(inv->company);
    Edit1->setText(inv->remarks);
    DTP1->setDate(inv->xdate);
    EE1->setText(QString::number(inv->custid));
    EE2->setText(inv->custname);
    if (!inv->xcurr.isEmpty())
        E7->setEditText(inv->xcurr);
    Edit11->setText(inv->xrate.toString());
    Edit5->setText(inv->figures.services.rounded(2).toString());
    Edit9->setText(inv->figures.discount.rounded(2).toString());
    Edit10->setText(QStringLiteral("%1").arg(inv->subinvno, 4, 10, QLatin1Char('0')));
    refreshLines();
}

// ---------------------------------------------------------------- print

HotelPrintData TNewInvoicehotel::printData(const QList<HotelLine>& lines, const HotelTotals& t) const
{
    const core::Context& ctx = context();
    HotelPrintData d;
    d.frame = invoicePrintData(ctx);
    d.frame.number = Edit4->text();
    d.frame.numberText = invoiceNumberText(Edit4->text(), Edit10->text());
    d.frame.date = DTP1->date();
    d.frame.addressee = Edit3->text();
    d.frame.custNo = EE1->text();
    d.frame.custName = EE2->text();
    d.frame.currency = E7->currentText();
    d.frame.remarks = Edit1->text();
    d.lines = lines;
    d.totals = t;
    d.servicesPercent = read(Edit5);
    d.discountPercent = read(Edit9);
    QString rate = Edit11->text();
    rate.remove(QLatin1Char(','));
    d.rate = money::Rate::parse(rate.trimmed(), {false, true}).value_or(money::Rate::fromMicros(0));
    d.localCurrency = ctx.localCurrency;
    return d;
}

void TNewInvoicehotel::B3Click()
{
    // Both invoices show what the save stores; the boxes stay as they are.
    if (!lines_.isEmpty())
        printBoth(printData(lines_, totals()));
}

void TNewInvoicehotel::printBoth(const HotelPrintData& d)
{
    vui::messageDlg(QStringLiteral("سيتم طباعة الفاتورة الاولى"), vui::MsgType::Confirmation, vui::mbOK);
    vrep::printDirect(vrep::render(hotelFinalInvoice(d)));
    vui::messageDlg(QStringLiteral("سيتم طباعة الفاتورة الثانية"), vui::MsgType::Confirmation, vui::mbOK);
    vrep::printDirect(vrep::render(hotelChargeInvoice(d)));
}
