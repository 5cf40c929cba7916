/*
 * Puts the commission, tax and stamp boxes on the invoice builder form and carries their values to
 * and from the builder's calculation. figures() reads the typed boxes into a BuilderFigures,
 * showTotals() writes the worked-out amounts back, and showFigures() and resetFigures() fill or
 * clear the typed boxes. No arithmetic is done here; the class only supplies these overrides to
 * InvoiceBuilderForm and picks the two printed reports.
 */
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

// The boxes made with a second argument of true are the ones showTotals() fills; the others are
// typed in and read by figures().
TBSPNewInvoice::TBSPNewInvoice(QWidget* parent) : InvoiceBuilderForm(BuilderKind::Commission, false, parent)
{
    setObjectName(QStringLiteral("BSPNewInvoice"));
    setWindowTitle(QStringLiteral("انشاء فاتورة جديدة-BSP"));
    edtCommPercent = makeEdit("edtCommPercent");
    edtCommAmount = makeEdit("edtCommAmount", true);
    edtTaxPercent = makeEdit("edtTaxPercent");
    edtTaxAmount = makeEdit("edtTaxAmount", true);
    edtStampPercent = makeEdit("edtStampPercent");
    edtStampAmount = makeEdit("edtStampAmount", true);
    edtGrandTotal = makeEdit("edtGrandTotal", true);
    // Each caption takes one column and its boxes the next ones: commission at 2 to 4, tax at 5 to
    // 7, stamp at 8 to 10, grand total at 11 and 12.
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
    figureBox(edtCommPercent, kPercentZero);
    figureBox(edtTaxPercent, kPercentZero);
    figureBox(edtStampPercent, zeroText());
    // Enter leads from Edit3 through commission and tax to Edit1. The stamp is not on that path,
    // as it usually carries over; Enter there also goes to Edit1.
    auto enter = [](QWidget* from, QWidget* to) { vui::onEnter(from, [to] { to->setFocus(); }); };
    enter(Edit3, edtCommPercent);
    enter(edtCommPercent, edtTaxPercent);
    enter(edtTaxPercent, Edit1);
    enter(edtStampPercent, Edit1);

    addEnglishInvoices();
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

// Clears alike whatever the argument says.
void TBSPNewInvoice::resetFigures(bool)
{
    // The stamp stays for the next invoice.
    edtCommPercent->setText(kPercentZero);
    edtTaxPercent->setText(kPercentZero);
    if (edtStampPercent->text().trimmed().isEmpty())
        edtStampPercent->setText(zeroText());
    // The stamp's amount is left out because the stamp itself is kept.
    for (QLineEdit* b : {Edit2, edtGrandTotal, edtCommAmount, edtTaxAmount})
        b->setText(zeroText());
}

// The reverse of figures(), except that the tax percentage is cut to two decimals by rounding.
void TBSPNewInvoice::showFigures(const BuilderFigures& f)
{
    edtCommPercent->setText(shown(f.commission));
    edtTaxPercent->setText(f.taxPrcn.rounded(2).toString());
    edtStampPercent->setText(shown(f.stamp));
}

void TBSPNewInvoice::B3Click() { previewReport(taxInvoice(printData())); }

void TBSPNewInvoice::EnglishInvoice1Click() { previewReport(englishInvoice(printData())); }
