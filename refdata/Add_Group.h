// The customer group form: adds groups and deletes those no customer
// belongs to. Groups are never renamed here.
#pragma once

#include "shell/RefListForm.h"

class TAdd_Group : public RefListForm {
    Q_OBJECT
public:
    explicit TAdd_Group(QWidget* parent = nullptr);
    ~TAdd_Group() override;

    vui::Grid* DBGrid1;  // every group by number, read-only
    QLineEdit* E1;       // "رمز المجموعة": the number, 1 to 999
    QLineEdit* E2;       // "اسم المجموعة"
    QPushButton* B1;     // "اضافة"
    QPushButton* B2;     // "حذف": deletes the grid's current group, as a double-click does
    QPushButton* B3;     // "خروج"
    QMenu* PopupMenu1;
    QAction* N1;         // "اغلاق" (Esc)

    void openGrid() override;
    void B1Click();
    void B2Click();
    void B3Click();
    // Deletes the group of the grid's current row after a Yes.
    void DBGrid1DblClick();

private:
    void deleteCurrent(const QString& question);
};

extern vui::FormRef<TAdd_Group> Add_Group;
