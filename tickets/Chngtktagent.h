// Moving a registered refund to another customer with a refund commission
// ("اضافة عمولة ترجيع "): the refund looked up by carrier and ticket
// number, its customer shown, the new customer, the commission and
// optionally a new date chosen, and the move saved. The work without a
// window is tickets/core/RefundMove.h.
#pragma once

#include "platform/ui/Form.h"
#include "tickets/core/RefundMove.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace vui {
class DateEdit;
}

class TChngtktagent : public vui::Form {
    Q_OBJECT
public:
    explicit TChngtktagent(QWidget* parent = nullptr);
    ~TChngtktagent() override;

    QLineEdit *T444, *T4;          // airline number and name
    QLineEdit* E8;                 // ticket number
    QLineEdit* Edit3;              // former customer
    QComboBox *EE1, *EE2;          // customer number and name
    QLineEdit* Edit1;              // passenger
    QLineEdit* Edit2;              // refund commission
    vui::DateEdit* DTP1;
    QCheckBox* CheckBox1;          // "التاريخ": move the date
    QComboBox *CBB1, *CB22;        // new customer number and name
    QPushButton *B1, *BitBtn1, *B3;  // save, undo, exit

    void T444Exit();
    void E8Exit();
    void B1Click();
    void BitBtn1Click();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    void pairExit(QComboBox* tested, QComboBox* number, QComboBox* name);
    void setCustomerBoxes(bool enabled);
};

extern vui::FormRef<TChngtktagent> Chngtktagent;
