// Nationalities of the pilgrimage menu.
#pragma once

#include "refdata/UmCodeListForm.h"

// Adds no state or behaviour to UmCodeListForm; the constructor's arguments alone select the list.
class TUm_AddNation : public UmCodeListForm {
    Q_OBJECT
public:
    explicit TUm_AddNation(QWidget* parent = nullptr);
    ~TUm_AddNation() override;
};

extern vui::FormRef<TUm_AddNation> Um_AddNation;
