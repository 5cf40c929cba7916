#include "vouchers/ReprintRecepit.h"

#include "platform/ui/Handlers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

vui::FormRef<TReprintRecepit> ReprintRecepit;

TReprintRecepit::TReprintRecepit(QWidget* parent) : TGLModifyRecepit(parent)
{
    setObjectName(QStringLiteral("ReprintRecepit"));
    setWindowTitle(QStringLiteral("اعادة طباعة ايصال"));
    reprint_ = true;
    B1->hide();
    B2->hide();
    // The voucher's own boxes only show it; the search boxes, the party
    // kind, the due date and the print stay usable.
    const QList<QWidget*> usable{ComboBox4, ComboBox5, XE7, EE6, EE7, L1, RB1, RB2, RB3, SpeedButton2, DTP2, chk1, B3,
                                 B4};
    for (QWidget* w : findChildren<QWidget*>()) {
        const bool box = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QDateEdit*>(w) ||
                         qobject_cast<QCheckBox*>(w);
        if (box && !usable.contains(w) && !usable.contains(w->parentWidget()))
            w->setEnabled(false);
    }
    vui::onEnter(L1, [this] { B3->setFocus(); });
}
