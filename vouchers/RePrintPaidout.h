// A saved payment found and printed again ("تعديل ايصال دفع" as the payment
// form): the operator chooses the branch, the box and the currency and
// types the number; the voucher shows in boxes that cannot be changed and
// prints as stored, both copies marked. A search that finds nothing empties
// the voucher's boxes and nothing prints. The only row it writes is the
// audit row of each print.
#pragma once

#include "vouchers/Modifypaidout.h"

class TRePrintPaidout : public TModifypaidout {
    Q_OBJECT
public:
    explicit TRePrintPaidout(QWidget* parent = nullptr);
};

extern vui::FormRef<TRePrintPaidout> RePrintPaidout;
