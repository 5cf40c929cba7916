#include "invoicing/NewInvoice.h"

#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>

vui::FormRef<TNewInvoice> NewInvoice;

TNewInvoice::TNewInvoice(QWidget* parent) : ServicesBuilderForm(false, parent)
{
    setObjectName(QStringLiteral("NewInvoice"));
    // The menu opens it with the currency list of the company.
    callerID = 1;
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
}

void TNewInvoice::B3Click()
{
    previewReport(invoicing::arabicInvoice(printData(), CheckBox2->isChecked() ? invoicing::ArabicLayout::Services
                                                                               : invoicing::ArabicLayout::Remarks));
}

void TNewInvoice::EnglishInvoice1Click() { previewReport(invoicing::englishInvoice(printData())); }
