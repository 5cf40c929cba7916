#include "invoicing/invreprint.h"

#include "invoicing/CashierPick.h"
#include "invoicing/InvoicePrint.h"
#include "invoicing/core/InvoiceChange.h"
#include "invoicing/core/InvoiceLists.h"
#include "platform/report/Output.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/RowGrid.h"
#include "shell/MF.h"
#include "shell/MoneyWords.h"
#include "shell/ReportWindow.h"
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

using money::Amount;
using namespace invoicing;

vui::FormRef<Tinvreprint> invreprint;

namespace {

const core::Context& context() { return MF->context(); }

QString shown(const Amount& a) { return money::shown(a, context().places, money::Shown::Plain); }

Amount typed(const QLineEdit* box)
{
    QString t = box->text();
    t.remove(QLatin1Char(','));
    return Amount::parse(t.trimmed(), money::kMaxPlaces, {false, true}).value_or(Amount::fromInt(0));
}

} // namespace

Tinvreprint::Tinvreprint(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("invreprint"));
    setWindowTitle(QStringLiteral("اعادة طباعة فاتورة"));
    setLayoutDirection(Qt::RightToLeft);
    auto edit = [this](const char* name, bool readOnly = false) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QLatin1String(name));
        box->setReadOnly(readOnly);
        return box;
    };
    Edit4 = edit("Edit4");
    Edit5 = edit("Edit5");
    DTP1 = new QDateEdit(this);
    DTP1->setObjectName(QStringLiteral("DTP1"));
    DTP1->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    EE1 = edit("EE1");
    EE2 = edit("EE2", true);
    EE0 = edit("EE0", true);
    Edit2 = edit("Edit2");
    Edit3 = edit("Edit3");
    Edit1 = edit("Edit1");
    Edit11 = edit("Edit11", true);
    Edit6 = edit("Edit6");
    Edit7 = edit("Edit7", true);
    Edit10 = edit("Edit10", true);
    CheckBox3 = new QCheckBox(QStringLiteral("اعادة طباعة بدون عنوان"), this);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    CheckBox3->setFocusPolicy(Qt::ClickFocus);
    chk1 = new QCheckBox(QStringLiteral("اظهار الحساب البنكي في نهاية الفاتورة"), this);
    chk1->setObjectName(QStringLiteral("chk1"));
    cbb1 = new QComboBox(this);
    cbb1->setObjectName(QStringLiteral("cbb1"));
    DBGrid1 = new vui::RowGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setFocusPolicy(Qt::ClickFocus);
    BitBtn1 = reportui::button(this, "BitBtn1", QStringLiteral("عرض"));
    B3 = reportui::button(this, "B3", QStringLiteral(" اعادة طباعة"));
    B4 = reportui::button(this, "B4", QStringLiteral("خروج"));

    auto* head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("رقم الفاتورة"), this), 0, 0);
    head->addWidget(Edit4, 0, 1);
    head->addWidget(Edit5, 0, 2);
    head->addWidget(BitBtn1, 0, 3);
    head->addWidget(new QLabel(QStringLiteral("التاريخ"), this), 0, 4);
    head->addWidget(DTP1, 0, 5);
    head->addWidget(new QLabel(QStringLiteral("الجهـــة"), this), 1, 0);
    head->addWidget(EE1, 1, 1);
    head->addWidget(EE2, 1, 2);
    head->addWidget(EE0, 1, 3);
    head->addWidget(new QLabel(QStringLiteral("العملة"), this), 1, 4);
    head->addWidget(Edit2, 1, 5);
    head->addWidget(new QLabel(QStringLiteral("السادة"), this), 2, 0);
    head->addWidget(Edit3, 2, 1, 1, 3);
    head->addWidget(new QLabel(QStringLiteral("ملاحظات"), this), 3, 0);
    head->addWidget(Edit1, 3, 1, 1, 3);
    auto* figuresRow = new QHBoxLayout;
    figuresRow->addWidget(new QLabel(QStringLiteral("المجموع"), this));
    figuresRow->addWidget(Edit11);
    figuresRow->addWidget(new QLabel(QStringLiteral("خدمات"), this));
    figuresRow->addWidget(Edit6);
    figuresRow->addWidget(new QLabel(QStringLiteral("%"), this));
    figuresRow->addWidget(Edit7);
    figuresRow->addWidget(new QLabel(QStringLiteral("الاجمالي"), this));
    figuresRow->addWidget(Edit10);
    auto* bankRow = new QHBoxLayout;
    bankRow->addWidget(chk1);
    bankRow->addWidget(cbb1, 1);
    auto* buttons = new QHBoxLayout;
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
    for (QAction* a : {N1, Esc1}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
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
    for (QLineEdit* b : {Edit4, Edit5, Edit2}) {
        vui::onExit(b, [this] { Edit4Exit(); });
        vui::onEnter(b, [this] { EE1->setFocus(); });
    }
    vui::onExit(EE1, [this] { EE1Exit(); });
    for (QLineEdit* b : {Edit6, Edit7, Edit10, Edit11})
        vui::onExit(b, [this] { recalc(); });
    vui::onEnter(Edit11, [this] { Edit6->setFocus(); });
    vui::onExit(cbb1, [this] { cbb1Exit(); });
    vui::allowDigitsOnly(EE1);

    QList<vui::RowGridModel::Column> cols;
    auto line = [this](int r) -> const ScratchLine& { return lines_.at(gridRows_.at(r)); };
    cols << vui::RowGridModel::Column(QStringLiteral("servname"), QStringLiteral("الخدمة"),
                                      [line](int r) { return line(r).servname; })
         << vui::RowGridModel::Column(QStringLiteral("docno"), QStringLiteral("رقم المستند"),
                                      [line](int r) { return line(r).docno; })
         << vui::RowGridModel::Column(QStringLiteral("paxname"), QStringLiteral("الاســـــــــــــم"),
                                      [line](int r) { return line(r).paxname; })
         << vui::RowGridModel::Column(QStringLiteral("description"), QStringLiteral("البيـــــــان"),
                                      [line](int r) { return line(r).description; })
         << vui::RowGridModel::Column(
                QStringLiteral("amount"), QStringLiteral("القيمة"), [line](int r) { return shown(line(r).amount); }, true)
         << vui::RowGridModel::Column(
                QStringLiteral("srvsmony"), QStringLiteral("خدمات"), [line](int r) { return shown(line(r).srvsmony); },
                true)
         << vui::RowGridModel::Column(
                QStringLiteral("total"), QStringLiteral("اجمالي"), [line](int r) { return shown(line(r).total()); },
                true);
    DBGrid1->gridModel()->setColumns(cols);
    clearBoxes();
}

void Tinvreprint::FormShow() { Edit4->setFocus(); }

void Tinvreprint::clearBoxes()
{
    for (QLineEdit* b : {Edit3, Edit5, EE0, EE1, EE2})
        b->clear();
    Edit6->setText(QStringLiteral("0.00"));
    for (QLineEdit* b : {Edit7, Edit10, Edit11})
        b->setText(money::formatOf(context().places));
    DTP1->setDate(context().serverNow().date());
}

void Tinvreprint::refreshLines()
{
    lines_ = readScratch(context());
    gridRows_.clear();
    for (int i = 0; i < lines_.size(); ++i)
        if (lines_.at(i).listed)
            gridRows_ << i;
    DBGrid1->gridModel()->reset(int(gridRows_.size()));
    recalc();
}

BuilderFigures Tinvreprint::figures() const
{
    BuilderFigures f;
    f.kind = BuilderKind::Services;
    f.services = typed(Edit6);
    return f;
}

void Tinvreprint::recalc()
{
    if (Edit6->text().trimmed().isEmpty())
        Edit6->setText(QStringLiteral("0.00"));
    const BuilderTotals t = builderTotals(lines_, figures(), context().places);
    Edit11->setText(shown(t.sum));
    Edit7->setText(shown(t.services));
    Edit10->setText(shown(t.grand));
}

void Tinvreprint::Edit4Exit()
{
    if (Edit4->text().trimmed().isEmpty())
        return;
    const core::Context& ctx = context();
    const qint64 invno = invoiceNumber(Edit4->text());
    const std::optional<LoadedInvoice> inv = invno ? findInvoice(ctx, invno) : std::nullopt;
    if (!inv) {
        vui::messageDlg(QStringLiteral("لا يوجد فاتورة بهذا الرقم"), vui::MsgType::Error, vui::mbOK);
        clearBoxes();
        lines_.clear();
        gridRows_.clear();
        DBGrid1->gridModel()->reset(0);
        return;
    }
    // The scratch table is the workstation's: lines picked or typed in
    // another invoice form and not saved yet go only when the operator says so.
    if (scratchHoldsUnsavedRows(ctx)
        && vui::messageDlg(QStringLiteral("توجد خدمات لم يتم حفظها في هذه الفاتورة، هل ترغب في استبعادها؟"),
                           vui::MsgType::Warning, vui::mbYesNo)
               != vui::mrYes) {
        refreshLines();
        return;
    }
    clearBoxes();
    loadInvoiceLines(ctx, invno);
    Edit5->setText(QString::number(inv->subinvno));
    Edit3->setText(inv->company);
    Edit1->setText(inv->remarks);
    DTP1->setDate(inv->xdate);
    Edit2->setText(inv->xcurr);
    Edit6->setText(inv->figures.services.rounded(2).format(QStringLiteral("0.00")));
    EE1->setText(QString::number(inv->custid));
    EE2->setText(inv->custname);
    EE0->setText(inv->accno);
    refreshLines();
}

void Tinvreprint::EE1Exit()
{
    if (EE1->text().trimmed().isEmpty())
        return;
    const std::optional<Customer> c = findCustomer(context(), EE1->text().trimmed().toInt());
    EE2->setText(c ? c->name : QString());
    EE0->setText(c ? c->accno : QString());
}

void Tinvreprint::DBGrid1DblClick()
{
    const int r = DBGrid1->currentRow();
    if (r < 0 || r >= gridRows_.size())
        return;
    removeScratchLine(context(), lines_.at(gridRows_.at(r)).id);
    refreshLines();
}

void Tinvreprint::N1Click()
{
    // The picker appends to the scratch table; the form shows, counts and
    // prints what it holds. No currency is preset.
    openCashierPicker(this, QString(), [this](const CashierPick&) { refreshLines(); });
}

void Tinvreprint::chk1Click()
{
    if (!chk1->isChecked())
        return;
    const QStringList names = bankAccountNames(context());
    if (names.isEmpty())
        return;
    cbb1->clear();
    cbb1->addItems(names);
    cbb1->setCurrentIndex(-1);
}

void Tinvreprint::cbb1Exit()
{
    if (!chk1->isChecked() || cbb1->currentText().isEmpty())
        return;
    bank_ = bankBlock(context(), cbb1->currentText());
}

InvoicePrintData Tinvreprint::printData() const
{
    const core::Context& ctx = context();
    InvoicePrintData d = invoicePrintData(ctx);
    d.withHeading = !CheckBox3->isChecked();
    if (!d.withHeading)
        d.logo.clear();
    d.number = Edit4->text();
    d.numberText = invoiceNumberText(Edit4->text(), Edit5->text());
    d.date = DTP1->date();
    d.addressee = Edit3->text().isEmpty() ? EE2->text() : Edit3->text();
    d.custNo = EE1->text();
    d.custName = EE2->text();
    d.currency = Edit2->text().trimmed();
    for (int i : gridRows_)
        d.lines << lines_.at(i);
    d.figures = figures();
    d.totals = builderTotals(lines_, d.figures, ctx.places);
    // Spelt with the currency's own minor unit: hundredths for a currency
    // of two decimals.
    d.arabicWords = Convert_Number_To_Money_Word(MF->MyConnection1, d.totals.grand, d.currency);
    // A bank account is printed only while the operator asks for one.
    if (chk1->isChecked())
        d.bank = bank_;
    return d;
}

void Tinvreprint::B3Click()
{
    if (gridRows_.isEmpty())
        return;
    vrep::preview(vrep::render(arabicInvoice(printData(), ArabicLayout::Remarks)), this);
}
