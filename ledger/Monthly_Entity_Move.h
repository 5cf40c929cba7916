// The day book: every journal line of one month of one year, by entry, with
// the month's debit and credit totals and its balance, and a print.
#pragma once

#include "ledger/ReportForms.h"
#include "platform/ui/Form.h"

class QComboBox;
class QSpinBox;

class TMonthly_Entity_Move : public reportui::ReportWindow, public reportui::JournalListParts {
    Q_OBJECT
public:
    explicit TMonthly_Entity_Move(QWidget* parent = nullptr);
    ~TMonthly_Entity_Move() override;

    QComboBox* CB1;   // the month by its Arabic name
    QSpinBox* SE2;    // the year

    void B1Click();
    void B3Click();

protected:
    void FormShow() override;

private:
    QString monthName_;
};

extern vui::FormRef<TMonthly_Entity_Move> Monthly_Entity_Move;
