// The account-group form: the groups the chart of accounts offers, added
// with an Arabic and an English name and taken off the list from the grid.
#pragma once

#include "shell/RefListForm.h"

class TAdd_AccType : public RefListForm {
    Q_OBJECT
public:
    explicit TAdd_AccType(QWidget* parent = nullptr);
    ~TAdd_AccType() override;

    vui::Grid* DBGrid1;       // active groups by number, read-only
    QLineEdit* edtName_Ar;    // Arabic name, up to 45 characters
    QLineEdit* edtName_En;    // English name, up to 45 characters
    QPushButton* btnSave;     // "اضافة"
    QPushButton* btnDelete;   // "حذف"
    QPushButton* btnClose;    // "خروج"
    QMenu* PopupMenu1;
    QAction* Close1;          // "اغلاق"

    void openGrid() override;
    void btnSaveClick();
    // Takes the group of the grid's current row off the list after a Yes.
    void btnDeleteClick();
    void btnCloseClick();

protected:
    void FormShow() override;
};

extern vui::FormRef<TAdd_AccType> Add_AccType;
