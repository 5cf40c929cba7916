#include "invoicing/BSPNewInvoice.h"

#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"

#include <QAction>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

vui::FormRef<TBSPNewInvoice> BSPNewInvoice;

using namespace invoicing;

namespace {

QLineEdit* edit(QWidget* parent, const char* name, bool readOnly = false)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(readOnly);
    return box;
}

} // namespace

TBSPNewInvoice::TBSPNewInvoice(QWidget* parent) : InvoiceBuilderForm(BuilderKind::Commission, false, parent)
{
    setObjectName(QStringLiteral("BSPNewInvoice"));
    setWindowTitle(QStringLiteral("انشاء فاتورة جديدة-BSP"));
    edtCommPercent = edit(this, "edtCommPercent");
    edtCommAmount = edit(this, "edtCommAmount", true);
    edtTaxPercent = edit(this, "edtTaxPercent");
    edtTaxAmount = edit(this, "edtTaxAmount", true);
    edtStampPercent = edit(this, "edtStampPercent");
    edtStampAmount = edit(this, "edtStampAmount", true);
    edtGrandTotal = edit(this, "edtGrandTotal", true);
    int col = 2;
    const QList<QPair<QString, QList<QLineEdit*>>> boxes = {
        {QStringLiteral("عمولة ="), {edtCommPercent, edtCommAmount}},
        {QStringLiteral("ضريبة %"), {edtTaxPercent, edtTaxAmount}},
        {QStringLiteral("طابع ="), {edtStampPercent, edtStampAmount}},
        {QStringLiteral("الاجمالي"), {edtGrandTotal}}};
    for (const auto& [caption, list] : boxes) {
        figuresBox->addWidget(new QLabel(caption, this), 0, col++);
        for (QLineEdit* b : list)
            figuresBox->addWidget(b, 0, col++);
    }
    for (QLineEdit* b : {edtCommPercent, edtTaxPercent, edtStampPercent}) {
        vui::onKeyPress(b, [b](QKeyEvent* e) {
            if (e->text() == QLatin1String("."))
                return b->text().contains(QLatin1Char('.'));
            return !vui::isDigitKey(e);
        });
        vui::onExit(b, [this, b] {
            if (b->text().trimmed().isEmpty())
                b->setText(b == edtStampPercent ? zeroText() : kPercentZero);
            recalc();
        });
    }
    auto enter = [](QWidget* from, QWidget* to) { vui::onEnter(from, [to] { to->setFocus(); }); };
    enter(Edit3, edtCommPercent);
    enter(edtCommPercent, edtTaxPercent);
    enter(edtTaxPercent, Edit1);
    enter(edtStampPercent, Edit1);

    EnglishInvoice1 = new QAction(QStringLiteral("English Invoice"), this);
    EnglishInvoice1->setObjectName(QStringLiteral("EnglishInvoice1"));
    EnglishInvoice1->setShortcut(QKeySequence(Qt::Key_F8));
    S1 = new QAction(QStringLiteral("Special Invoice"), this);
    S1->setObjectName(QStringLiteral("S1"));
    PopupMenu1->insertActions(N4, {EnglishInvoice1, S1});
    for (QAction* a : {EnglishInvoice1, S1}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    vui::connect(EnglishInvoice1, &QAction::triggered, this, [this] { EnglishInvoice1Click(); });
    vui::connect(S1, &QAction::triggered, this, [this] { S1Click(); });
    edtStampPercent->setText(zeroText());
}

BuilderFigures TBSPNewInvoice::figures() const
{
    BuilderFigures f;
    f.kind = BuilderKind::Commission;
    f.commission = read(edtCommPercent);
    f.taxPrcn = read(edtTaxPercent);
    f.stamp = read(edtStampPercent);
    return f;
}

void TBSPNewInvoice::showTotals(const BuilderTotals& t)
{
    edtCommAmount->setText(shown(t.commission));
    edtTaxAmount->setText(shown(t.tax));
    edtStampAmount->setText(shown(t.stamp));
    edtGrandTotal->setText(shown(t.grand));
}

void TBSPNewInvoice::resetFigures(bool)
{
    // The stamp stays for the next invoice.
    edtCommPercent->setText(kPercentZero);
    edtTaxPercent->setText(kPercentZero);
    if (edtStampPercent->text().trimmed().isEmpty())
        edtStampPercent->setText(zeroText());
    for (QLineEdit* b : {Edit2, edtGrandTotal, edtCommAmount, edtTaxAmount})
        b->setText(zeroText());
}

void TBSPNewInvoice::showFigures(const BuilderFigures& f)
{
    edtCommPercent->setText(shown(f.commission));
    edtTaxPercent->setText(f.taxPrcn.rounded(2).toString());
    edtStampPercent->setText(shown(f.stamp));
}

void TBSPNewInvoice::B3Click() { previewReport(taxInvoice(printData())); }

void TBSPNewInvoice::EnglishInvoice1Click() { previewReport(englishInvoice(printData())); }
