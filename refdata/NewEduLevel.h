// Education levels, as the person file offers them.
#pragma once

#include "refdata/PersonLookupForm.h"

class TNewEduLevel : public NameLookupForm {
    Q_OBJECT
public:
    explicit TNewEduLevel(QWidget* parent = nullptr);
    ~TNewEduLevel() override;
    QLineEdit* edt2;  // the English name

protected:
    QString listSql(bool afterChange) const override;
};

extern vui::FormRef<TNewEduLevel> NewEduLevel;
