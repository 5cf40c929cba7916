// A saved receipt found and printed again ("اعادة طباعة ايصال"): the saved
// receipt's form with its search and print only. The operator chooses the
// branch, the box and the currency and types the number; the voucher shows
// in boxes that cannot be changed, so the print shows what is stored. A
// search that finds nothing empties the voucher's boxes and nothing can be
// printed until a voucher is found. The only row it writes is the audit row
// of each print.
#pragma once

#include "vouchers/GLModifyRecepit.h"

class TReprintRecepit : public TGLModifyRecepit {
    Q_OBJECT
public:
    explicit TReprintRecepit(QWidget* parent = nullptr);
};

extern vui::FormRef<TReprintRecepit> ReprintRecepit;
