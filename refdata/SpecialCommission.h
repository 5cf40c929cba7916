// Special commissions granted to customers: the percentage a customer gets
// on a vendor's sales, one per customer and vendor.
#pragma once

#include "shell/RefListForm.h"

#include <functional>

class QComboBox;

namespace vdb {
class Connection;
class Query;
}

namespace spcomm {
// Keeps the boxes on one item: picking (or typing an item of) any of them
// moves the others to the same position.
// `unknown`, when given, is the error shown for a typed text that is not
// one of the items.
void linkBoxes(QObject* owner, std::initializer_list<QComboBox*> boxes, const QString& unknown = {});
QComboBox* comboBox(QWidget* parent, const char* name, bool editable);
// Fills the linked boxes from the rows of `q` (opened here), a box a
// column in the boxes' order, none chosen; the boxes say nothing meanwhile.
// `eachRow`, when given, reads more of every row.
void fillBoxes(vdb::Query& q, std::initializer_list<QComboBox*> boxes,
               const std::function<void(vdb::Query&)>& eachRow = {});
void fillBoxes(vdb::Connection& db, std::initializer_list<QComboBox*> boxes, const QString& sql);
// None chosen and nothing typed in any of them.
void clearBoxes(std::initializer_list<QComboBox*> boxes);
} // namespace spcomm

class TSpecialCommission : public RefListForm {
    Q_OBJECT
public:
    explicit TSpecialCommission(QWidget* parent = nullptr);
    ~TSpecialCommission() override;

    QComboBox *T444, *T4, *CB3;  // vendor code, name, account
    QLineEdit *E1, *E2;          // the vendor's own rates, read-only
    QComboBox *EE1, *EE2, *EE0;  // customer number, name, account
    QLineEdit* Edit1;            // the special commission, a percentage
    QPushButton* SpeedButton1;   // rows of the picked customer (all without one)
    vui::Grid* DBGrid1;
    QPushButton *B1, *BitBtn2, *B2;  // save, print, close

    void openGrid() override;
    void FillLists();
    void SpeedButton1Click();
    void B1Click();
    void BitBtn2Click();
    // Deletes the grid's current row after a Yes.
    void DBGrid1DblClick();

protected:
    void FormShow() override;

private:
    void ShowVendorRates();
    QStringList officeComm_, agentComm_;
};

extern vui::FormRef<TSpecialCommission> SpecialCommission;
