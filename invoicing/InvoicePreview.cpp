#include "invoicing/InvoicePreview.h"

#include "invoicing/InvoicePrint.h"
#include "invoicing/core/InvoiceChange.h"
#include "platform/report/Output.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/RowGrid.h"
#include "shell/MF.h"
#include "shell/MoneyWords.h"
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

vui::FormRef<Tinvpreview> invpreview;

namespace {

const core::Context& context() { return MF->context(); }

QLineEdit* edit(QWidget* parent, const char* name, bool readOnly = false)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(readOnly);
    return box;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QString shown(const Amount& a) { return money::shown(a, context().places, money::Shown::Plain); }

Amount read(const QLineEdit* box)
{
    QString t = box->text();
    t.remove(QLatin1Char(','));
    return Amount::parse(t.trimmed(), money::kMaxPlaces, {false, true}).value_or(Amount::fromInt(0));
}

void refuse(vui::Form* form, const QString& message, const QString& focus)
{
    vui::messageDlg(message, vui::MsgType::Error, vui::mbOK);
    if (!focus.isEmpty())
        if (auto* box = form->findChild<QWidget*>(focus))
            box->setFocus();
}

} // namespace

Tinvpreview::Tinvpreview(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("invpreview"));
    setWindowTitle(QStringLiteral("تعديل فاتورة سابقة"));
    setLayoutDirection(Qt::RightToLeft);
    Edit4 = edit(this, "Edit4");
    Edit5 = edit(this, "Edit5");
    DTP1 = new QDateEdit(this);
    DTP1->setObjectName(QStringLiteral("DTP1"));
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
    CheckBox1 = new QCheckBox(QStringLiteral("اعادة طباعة بدون عنوان"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new QCheckBox(QStringLiteral("اظهار قيمة الخدمات"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    DBGrid1 = new vui::RowGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setFocusPolicy(Qt::ClickFocus);
    BitBtn1 = button(this, "BitBtn1", QStringLiteral("عرض"));
    B0 = button(this, "B0", QStringLiteral("تعديل فاتورة"));
    B1 = button(this, "B1", QStringLiteral("الغاء فاتورة"));
    B3 = button(this, "B3", QStringLiteral("طباعة"));
    B4 = button(this, "B4", QStringLiteral("خروج"));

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
    head->addWidget(ComboBox1, 1, 5);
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
    auto* buttons = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox1, CheckBox2, B0, B1, B3, B4})
        buttons->addWidget(w);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(figuresRow);
    layout->addLayout(buttons);

    PopupMenu1 = new QMenu(this);
    N4 = PopupMenu1->addAction(QStringLiteral("حذف خدمة"));
    N4->setObjectName(QStringLiteral("N4"));
    BSP1 = PopupMenu1->addAction(QStringLiteral("طباعة فاتورة BSP"));
    BSP1->setObjectName(QStringLiteral("BSP1"));
    Esc1 = PopupMenu1->addAction(QStringLiteral("اغلاق"));
    Esc1->setObjectName(QStringLiteral("Esc1"));
    Esc1->setShortcut(QKeySequence(Qt::Key_Escape));
    for (QAction* a : {N4, Esc1}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    setContextMenuPolicy(Qt::CustomContextMenu);
    vui::connect(this, &QWidget::customContextMenuRequested, this,
                 [this](const QPoint& pos) { PopupMenu1->popup(mapToGlobal(pos)); });
    vui::connect(N4, &QAction::triggered, this, [this] { N4Click(); });
    vui::connect(BSP1, &QAction::triggered, this, [this] { BSP1Click(); });
    vui::connect(Esc1, &QAction::triggered, this, [this] { Close(); });
    vui::connect(BitBtn1, &QPushButton::clicked, this, [this] { Edit4Exit(); });
    vui::connect(B0, &QPushButton::clicked, this, [this] { B0Click(); });
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { B3Click(); });
    vui::connect(B4, &QPushButton::clicked, this, [this] { Close(); });
    vui::onExit(Edit4, [this] { Edit4Exit(); });
    vui::onExit(EE1, [this] { EE1Exit(); });
    vui::onExit(Edit6, [this] { recalc(); });
    vui::allowDigitsOnly(EE1);
    vui::onEnter(Edit4, [this] { EE1->setFocus(); });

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
                QStringLiteral("total"), QStringLiteral("اجمالي"), [line](int r) { return shown(line(r).total()); }, true)
         << vui::RowGridModel::Column(QStringLiteral("remarks"), QStringLiteral("ملاحظات"),
                                      [line](int r) { return line(r).remarks; });
    DBGrid1->gridModel()->setColumns(cols);
    clearBoxes();
}

void Tinvpreview::FormShow() { Edit4->setFocus(); }

void Tinvpreview::clearBoxes()
{
    for (QLineEdit* b : {Edit3, Edit5, EE0, EE1, EE2})
        b->clear();
    Edit6->setText(QStringLiteral("0.00"));
    for (QLineEdit* b : {Edit7, Edit10, Edit11})
        b->setText(money::formatOf(context().places));
    DTP1->setDate(context().serverNow().date());
}

void Tinvpreview::refreshLines()
{
    lines_ = readScratch(context());
    gridRows_.clear();
    for (int i = 0; i < lines_.size(); ++i)
        if (lines_.at(i).listed)
            gridRows_ << i;
    DBGrid1->gridModel()->reset(int(gridRows_.size()));
    recalc();
}

BuilderFigures Tinvpreview::figures() const
{
    BuilderFigures f = loaded_;
    f.kind = BuilderKind::Services;
    f.services = read(Edit6);
    f.discount = Amount::fromInt(0);
    return f;
}

void Tinvpreview::recalc()
{
    if (Edit6->text().trimmed().isEmpty())
        Edit6->setText(QStringLiteral("0.00"));
    const BuilderTotals t = builderTotals(lines_, figures(), context().places);
    Edit11->setText(shown(t.sum));
    Edit7->setText(shown(t.services));
    Edit10->setText(shown(t.grand));
}

void Tinvpreview::Edit4Exit()
{
    if (Edit4->text().trimmed().isEmpty())
        return;
    const qint64 invno = invoiceNumber(Edit4->text());
    const std::optional<LoadedInvoice> inv = invno ? findInvoice(context(), invno) : std::nullopt;
    if (!inv) {
        vui::messageDlg(QStringLiteral("لا يوجد فاتورة بهذا الرقم"), vui::MsgType::Error, vui::mbOK);
        clearBoxes();
        lines_.clear();
        gridRows_.clear();
        DBGrid1->gridModel()->reset(0);
        return;
    }
    clearBoxes();
    loadInvoiceLines(context(), invno);
    Edit5->setText(QString::number(inv->subinvno));
    Edit3->setText(inv->company);
    Edit1->setText(inv->remarks);
    DTP1->setDate(inv->xdate);
    ComboBox1->setEditText(inv->xcurr);
    loaded_ = inv->figures;
    Edit6->setText(inv->figures.services.rounded(2).format(QStringLiteral("0.00")));
    EE1->setText(QString::number(inv->custid));
    EE2->setText(inv->custname);
    EE0->setText(inv->accno);
    refreshLines();
}

void Tinvpreview::EE1Exit()
{
    if (EE1->text().trimmed().isEmpty())
        return;
    const std::optional<Customer> c = findCustomer(context(), EE1->text().trimmed().toInt());
    EE2->setText(c ? c->name : QString());
    EE0->setText(c ? c->accno : QString());
}

void Tinvpreview::N4Click()
{
    const int r = DBGrid1->currentRow();
    if (r < 0 || r >= gridRows_.size())
        return;
    removeScratchLine(context(), lines_.at(gridRows_.at(r)).id);
    refreshLines();
}

void Tinvpreview::B0Click()
{
    if (Edit4->text().trimmed().isEmpty())
        return;
    if (!EE2->text().trimmed().isEmpty() && !gridRows_.isEmpty()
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
    c.figures = figures();
    const auto r = modifyInvoice(context(), c);
    if (r.refused())
        return refuse(this, r.message, r.focus);
    for (QLineEdit* b : {Edit4, Edit1})
        b->clear();
    clearBoxes();
    lines_.clear();
    gridRows_.clear();
    DBGrid1->gridModel()->reset(0);
    vui::messageDlg(QStringLiteral("تم تعديل الفاتورة بنجاح"), vui::MsgType::Information, vui::mbOK);
    Edit4->setFocus();
}

void Tinvpreview::B1Click()
{
    if (Edit4->text().trimmed().isEmpty())
        return;
    if (gridRows_.isEmpty() && !EE2->text().trimmed().isEmpty() && invoiceNumber(Edit4->text()) != 0)
        return refuse(this, QStringLiteral("لم يتم اختيار أي تذكرة في هذه الفاتورة"), {});
    if (!EE2->text().trimmed().isEmpty() && invoiceNumber(Edit4->text()) != 0
        && vui::messageDlg(QStringLiteral("هل انت متأكد من إجراء عملية حذف الفاتورة"), vui::MsgType::Error,
                           vui::mbYes | vui::mbNo)
               != vui::mrYes)
        return;
    B1->setEnabled(false);
    const auto r = voidInvoice(context(), {Edit4->text(), DTP1->date(), EE1->text(), EE2->text()});
    B1->setEnabled(true);
    if (r.refused())
        return refuse(this, r.message, r.focus);
    lines_.clear();
    gridRows_.clear();
    DBGrid1->gridModel()->reset(0);
    DTP1->setDate(context().serverNow().date());
    for (QLineEdit* b : {Edit1, Edit4, EE1, EE2, EE0})
        b->clear();
    Edit4->setFocus();
    vui::messageDlg(QStringLiteral("تم الغاء الفاتورة بنجاح"), vui::MsgType::Information, vui::mbOK);
}

InvoicePrintData Tinvpreview::printData() const
{
    const core::Context& ctx = context();
    InvoicePrintData d = invoicePrintData(ctx);
    d.withHeading = !CheckBox1->isChecked();
    if (!d.withHeading)
        d.logo.clear();
    d.number = Edit4->text();
    d.numberText = invoiceNumberText(Edit4->text(), Edit5->text());
    d.date = DTP1->date();
    d.addressee = Edit3->text().isEmpty() ? EE2->text() : Edit3->text();
    d.custNo = EE1->text();
    d.custName = EE2->text();
    d.currency = ComboBox1->currentText();
    d.remarks = Edit1->text();
    for (int i : gridRows_)
        d.lines << lines_.at(i);
    d.figures = figures();
    d.totals = builderTotals(lines_, d.figures, ctx.places);
    d.arabicWords = moneyToWordsInThousandths(d.totals.grand, readCurrencyWords(MF->MyConnection1, d.currency));
    return d;
}

void Tinvpreview::B3Click()
{
    if (gridRows_.isEmpty())
        return;
    vrep::preview(vrep::render(arabicInvoice(printData(), CheckBox2->isChecked() ? ArabicLayout::Services
                                                                                  : ArabicLayout::Remarks)),
                  this);
}

void Tinvpreview::BSP1Click()
{
    if (gridRows_.isEmpty())
        return;
    InvoicePrintData d = printData();
    d.figures.kind = BuilderKind::Commission;
    d.totals = builderTotals(lines_, d.figures, context().places);
    vrep::preview(vrep::render(taxInvoice(d)), this);
}

Tinvpreview* openInvoice(QWidget* owner, const QString& number)
{
    auto* f = new Tinvpreview(owner);
    invpreview = f;
    f->showEmbedded();
    f->Edit4->setText(QString::number(invoiceNumber(number)));
    f->Edit4Exit();
    return f;
}
