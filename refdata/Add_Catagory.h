// The groups of the phone book: added with a number, a name and a colour,
// renamed or recoloured, and deleted while no contact belongs to them.
#pragma once

#include "shell/RefListForm.h"

#include <functional>

class TAdd_Catagory : public RefListForm {
    Q_OBJECT
public:
    explicit TAdd_Catagory(QWidget* parent = nullptr);
    ~TAdd_Catagory() override;

    vui::Grid* DBGrid1;  // every group, read-only
    QLineEdit* E1;       // group number
    QLineEdit* E2;       // group name
    QPushButton* B1;     // "جديد"
    QPushButton* B2;     // "تعديل"
    QPushButton* B3;     // "حذف"
    QPushButton* B4;     // "خروج"
    QPushButton* SpeedButton1;  // "اللون"
    QMenu* PopupMenu1;
    QAction* Close1;

    // The colour of the next group added, as stored.
    int GenColor = 16777215;

    // Runs after a group was added, changed or deleted, so that the phone
    // book's lists follow at once.
    std::function<void()> groupsChanged;

    void openGrid() override;
    void B1Click();
    // Renames and recolours the group under the list's cursor.
    void B2Click();
    void B3Click();
    void B4Click();
    void SpeedButton1Click();

protected:
    void FormShow() override;
};

extern vui::FormRef<TAdd_Catagory> Add_Catagory;
