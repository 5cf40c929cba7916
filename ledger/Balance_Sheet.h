// The balance sheet: the period's debit and credit of every three-character
// account, in all currencies together, with its balance on one side and the
// two pairs of totals checked against each other.
#pragma once

#include "ledger/core/TrialBalance.h"
#include "platform/ui/Form.h"

class QLineEdit;
class QPushButton;
namespace vui {
class DateEdit;
}
namespace vui {
class RowGrid;
}

class TBalance_Sheet : public vui::Form {
    Q_OBJECT
public:
    explicit TBalance_Sheet(QWidget* parent = nullptr);
    ~TBalance_Sheet() override;

    vui::DateEdit *DTP1, *DTP2;
    QPushButton *B1, *B3, *B4;
    vui::RowGrid* DBGrid2;
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit5;

    const trialbal::BalanceSheet& shown() const { return shown_; }

    void B1Click();
    void B3Click();

protected:
    void FormShow() override;

private:
    trialbal::BalanceSheet shown_;
};

extern vui::FormRef<TBalance_Sheet> Balance_Sheet;
