// The year book: every journal line of one year, by entry number (entry
// numbers restart each month), with the year's totals and a print.
#pragma once

#include "ledger/core/JournalLists.h"
#include "platform/ui/Form.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
namespace ledgerui {
class Grid;
}

class TYear_Entity_Move : public vui::Form {
    Q_OBJECT
public:
    explicit TYear_Entity_Move(QWidget* parent = nullptr);
    ~TYear_Entity_Move() override;

    QSpinBox* SE2;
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
};

extern vui::FormRef<TYear_Entity_Move> Year_Entity_Move;
