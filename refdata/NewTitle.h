// Titles, as the person file offers them; the "no value" row is not listed.
#pragma once

#include "refdata/PersonLookupForm.h"

class TNewTitle : public NameLookupForm {
    Q_OBJECT
public:
    explicit TNewTitle(QWidget* parent = nullptr);
    ~TNewTitle() override;
    QLineEdit* edt1;  // the English name

protected:
    QString listSql(bool afterChange) const override;
};

extern vui::FormRef<TNewTitle> NewTitle;
