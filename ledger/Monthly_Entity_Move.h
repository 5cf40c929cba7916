// The day book: every journal line of one month of one year, by entry, with
// the month's debit and credit totals and its balance, and a print.
#pragma once

#include "ledger/core/JournalLists.h"
#include "platform/ui/Form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
namespace ledgerui {
class Grid;
}

class TMonthly_Entity_Move : public vui::Form {
    Q_OBJECT
public:
    explicit TMonthly_Entity_Move(QWidget* parent = nullptr);
    ~TMonthly_Entity_Move() override;

    QComboBox* CB1;   // the month by its Arabic name
    QSpinBox* SE2;    // the year
    QPushButton *B1, *B3, *B4;
    ledgerui::Grid* DBGrid2;
    QLineEdit *Edit1, *Edit2, *Edit3;
    QLabel* lblSide;

    const journallists::List& list() const { return list_; }

    void B1Click();
    void B3Click();

protected:
    void FormShow() override;

private:
    journallists::List list_;
    QString monthName_;
};

extern vui::FormRef<TMonthly_Entity_Move> Monthly_Entity_Move;
