// The currency form: the list of currencies with their order, names and
// decimal places. A currency is added from the boxes; one taken out of the
// grid for editing stays in the table until the changed boxes are added
// back, which then replace it in one transaction.
#pragma once

#include "shell/RefListForm.h"

#include <QString>

class QLabel;
class QSpinBox;

class TVendorCurrency : public RefListForm {
    Q_OBJECT
public:
    explicit TVendorCurrency(QWidget* parent = nullptr);
    ~TVendorCurrency() override;

    vui::Grid* DBGrid1;   // every currency by sn, read-only
    QLineEdit* Edit3;     // "ر.م": order number, up to three digits
    QLineEdit* E1;        // "رمز العملة": code, upper case
    QLineEdit* E2;        // "اسم العملة"
    QLineEdit* Edit2;     // "اجزاء العملة"
    QSpinBox* se1;        // "المنازل العشرية": 0 to 4
    QLabel* lblEditing;   // names the currency taken out for editing
    QPushButton* B1;      // "اضافة"
    QPushButton* B3;      // "حذف": take out for editing
    QPushButton* B4;      // "خروج"
    QPushButton* B5;      // "تراجع": abandons the currency taken out for editing
    QMenu* PopupMenu1;
    QAction* Close1;      // "اغلاق"

    void openGrid() override;
    void B1Click();
    // Copies the grid's current row into the boxes after a Yes; the row
    // stays in the table.
    void B3Click();
    void DBGrid1DblClick();
    void B4Click();
    // Empties the boxes and ends the editing; the currency stays as it was.
    void B5Click();
    void E1Exit();

    // The code of the currency taken out for editing; empty while a new
    // currency is being entered.
    const QString& editingCode() const { return editingCode_; }

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    void setEditing(const QString& code);
    QString editingCode_;
};

extern vui::FormRef<TVendorCurrency> VendorCurrency;
