/*
 * Lists the service items of a period and currency, lets the operator pick rows, and opens the
 * invoice form that suits them. gather() turns the boxes into a filter, BB1Click() loads the
 * matching items into rows_, and the grid, the invoicing, the deletion, the export and the print
 * all work from rows_. Invoicing goes from chosen() through prepareCashierInvoice() to
 * openInvoice(), which fills one of three forms. Actions that may change items end in BB1Click(),
 * so the list is read again. places_ holds the decimals of the chosen currency and is used
 * wherever the list shows amounts.
 */
#include "invoicing/Cashier1.h"

#include "platform/ui/Boxes.h"
#include "invoicing/GLproforma.h"
#include "invoicing/GLpurchasecash.h"
#include "invoicing/proforma_credit.h"
#include "platform/db/Db.h"
#include "platform/report/ListReport.h"
#include "platform/report/Output.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Rights.h"
#include "platform/ui/RowGrid.h"
#include "platform/ui/ShowOutcome.h"
#include "refdata/UserRights.h"
#include "refdata/core/Lookups.h"
#include "services/ModifyUnitedform.h"
#include "shell/MF.h"
#include "shell/core/MoneyWords.h"
#include "shell/ReportWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

vui::FormRef<TCashier1> Cashier1;

using invoicing::CashierButton;
using invoicing::CashierFileRow;
using money::Amount;

namespace {

// Caption and service code. The code travels as the item data of CBServ and is what gather()
// filters by, so a caption can be reworded but a code can't be changed freely.
const QList<std::pair<QString, int>> kServiceTypes = {
    {QStringLiteral("اصدار تذاكر"), 1}, {QStringLiteral("تأمين صحي"), 2},  {QStringLiteral("حجز فندقي"), 3},
    {QStringLiteral("ايجار سيارات"), 12}, {QStringLiteral("تأشيرات"), 13}, {QStringLiteral("متنوعات"), 18},
};

} // namespace

// Builds the boxes, the layout, the grid columns and the signal connections. Currencies, dates and
// rights are not set here but in FormShow().
TCashier1::TCashier1(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("Cashier1"));
    setWindowTitle(QStringLiteral("ملف الحركة"));
    resize(1200, 700);

    auto edit = [this](const char* name, int maxLength = 0) { return vui::namedEdit(this, name, maxLength); };
    auto check = [this](const char* name, const QString& text) {
        return vui::namedChoice<QCheckBox>(this, name, text);
    };
    auto radio = [this](const char* name, const QString& text) {
        return vui::namedChoice<QRadioButton>(this, name, text);
    };

    DTP1 = reportui::dateBox(this, "DTP1");
    DTP2 = reportui::dateBox(this, "DTP2");
    CB1 = new QComboBox(this);
    CB1->setObjectName(QStringLiteral("CB1"));
    CB1->setEditable(true);
    RB1 = radio("RB1", QStringLiteral("كل الخدمات"));
    RB2 = radio("RB2", QStringLiteral("غير مفوترة"));
    RB3 = radio("RB3", QStringLiteral("مفوترة"));
    RB1->setChecked(true);
    CHB1 = check("CHB1", QStringLiteral("كل الفروع"));

    CHBAir = check("CHBAir", QStringLiteral("حسب الخطوط"));
    CHBCust = check("CHBCust", QStringLiteral("حسب العميــل"));
    CHBOp = check("CHBOp", QStringLiteral("موظف الاصدار"));
    CHBCashier = check("CHBCashier", QStringLiteral("اسم المستلم"));
    CHBServ = check("CHBServ", QStringLiteral("نوع الخدمة"));
    CHBTR = check("CHBTR", QStringLiteral("TR رقم"));
    CHBDoc = check("CHBDoc", QStringLiteral("رقم المستند"));
    CHBVendor = check("CHBVendor", QStringLiteral("حسب المزود"));
    CHBStatus = check("CHBStatus", QStringLiteral("الحالــة"));
    EAir = edit("EAir", 3);
    EAirName = edit("EAirName");
    ECust = edit("ECust");
    ECustName = edit("ECustName");
    EOp = edit("EOp", 2);
    ECashier = edit("ECashier", 2);
    ETR = edit("ETR");
    EDoc = edit("EDoc");
    EVendor = edit("EVendor");
    EVendorName = edit("EVendorName");
    // These names are look-up results, not input. gather() takes a filled name as proof that the
    // number beside it was found, so typing here would let an unknown number through.
    for (QLineEdit* e : {EAirName, ECustName, EVendorName})
        e->setReadOnly(true);
    CBServ = new QComboBox(this);
    CBServ->setObjectName(QStringLiteral("CBServ"));
    for (const auto& [name, code] : kServiceTypes)
        CBServ->addItem(name, code);
    // The captions are data as well: gather() cuts the status code out from between the quotes, so
    // each must stay a quote, two letters and a quote.
    CHKNW = check("CHKNW", QStringLiteral("'NW'"));
    CHKEX = check("CHKEX", QStringLiteral("'EX'"));
    CHKVO = check("CHKVO", QStringLiteral("'VO'"));
    CHKRF = check("CHKRF", QStringLiteral("'RF'"));

    BB1 = reportui::button(this, "BB1", QStringLiteral("عرض"));
    B2 = reportui::button(this, "B2", QStringLiteral("خروج"));
    B3 = reportui::button(this, "B3", QStringLiteral("طباعة"));
    B4 = reportui::button(this, "B4", QStringLiteral("نقدي"));
    B4->setToolTip(QStringLiteral("استلام نقدي بالعملة المحلية"));
    B5 = reportui::button(this, "B5", QStringLiteral("آجل"));
    B6 = reportui::button(this, "B6", QStringLiteral("$ , €"));
    B6->setToolTip(QStringLiteral("استلام نقدي بالعملة الاجنبية"));
    B7 = reportui::button(this, "B7", QStringLiteral("$ , €"));

    DBGrid1 = reportui::grid(this, "DBGrid1");
    // Several rows can be invoiced together. Selecting whole rows matters to chosen(), because
    // selectedRows() reports a row only when all its columns are selected.
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* layout = new QVBoxLayout(this);
    // Close rows leave the grid its rows on a small screen.
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    reportui::addTopRow(this, layout,
                        {{QStringLiteral("من تاريخ"), DTP1}, {QStringLiteral("الى تاريخ"), DTP2},
                         {QStringLiteral("العملة"), CB1}},
                        {});
    // The status ticks share the row of the other choices: the form keeps
    // to the width of an 800x600 screen, its grid the height left.
    auto* choice = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{RB1, RB2, RB3, CHB1, CHBStatus, CHKNW, CHKEX, CHKVO, CHKRF})
        choice->addWidget(w);
    choice->addStretch();
    layout->addLayout(choice);
    auto* filters = new QGridLayout;
    const QList<QList<QWidget*>> filterRows = {
        {CHBAir, EAir, EAirName},     {CHBCust, ECust, ECustName}, {CHBOp, EOp},
        {CHBCashier, ECashier},       {CHBServ, CBServ},           {CHBTR, ETR},
        {CHBDoc, EDoc},               {CHBVendor, EVendor, EVendorName},
    };
    for (int r = 0; r < filterRows.size(); ++r)
        for (int c = 0; c < filterRows[r].size(); ++c)
            filters->addWidget(filterRows[r][c], r / 3, (r % 3) * 4 + c);
    // A line box is as wide as what it takes, not as the widest letter of
    // the Arabic font makes its least width.
    const auto room = [this](int letters) { return fontMetrics().horizontalAdvance(QString(letters, u'0')) + 12; };
    for (QLineEdit* e : {EAir, EOp, ECashier})
        e->setMinimumWidth(room(4));
    for (QLineEdit* e : {ECust, ETR, EDoc, EVendor})
        e->setMinimumWidth(room(8));
    for (QLineEdit* e : {EAirName, ECustName, EVendorName})
        e->setMinimumWidth(room(10));
    layout->addLayout(filters);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BB1, B3, B4, B6, B5, B7, B2})
        buttons->addWidget(b);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addWidget(DBGrid1, 1);

    // Makes a column getter for one amount member. It calls figure() when the cell is read, so a
    // later change of places_ shows without rebuilding the columns.
    auto money = [this](Amount CashierFileRow::*member) {
        return [this, member](int r) { return figure(rows_[r].*member); };
    };
    // The getters index rows_ directly and check nothing, so the grid's row count must never
    // exceed rows_.size(). BB1Click() keeps the two in step by calling showRows() straight after
    // it fills rows_.
    DBGrid1->gridModel()->setColumns({
        {QStringLiteral("xdate"), QStringLiteral("التاريخ"), [this](int r) { return vui::formatDate(rows_[r].xdate); }},
        {QStringLiteral("xtime"), QStringLiteral("الوقت"),
         [this](int r) { return rows_[r].xtime.toString(QStringLiteral("HH:mm")); }},
        {QStringLiteral("servname"), QStringLiteral("الخدمة"), [this](int r) { return rows_[r].servname; }},
        {QStringLiteral("invno"), QStringLiteral("رقم الفاتورة"),
         [this](int r) { return QString::number(rows_[r].invno); }},
        {QStringLiteral("Docstatus"), QStringLiteral("الحالة"), [this](int r) { return rows_[r].docstatus; }},
        {QStringLiteral("fulldoc"), QStringLiteral("رقم التذكرة"), [this](int r) { return rows_[r].fulldoc; }},
        {QStringLiteral("vendorglaccno"), QStringLiteral("المزود"), [this](int r) { return rows_[r].vendorglaccno; }},
        {QStringLiteral("tr"), QStringLiteral("TR"), [this](int r) { return QString::number(rows_[r].tr); }},
        {QStringLiteral("custid"), QStringLiteral("رقم العميل"),
         [this](int r) { return QString::number(rows_[r].custid); }},
        {QStringLiteral("paxname"), QStringLiteral("المسافر"), [this](int r) { return rows_[r].paxname; }},
        {QStringLiteral("agentname"), QStringLiteral("العميل"), [this](int r) { return rows_[r].agentname; }},
        {QStringLiteral("opid"), QStringLiteral("الموظف"), [this](int r) { return rows_[r].opid; }},
        {QStringLiteral("total"), QStringLiteral("عملة محلية"), money(&CashierFileRow::total), true},
        {QStringLiteral("xcurr"), QStringLiteral("العملة"), [this](int r) { return rows_[r].xcurr; }},
        {QStringLiteral("xrate"), QStringLiteral("السعر"), [this](int r) { return rows_[r].xrate.toString(); }, true},
        {QStringLiteral("amount"), QStringLiteral("عملة اجنبية"), money(&CashierFileRow::amount), true},
        {QStringLiteral("receiptno"), QStringLiteral("رقم الايصال"), [this](int r) { return rows_[r].receiptno; }},
        vui::RowGridModel::Column::ticks(QStringLiteral("invstatus"), QStringLiteral("فوتره"),
                                         [this](int r) { return rows_[r].invstatus; }),
        {QStringLiteral("paid"), QStringLiteral("المدفوع"), money(&CashierFileRow::paid), true},
        {QStringLiteral("dueamount"), QStringLiteral("المتبقي"), money(&CashierFileRow::dueamount), true},
        {QStringLiteral("description"), QStringLiteral("البيان"), [this](int r) { return rows_[r].description; }},
        {QStringLiteral("usn"), QStringLiteral("usn"), [this](int r) { return QString::number(rows_[r].usn); }},
    });
    // Invoiced items stand out.
    DBGrid1->gridModel()->rowKind = [this](int r) {
        return rows_[r].invstatus ? vui::RowGridModel::RowKind::Invoiced : vui::RowGridModel::RowKind::Plain;
    };

    PopupMenu1 = new QMenu(this);
    N1 = PopupMenu1->addAction(QStringLiteral("الغاء سجل"));
    N2 = PopupMenu1->addAction(QStringLiteral("تصدير الى الاكسل"));
    N2->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F12));
    N3 = PopupMenu1->addAction(QStringLiteral("خروج"));
    N3->setShortcut(QKeySequence(Qt::Key_Escape));
    // The actions are added to the form as well as to the menu, so that their shortcuts work while
    // the focus is anywhere inside the form and the menu is closed.
    for (QAction* a : {N1, N2, N3}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    vui::connect(DBGrid1, &QWidget::customContextMenuRequested, this,
                 [this](const QPoint& p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });
    vui::connect(N1, &QAction::triggered, this, [this] { N1Click(); });
    vui::connect(N2, &QAction::triggered, this, [this] { N2Click(); });
    vui::connect(N3, &QAction::triggered, this, [this] { Close(); });

    vui::connect(BB1, &QPushButton::clicked, this, [this] { BB1Click(); });
    vui::connect(B2, &QPushButton::clicked, this, [this] { Close(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { B3Click(); });
    vui::connect(B4, &QPushButton::clicked, this, [this] { InvoiceClick(CashierButton::Cash); });
    vui::connect(B5, &QPushButton::clicked, this, [this] { InvoiceClick(CashierButton::Credit); });
    vui::connect(B6, &QPushButton::clicked, this, [this] { InvoiceClick(CashierButton::CashForeign); });
    vui::connect(B7, &QPushButton::clicked, this, [this] { InvoiceClick(CashierButton::CreditForeign); });
    vui::onDblClick(DBGrid1, [this] { DBGrid1DblClick(); });

    vui::onEnter(DTP1, [this] { DTP2->setFocus(); });
    vui::onEnter(DTP2, [this] { CB1->setFocus(); });
    vui::onExit(CB1, [this] { CB1Exit(); });
    for (QWidget* w : std::initializer_list<QWidget*>{CB1, EAir, ECust, EOp, ECashier, ETR, EDoc, EVendor})
        vui::onEnter(w, [this] { BB1->setFocus(); });
    // Ticking a filter puts the focus where its value is typed.
    const QList<std::pair<QCheckBox*, QWidget*>> focusOf = {
        {CHBAir, EAir}, {CHBCust, ECust}, {CHBOp, EOp},   {CHBCashier, ECashier}, {CHBTR, ETR},
        {CHBVendor, EVendor}, {CHBServ, EOp}, {CHBDoc, ETR}, {CHBStatus, EVendor},
    };
    for (const auto& [box, target] : focusOf)
        vui::connect(box, &QCheckBox::toggled, this, [target](bool on) {
            if (on)
                target->setFocus();
        });
    // textEdited is sent for typing but not for setText(), so writing the capitals back does not
    // call this handler again.
    for (QLineEdit* e : {EOp, ECashier})
        vui::connect(e, &QLineEdit::textEdited, this, [e](const QString& t) { e->setText(t.toUpper()); });

    // Leaving a number box looks its name up. A number that is not found empties the name, and
    // that in turn keeps gather() from applying the filter.
    vui::onExit(EAir, [this] {
        const auto airline = lookups::vendorNumbered(reportui::company("TCashier1"), EAir->text());
        EAirName->setText(airline ? airline->name : QString());
    });
    vui::onExit(ECust, [this] {
        const auto customer = lookups::customerNumbered(reportui::context(), ECust->text());
        ECustName->setText(customer ? customer->name : QString());
    });
    vui::onExit(EVendor, [this] {
        const auto vendor = lookups::vendorNumbered(reportui::company("TCashier1"), EVendor->text());
        EVendorName->setText(vendor ? vendor->name : QString());
        // The vendor filter goes by account, not by the typed number, so the account is kept here
        // for gather(). It is emptied together with the name.
        vendorAccount_ = vendor ? vendor->account : QString();
    });
}

TCashier1::~TCashier1() = default;

// Sets both dates to today, reloads the currencies and sets the buttons by the operator's rights.
// The list itself is not loaded; rows_ stays as it was until BB1Click().
void TCashier1::FormShow()
{
    const QDate today = reportui::today();
    DTP1->setDate(today);
    DTP2->setDate(today);
    // Cleared first, so that showing the form again does not list the currencies twice.
    CB1->clear();
    const QList<lookups::Currency> currencies = lookups::currencies(reportui::company("TCashier1"));
    // The decimals ride along as item data, where CB1Exit() picks them up.
    for (const lookups::Currency& c : currencies)
        CB1->addItem(c.code, c.decimals);
    // The first item added to an empty combo box becomes the current one, so places_ starts with
    // the first currency's decimals. They are held within 0 to 4, so 6 would become 4; with no
    // currencies at all it is 3.
    places_ = currencies.isEmpty() ? 3 : std::clamp(currencies.first().decimals, 0, 4);
    const core::Context& ctx = reportui::context();
    // Cash buttons follow one right and credit buttons another; the local and the foreign button
    // of a pair go together.
    for (QPushButton* b : {B4, B6})
        vui::enableByRight(b, ctx.rights.CashInv, RightCaption(FormRight::CashInv));
    for (QPushButton* b : {B5, B7})
        vui::enableByRight(b, ctx.rights.CreditInv, RightCaption(FormRight::CreditInv));
    vui::enableByRight(N1, ctx.rights.GenDeleteRecord, RightCaption(FormRight::GenDeleteRecord));
}

// Returns true for the keys it takes. Escape closes unless Ctrl or Alt is held; Ctrl+Delete is
// taken and nothing done with it.
bool TCashier1::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        Close();
        return true;
    }
    // Ctrl+Delete deletes nothing in the grid.
    return event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier);
}

// Shows an amount with the decimals of the list's currency, not those of the company.
QString TCashier1::figure(const Amount& a) const { return money::shown(a, places_); }

// Accepts a typed currency only if it is in the list. On a match it takes over that currency's
// decimals; otherwise it empties the box and leaves places_ alone, and BB1Click() then refuses to
// load until a currency is given.
void TCashier1::CB1Exit()
{
    const QString text = CB1->currentText().trimmed().toUpper();
    // The match ignores case but covers the whole text: " usd " is found as USD, while US is not.
    const int index = CB1->findText(text, Qt::MatchFixedString);
    if (index < 0) {
        vui::messageDlg(QStringLiteral("هذه العملة غير موجودة"), vui::MsgType::Error, vui::mbOK);
        CB1->setEditText(QString());
        return;
    }
    CB1->setCurrentIndex(index);
    places_ = std::clamp(CB1->itemData(index).toInt(), 0, 4);
    BB1->setFocus();
}

// Builds the filter from the boxes as they stand now. A filter whose box is not ticked leaves its
// field at the default of CashierFileFilter.
invoicing::CashierFileFilter TCashier1::gather() const
{
    invoicing::CashierFileFilter f;
    f.from = DTP1->date();
    f.to = DTP2->date();
    f.currency = CB1->currentText().trimmed().toUpper();
    // Anything but the second or third button counts as all items.
    f.which = RB2->isChecked()   ? invoicing::CashierWhich::Uninvoiced
              : RB3->isChecked() ? invoicing::CashierWhich::Invoiced
                                 : invoicing::CashierWhich::All;
    f.allBranches = CHB1->isChecked();
    // A looked-up filter applies only when its look-up found the name.
    if (CHBAir->isChecked() && !EAirName->text().isEmpty())
        f.airline = EAir->text().trimmed();
    if (CHBCust->isChecked() && !ECustName->text().isEmpty())
        f.custid = ECust->text().trimmed().toLongLong();
    if (CHBOp->isChecked())
        f.opid = EOp->text();
    if (CHBCashier->isChecked())
        f.cashierid = ECashier->text();
    // Sends the service code behind the caption, not the caption.
    if (CHBServ->isChecked() && CBServ->currentIndex() >= 0)
        f.servcode = CBServ->currentData().toInt();
    if (CHBTR->isChecked() && !ETR->text().trimmed().isEmpty())
        f.tr = ETR->text().trimmed().toLongLong();
    if (CHBDoc->isChecked())
        f.fulldoc = EDoc->text();
    // The tick and the name decide whether the filter applies, but the value sent is the account
    // kept by the last vendor look-up.
    if (CHBVendor->isChecked() && !EVendorName->text().isEmpty())
        f.vendorAccount = vendorAccount_;
    if (CHBStatus->isChecked())
        for (QCheckBox* c : {CHKNW, CHKEX, CHKVO, CHKRF})
            if (c->isChecked())
                f.statuses << c->text().mid(1, 2);
    return f;
}

// Loads the list, and is also the refresh after invoicing, deleting or marking a row. Each call
// reads the filter boxes afresh, so a refresh follows any change made to them since the last load.
void TCashier1::BB1Click()
{
    // The currency is the one filter that must be given; without it the rows already shown stay.
    if (CB1->currentText().trimmed().isEmpty()) {
        vui::messageDlg(QStringLiteral("يجب تحديد العملة بصورة صحيحة "), vui::MsgType::Error, vui::mbOK);
        CB1->setFocus();
        return;
    }
    const core::Context& ctx = reportui::context();
    const invoicing::CashierFileFilter f = gather();
    // Fills rows_ before the grid is told the new count, because the column getters read rows_ by
    // row number.
    invoicing::cashierRows(ctx, f, rows_);
    reportui::showRows(DBGrid1, rows_.size());
    invoicing::traceDisplay(ctx, f.from, f.to);
}

// Copies the selected items out of rows_. The copies stay valid when a refresh replaces rows_;
// with nothing selected the list is empty.
QList<CashierFileRow> TCashier1::chosen() const
{
    QList<int> picked;
    for (const QModelIndex& i : DBGrid1->selectionModel()->selectedRows())
        if (i.row() < rows_.size())
            picked << i.row();
    // The selection model promises no row order. Rows picked as 5, 2, 3 are handed on as 2, 3, 5,
    // the order on the screen.
    std::sort(picked.begin(), picked.end());
    QList<CashierFileRow> out;
    for (int r : picked)
        out << rows_[r];
    return out;
}

// Shared by the four invoice buttons. prepareCashierInvoice() judges the chosen rows and draws up
// the plan, and an outcome that showOutcome() turns down ends here with no form opened. An empty
// selection is passed on for it to judge; only an empty list stops at once.
void TCashier1::InvoiceClick(CashierButton button)
{
    if (rows_.isEmpty())
        return;
    // Payment depends on menu entry C4 being enabled; with no main form it counts as not allowed.
    const bool mayPay = MF && MF->menuItemEnabled(QStringLiteral("C4"));
    invoicing::CashierInvoiceResult r =
        invoicing::prepareCashierInvoice(reportui::context(), button, chosen(), mayPay);
    if (!vui::showOutcome(this, r))
        return;
    openInvoice(r.numbers, button);
    // Reads the list again as soon as the invoice form is open. The form's OnSaved does so once
    // more when the invoice has been saved.
    BB1Click();
}

// Opens the form the plan names and fills it before showing it. Party, passenger and rate come
// from plan.last, a single row, while the sums cover the plan as a whole.
void TCashier1::openInvoice(const invoicing::CashierInvoice& plan, CashierButton button)
{
    const core::Context& ctx = reportui::context();
    const CashierFileRow& last = plan.last;
    // The invoice forms show amounts in the company's decimals, which can differ from places_ in
    // the grid.
    const QString companyFigure = money::formatOf(ctx.places);
    const bool foreign = button == CashierButton::CashForeign || button == CashierButton::CreditForeign;
    switch (plan.target) {
    case invoicing::CashierTarget::None:
        return;
    case invoicing::CashierTarget::PaidRefund: {
        // The paid refund invoice reads the refund lines just written; it
        // pays their value, whatever the sign the lines carry.
        const money::Amount due = plan.sum.abs();
        auto* f = new TGLpurchasecash;
        GLpurchasecash = f;
        f->GenOldFT = QString::number(last.custid);
        f->EE1->setText(QString::number(last.custid));
        f->EE2->setText(plan.partyName);
        f->EE0->setText(plan.partyAccount);
        f->EE4->setText(due.format(companyFigure));
        f->Edit9->setText(due.format(companyFigure));
        // A refund is paid in local currency at a rate of 1.000, so both boxes are filled and then
        // locked.
        f->XE7->setCurrentText(ctx.localCurrency);
        f->Genxcurr = ctx.localCurrency;
        f->Edit8->setText(QStringLiteral("1.000"));
        f->XE7->setEnabled(false);
        f->Edit8->setEnabled(false);
        f->Edit5->setText(last.paxname);
        f->GenSn = int(last.sn);
        // The same amount as shown in EE4 and Edit9 and written out in words below, so the four
        // must change together.
        f->Moneytobepaid = due;
        f->Edit1->setText(money::Convert_Number_To_Money_Word(ctx.company(), due, ctx.localCurrency));
        f->EE5->setEditText(QStringLiteral("سداد قيمة تذكرة"));
        // This form may be gone by the time the invoice is saved. The QPointer turns null when it
        // is destroyed, and the refresh is then skipped.
        f->OnSaved = [self = QPointer<TCashier1>(this)] {
            if (self)
                self->BB1Click();
        };
        f->showEmbedded();
        // The focus is set after the form is shown, on the box left for the operator.
        f->EE6->setFocus();
        return;
    }
    case invoicing::CashierTarget::CashSale: {
        auto* f = new TGLproforma;
        GLproforma = f;
        f->EE1->setText(QString::number(last.custid));
        f->EE2->setText(last.agentname);
        f->EE0->setText(last.genaccno);
        f->EE4->setText(plan.sum.format(companyFigure));
        f->Edit9->setText(plan.sum.format(companyFigure));
        // A foreign sale takes the plan's first currency and the last row's rate; a local one
        // takes the company's currency and a rate of one. Currency and rate must be switched
        // together.
        f->Edit6->setText(foreign ? plan.firstCurrency : ctx.localCurrency);
        f->Genxcurr = f->Edit6->text();
        f->Genxrate = foreign ? last.xrate : money::Rate::one();
        // The local value is passed on for a foreign sale only; otherwise Genxloccur keeps the
        // value the form gave it.
        if (foreign)
            f->Genxloccur = plan.localSum;
        f->Edit5->setText(last.paxname);
        f->GenSn = int(last.sn);
        f->Moneytobepaid = plan.sum;
        // Tells the invoice form which ledger rows it covers; the sum alone would not.
        f->chosenRows = plan.ledgerRows;
        f->Edit3->setText(last.servname);
        f->EE5->setEditText(QStringLiteral("سداد قيمة تذكرة"));
        // These boxes come from the plan, so they are shown but can't be typed over.
        for (QLineEdit* e : {f->EE4, f->EE1, f->EE2, f->Edit1})
            e->setReadOnly(true);
        f->OnSaved = [this] {
            if (Cashier1)
                BB1Click();
        };
        f->showEmbedded();
        return;
    }
    case invoicing::CashierTarget::Credit: {
        auto* f = new Tproforma_credit;
        proforma_credit = f;
        f->EE1->setText(QString::number(last.custid));
        f->EE2->setText(last.agentname);
        f->EE0->setText(last.genaccno);
        // Unlike the cash sale, credit takes currency and rate from the plan for local and foreign
        // alike.
        f->Genxcurr = plan.firstCurrency;
        f->Edit3->setText(plan.firstCurrency);
        f->Genxrate = last.xrate;
        // Set for a local credit only; a foreign one shows its sum in Edit11 and Edit10 but leaves
        // InvGrandTotal as the form made it.
        if (!foreign)
            f->InvGrandTotal = plan.sum;
        f->Edit11->setText(plan.sum.format(companyFigure));
        f->Edit10->setText(plan.sum.format(companyFigure));
        f->chosenRows = plan.ledgerRows;
        f->OnSaved = [self = QPointer<TCashier1>(this)] {
            if (self)
                self->BB1Click();
        };
        f->showEmbedded();
        return;
    }
    }
}

// First offers the row to markZeroRow(). If that changed something, the list is refreshed and
// nothing opens; if not, a row with a value is opened for modification.
void TCashier1::DBGrid1DblClick()
{
    const int r = DBGrid1->currentRow();
    if (r < 0 || r >= rows_.size())
        return;
    const CashierFileRow row = rows_[r];
    if (invoicing::markZeroRow(reportui::context(), row) > 0) {
        BB1Click();
        return;
    }
    // One figure other than zero is enough. A row whose total, due amount and grand total are all
    // zero opens nothing.
    if (!row.total.isZero() || !row.dueamount.isZero() || !row.grandtot.isZero()) {
        // The form opens only for an operator who could also reach it from the main menu.
        if (!MF || !MF->menuItemReachable(QStringLiteral("N29")))
            return;
        auto* f = new TModifyUnitedform;
        ModifyUnitedform = f;
        f->Edit8->setText(row.docno);
        f->GenStatusin1 = row.docstatus;
        f->CheckBox1->setChecked(true);
        f->CHB2->setChecked(true);
        f->showEmbedded();
        f->GenFlag = 1;
        // Called last, so that the document number, the status, the ticks and GenFlag are all in
        // place when it runs.
        f->BB1Click();
    }
}

// Deletes the current row, not the whole selection, after asking.
void TCashier1::N1Click()
{
    const int r = DBGrid1->currentRow();
    const core::Context& ctx = reportui::context();
    // The right alone is not enough: the operator's level must be above 2 as well. FormShow()
    // enables the menu entry by the right only, so an operator of level 2 who holds it can choose
    // the entry and nothing happens.
    if (r < 0 || r >= rows_.size() || ctx.operatorLevel <= 2 || !ctx.rights.GenDeleteRecord)
        return;
    if (vui::messageDlg(QStringLiteral("هل ترغب فعلاً في حذف هذه المعاملة"), vui::MsgType::Confirmation, vui::mbYesNo)
        != vui::mrYes)
        return;
    // The item is named by its sn, since a row number means nothing outside this list.
    invoicing::CashierDeleteResult d = invoicing::deleteCashierRow(ctx, rows_[r].sn);
    if (!vui::showOutcome(this, d))
        return;
    vui::showCompletion(d);
    BB1Click();
}

// Exports every loaded row, selected or not.
void TCashier1::N2Click()
{
    if (rows_.isEmpty())
        return;
    vsheet::ExportOptions options;
    options.title = QStringLiteral("Cashier");
    options.headingRow = 0;
    options.firstRow = 6;
    options.firstColumn = 2;
    // Sixteen kinds, one for each exported column and counted from zero, so the seventh and the
    // sixteenth are numbers. They have to follow the column order of cashierExportRows().
    options.kinds = QVector<vsheet::ColumnKind>(16, vsheet::ColumnKind::Text);
    options.kinds[6] = options.kinds[15] = vsheet::ColumnKind::Number;
    reportui::exportRows(invoicing::cashierExportRows(rows_), options, lastExport);
}

// Prints the loaded list with a closing line of totals. The period in the title is read from the
// date boxes at this moment, while the rows are those of the last load.
void TCashier1::B3Click()
{
    // The report works on copies of the rows and the decimals, so its row function does not depend
    // on this form's state.
    const QList<CashierFileRow> list = rows_;
    const int places = places_;
    // Twelve widths, matched by position with the twelve headings, the twelve cells of a row and
    // the totals line below.
    const vrep::Columns columns{{8, Qt::AlignCenter}, {18, Qt::AlignCenter}, {22}, {14, Qt::AlignCenter},
                                {26, Qt::AlignCenter}, {12, Qt::AlignCenter}, {40}, {10, Qt::AlignCenter},
                                {22, vrep::AlignAmount}, {22, vrep::AlignAmount}, {10, Qt::AlignCenter},
                                {14, Qt::AlignCenter}};
    const QString zero = money::shown(Amount(), money::placesOf(MF ? MF->GenDecimalplaces : QString()));
    auto blank = [zero](const QString& t) { return t == zero ? QString() : t; };
    vrep::Report report = vrep::listReport(
        {.office = MF ? MF->PrnOfficeName : QString(),
         .title = QStringLiteral("الحركة العامة  - ") + QStringLiteral("عن  الفترة من ")
                  + vrep::ltr(DTP1->date().toString(QStringLiteral("dd/MM/yyyy"))) + QStringLiteral(" الى ")
                  + QStringLiteral(" ") + vrep::ltr(DTP2->date().toString(QStringLiteral("dd/MM/yyyy"))),
         .lines = {},
         .columns = columns,
         .headings = {QStringLiteral("ر.م"), QStringLiteral("التاريخ"), QStringLiteral("نوع الخدمة"),
                      QStringLiteral("رقم الفاتورة"), QStringLiteral("رقم المستند"), QStringLiteral("TR"),
                      QStringLiteral("الجهة"), QStringLiteral("الموظف"), QStringLiteral("الاجمالي العام"),
                      QStringLiteral("القيمة المستحقة"), QStringLiteral("الصراف"), QStringLiteral("ر. الايصال")}},
        int(list.size()), [list, places, blank](int r) -> QList<vrep::Cell> {
            const CashierFileRow& c = list[r];
            // Customer 15 prints as 15- followed by the name, and cashier 00 prints as an empty
            // cell.
            return {QString::number(r + 1), vui::formatDate(c.xdate), c.servname, QString::number(c.invno),
                    c.fulldoc, QString::number(c.tr), QString::number(c.custid) + QLatin1Char('-') + c.agentname,
                    c.opid, blank(money::shown(c.grandtot, places)), blank(money::shown(c.total, places)),
                    c.cashierid == QLatin1String("00") ? QString() : c.cashierid, c.receiptno};
        });
    report.setLandscape();
    // The totals add the amounts themselves, not the printed texts, so a cell printed empty or
    // rounded does not affect them.
    Amount total, grand;
    for (const CashierFileRow& c : list) {
        total += c.total;
        grand += c.grandtot;
    }
    const QString t = total.format(QStringLiteral("###,###,##0.000"));
    const QString g = grand.format(QStringLiteral("###,###,##0.000"));
    report.summary = [columns, t, g](vrep::Band& b) {
        // Eight empty cells put the grand total in the ninth column and the total in the tenth,
        // under the row cells they sum.
        b.row(columns, {QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(), g, t},
              vrep::totalStyle());
    };
    vrep::preview(vrep::render(report), this);
}
