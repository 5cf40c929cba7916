#include "vouchers/ReprintRecepit.h"

#include "platform/ui/Handlers.h"

#include <QPushButton>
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
    vouchers::form::onlyUsable(
        this, {ComboBox4, ComboBox5, XE7, EE6, EE7, L1, RB1, RB2, RB3, SpeedButton2, DTP2, chk1, B3, B4}, false);
    vui::onEnter(L1, [this] { B3->setFocus(); });
}
