// The summary account: one row per account of a main account and every
// account below it with its debit and credit in local amounts over all
// currencies, and a balances view of their lines with a running balance.
#pragma once

#include "ledger/Analysis_Acc_Move.h"

class TAnalysis_Acc_Move2 : public reportui::ReportWindow {
    Q_OBJECT
public:
    explicit TAnalysis_Acc_Move2(QWidget* parent = nullptr);
    ~TAnalysis_Acc_Move2() override;

    QLabel* lblAccNo;
    QLineEdit* E1;
    QLineEdit* Edit4;
    QToolButton* SpeedButton1;
    vui::DateEdit* DTP1;
    vui::DateEdit* DTP2;
    QCheckBox* CheckBox1;   // "حسب التاريخ"
    QPushButton* B1;        // "عرض"
    QPushButton* BitBtn1;   // "الارصدة"
    QPushButton* B3;        // "طباعة"
    QPushButton* BitBtn2;   // "للإكسل"
    QPushButton* B4;        // "اغلاق"
    QLineEdit *Edit1, *Edit2, *Edit3;  // "مجموع المدين", "مجموع الدائن", "الرصيد"
    QLabel* lblSide;
    QStackedWidget* pages;
    vui::RowGrid* DBGrid2;  // per account
    vui::RowGrid* DBGrid1;  // balances view
    QMenu* PopupMenu1;
    QAction* F41;

    QString Rep = QStringLiteral("0");
    money::Amount GenBalance;
    // The report's balance fields under "الرصيد": one side filled, the other empty.
    QString repDebitBalance, repCreditBalance;

    const accountledger::AccountSums& sums() const { return sums_; }
    const accountledger::Balances& balances() const { return balances_; }

    void E1Exit();
    void B1Click();
    void BitBtn1Click();
    void B3Click();
    void BitBtn2Click();
    void DBGrid1DblClick();
    void SpeedButton1Click();
    void F41Click();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    bool start(QWidget* page, const char* rep);
    void showTotals(const accountledger::Totals& totals);

    accountledger::AccountSums sums_;
    accountledger::Balances balances_;
    struct Shown {
        QString accNo, name;
        accountledger::Period period;
    };
    Shown shown_;
};

extern vui::FormRef<TAnalysis_Acc_Move2> Analysis_Acc_Move2;
