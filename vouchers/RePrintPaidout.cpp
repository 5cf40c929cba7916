#include "vouchers/RePrintPaidout.h"

#include "platform/ui/Handlers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

vui::FormRef<TRePrintPaidout> RePrintPaidout;

TRePrintPaidout::TRePrintPaidout(QWidget* parent) : TModifypaidout(parent)
{
    setObjectName(QStringLiteral("RePrintPaidout"));
    reprint_ = true;
    B1->hide();
    B2->hide();
    // Only the search boxes and the print stay usable: what prints is what
    // the books hold.
    const QList<QWidget*> usable{ComboBox4, ComboBox5, XE7, EE6, EE7, L1, B3, B4};
    for (QWidget* w : findChildren<QWidget*>()) {
        const bool box = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QDateEdit*>(w) ||
                         qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w) || qobject_cast<QToolButton*>(w);
        if (box && !usable.contains(w) && !usable.contains(w->parentWidget()))
            w->setEnabled(false);
    }
}
