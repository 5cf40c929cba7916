#include "vouchers/RePrintPaidout.h"

#include <QPushButton>

vui::FormRef<TRePrintPaidout> RePrintPaidout;

TRePrintPaidout::TRePrintPaidout(QWidget* parent) : TModifypaidout(parent)
{
    setObjectName(QStringLiteral("RePrintPaidout"));
    reprint_ = true;
    B1->hide();
    B2->hide();
    // Only the search boxes and the print stay usable: what prints is what
    // the books hold.
    vouchers::form::onlyUsable(this, {ComboBox4, ComboBox5, XE7, EE6, EE7, L1, B3, B4}, true);
}
