// Journal lines found by their amount: debit plus credit greater than,
// smaller than or equal to a typed figure.
#pragma once

#include "ledger/core/JournalLists.h"
#include "platform/ui/Form.h"

class QLineEdit;
class QPushButton;
class QRadioButton;
namespace vui {
class RowGrid;
}

class TSearch_EntryMoney : public vui::Form {
    Q_OBJECT
public:
    explicit TSearch_EntryMoney(QWidget* parent = nullptr);
    ~TSearch_EntryMoney() override;

    QLineEdit* E1;   // the amount
    QRadioButton *rb1, *rb2, *rb3;
    QPushButton *BitBtn3, *B3;
    vui::RowGrid* DBGrid1;

    const journallists::List& list() const { return list_; }

    void BitBtn3Click();

protected:
    void FormShow() override;

private:
    journallists::List list_;
};

extern vui::FormRef<TSearch_EntryMoney> Search_EntryMoney;
