// The main-account summary: every journal line of a main account and the
// accounts below it in one chosen currency, with account number and name.
#pragma once

#include "ledger/Analysis_Acc_Move.h"

class TAnalysis_Acc_Move3 : public reportui::ReportWindow {
    Q_OBJECT
public:
    explicit TAnalysis_Acc_Move3(QWidget* parent = nullptr);
    ~TAnalysis_Acc_Move3() override;

    QLabel* lblAccNo;
    QLineEdit* E1;
    QLineEdit* Edit4;
    QToolButton* SpeedButton1;
    vui::DateEdit* DTP1;
    vui::DateEdit* DTP2;
    QCheckBox* CheckBox1;   // "حسب التاريخ"
    QLabel* lblCurr;        // "العملة"
    QComboBox* cbbCurr;
    QPushButton* B1;        // "عرض"
    QPushButton* B3;        // "طباعة"
    QPushButton* BitBtn2;   // "للإكسل"
    QPushButton* B4;        // "اغلاق"
    QLineEdit *Edit1, *Edit2, *Edit3;
    QLabel* lblSide;
    vui::RowGrid* DBGrid2;
    QMenu* PopupMenu1;
    QAction* F41;

    QString Rep = QStringLiteral("0");
    QString repDebitBalance, repCreditBalance;

    const accountledger::Summary& summary() const { return summary_; }

    void E1Exit();
    void B1Click();
    void B3Click();
    void BitBtn2Click();
    void DBGrid2DblClick();
    void SpeedButton1Click();
    void F41Click();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    accountledger::Summary summary_;
    struct Shown {
        QString accNo, name, currency;
        accountledger::Period period;
    };
    Shown shown_;
};

extern vui::FormRef<TAnalysis_Acc_Move3> Analysis_Acc_Move3;
