// Countries with their nationalities, as the person file offers them.
#pragma once

#include "refdata/PersonLookupForm.h"

class TNewNation : public PersonLookupForm {
    Q_OBJECT
public:
    explicit TNewNation(QWidget* parent = nullptr);
    ~TNewNation() override;

    QLineEdit* edtCode;       // international code, up to 3 characters
    QLineEdit* edtCountry;    // Arabic name
    QLineEdit* edtCountryEn;  // English name
    QLineEdit* edtalpha2;     // two-letter code
    QLineEdit* edtalpha3;     // three-letter code
    QLineEdit* edtNation;     // nationality

protected:
    QString listSql(bool afterChange) const override;
    personlookups::Entry fromBoxes() const override;
    void fillBoxes(int row) override;
    QWidget* requiredBox(int which) const override;
    void clearBoxes(After after) override;
    void focusFirst() override;
};

extern vui::FormRef<TNewNation> NewNation;
