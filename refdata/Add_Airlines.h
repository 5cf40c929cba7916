// The airline form: adds airlines, changes their active flag, deletes those
// no service was sold on, and lists them with the active ones first.
#pragma once

#include "shell/RefListForm.h"

class QCheckBox;

class TAdd_Airlines : public RefListForm {
    Q_OBJECT
public:
    explicit TAdd_Airlines(QWidget* parent = nullptr);
    ~TAdd_Airlines() override;

    // Every airline; code, name, country and status can be edited in place,
    // through airlines::editAirline.
    vui::Grid* DBGrid1;
    QLineEdit* edt1;       // "رقم الخطوط": digits, up to 8
    QLineEdit* edt2;       // "الرمز": two letters, upper case
    QLineEdit* edt3;       // "اسم  الشركة"
    QLineEdit* edt4;       // "الدولة"
    QCheckBox* CheckBox1;  // "فعالة"
    QPushButton* B1;       // "اضافة"
    QPushButton* BitBtn1;  // "تعديل"
    QPushButton* B2;       // "حذف"
    QPushButton* BitBtn2;  // "جديد"
    QPushButton* B3;       // "خروج"
    QMenu* PopupMenu1;
    QAction* N1;           // "اغلاق" (Esc)

    void openGrid() override;
    void B1Click();
    void BitBtn1Click();
    void B2Click();
    void BitBtn2Click();
    void DBGrid1DblClick();
    // Leaving the number box: an existing airline fills and locks the boxes.
    void edt1Exit();

private:
    void setBoxesReadOnly(bool readOnly);
    void emptyBoxes();
};

extern vui::FormRef<TAdd_Airlines> Add_Airlines;
