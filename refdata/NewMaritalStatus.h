// Marital statuses, as the person file offers them; the "no value" row is not listed.
#pragma once

#include "refdata/PersonLookupForm.h"

class TNewMaritalStatus : public NameLookupForm {
    Q_OBJECT
public:
    explicit TNewMaritalStatus(QWidget* parent = nullptr);
    ~TNewMaritalStatus() override;
    QLineEdit* edt2;  // the English name

protected:
    QString listSql(bool afterChange) const override;
};

extern vui::FormRef<TNewMaritalStatus> NewMaritalStatus;
