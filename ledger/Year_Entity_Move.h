// The year book: every journal line of one year, by entry number (entry
// numbers restart each month), with the year's totals and a print.
#pragma once

#include "ledger/ReportForms.h"
#include "platform/ui/Form.h"

class QSpinBox;

class TYear_Entity_Move : public reportui::ReportWindow, public reportui::JournalListParts {
    Q_OBJECT
public:
    explicit TYear_Entity_Move(QWidget* parent = nullptr);
    ~TYear_Entity_Move() override;

    QSpinBox* SE2;

    void B1Click();
    void B3Click();

protected:
    void FormShow() override;
};

extern vui::FormRef<TYear_Entity_Move> Year_Entity_Move;
