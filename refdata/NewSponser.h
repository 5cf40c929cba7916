// Kinship relations, as the person file offers them.
#pragma once

#include "refdata/PersonLookupForm.h"

class TNewSponser : public NameLookupForm {
    Q_OBJECT
public:
    explicit TNewSponser(QWidget* parent = nullptr);
    ~TNewSponser() override;

protected:
    QString listSql(bool afterChange) const override;
};

extern vui::FormRef<TNewSponser> NewSponser;
