// The trial balance with totals and balances: for every account of one
// chart level, one currency and optionally one number prefix, the previous
// balance, the period's movement and the closing balance, each netted to
// one side, with the three pairs of totals checked against each other. A
// double click opens the account ledger on the row's account.
//
// The figures come straight from the journal in one statement; nothing is
// written, so runs on several workstations at once never meet.
#pragma once

#include "ledger/core/TrialBalance.h"
#include "platform/sheet/Sheet.h"
#include "platform/ui/Form.h"
#include "shell/ReportWindow.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
namespace vui {
class DateEdit;
}
namespace vui {
class RowGrid;
}

class TTrialBalance : public reportui::ReportWindow {
    Q_OBJECT
public:
    explicit TTrialBalance(QWidget* parent = nullptr);
    ~TTrialBalance() override;

    QSpinBox* se1;             // level, 1 to the chart's depth
    QComboBox* cbbCurr;
    QLineEdit* edtAccNo;       // account-number prefix
    QCheckBox* chk1;           // "حسب التاريخ"
    vui::DateEdit *dtp1, *dtp2;
    // "اظهار القيم الصفرية": shown as the window always had it; accounts
    // whose six figures are all zero are left out either way.
    QCheckBox* chkZeroValue;
    QPushButton *B1, *B3, *btn1, *B4;
    vui::RowGrid* DBGrid2;
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit5, *edt1, *edt2;

    const trialbal::TrialBalance& shown() const { return shown_; }

    void B1Click();
    void B3Click();
    void btn1Click();
    void DBGrid2DblClick();

protected:
    void FormShow() override;

private:
    trialbal::TrialBalance shown_;
    trialbal::Request request_;
};

extern vui::FormRef<TTrialBalance> TrialBalance;
