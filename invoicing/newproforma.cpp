/*
 * Gives the shared services builder form what is particular to a proforma: its number sequence,
 * how it is saved, found and loaded again, and its printed layout. The lines are built in the
 * workstation's scratch table, so opening the form settles what happens to rows left there before
 * the base class shows it.
 */
#include "invoicing/newproforma.h"

#include "platform/report/Output.h"
#include "shell/MF.h"
#include "shell/core/Numbers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

vui::FormRef<Tnewproforma> newproforma;

using namespace invoicing;

Tnewproforma::Tnewproforma(QWidget* parent) : ServicesBuilderForm(false, parent)
{
    setObjectName(QStringLiteral("newproforma"));
    setWindowTitle(QStringLiteral("فاتورة مبدئية"));
    // A proforma is in the local currency, has no running number of the
    // customer, no bank block or heading options and no undo.
    for (QWidget* w : std::initializer_list<QWidget*>{E8, Edit10, CheckBox2, CheckBox3, ComboBox1, chk1, BitBtn2})
        w->hide();
}

void Tnewproforma::FormShow()
{
    // Leftover rows survive only when keepUnsavedRows() returns true; otherwise the table is
    // emptied before the base class runs.
    if (!keepUnsavedRows())
        emptyScratch(MF->context());
    ServicesBuilderForm::FormShow();
    E8->setEditText(MF->context().localCurrency);
}

void Tnewproforma::showNextNumbers()
{
    Edit4->setText(core::sixDigits(core::nextNumber(MF->context(), core::NumberSequence::Proforma)));
}

core::Outcome<BuilderNumbers> Tnewproforma::saveDocument(const BuilderInvoice& invoice)
{
    // The argument is const, so the local currency is forced on a copy, whatever the builder had
    // put in it.
    BuilderInvoice inv = invoice;
    inv.xcurr = MF->context().localCurrency;
    return saveProforma(MF->context(), inv);
}

std::optional<LoadedInvoice> Tnewproforma::findSaved(qint64 number) { return findProforma(MF->context(), number); }

void Tnewproforma::loadSavedLines(qint64 number) { loadProformaLines(MF->context(), number); }

void Tnewproforma::B3Click()
{
    if (lines().isEmpty())
        return;
    InvoicePrintData d = printData();
    d.title = QStringLiteral("فاتورة مبدئية");
    d.proforma = true;
    if (d.addressee.isEmpty())
        d.addressee = d.custName;
    // A named local, so that it lives until printDirect has returned.
    vrep::AskedPrint asked;
    vrep::printDirect(vrep::render(arabicInvoice(d, ArabicLayout::Remarks)));
}
