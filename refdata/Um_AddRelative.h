// Kinships of the pilgrimage menu.
#pragma once

#include "refdata/UmCodeListForm.h"

// Adds no state or behaviour to UmCodeListForm; the arguments its constructor passes select the
// list.
class TUm_AddRelative : public UmCodeListForm {
    Q_OBJECT
public:
    explicit TUm_AddRelative(QWidget* parent = nullptr);
    ~TUm_AddRelative() override;
};

extern vui::FormRef<TUm_AddRelative> Um_AddRelative;
