// Adding issuing staff: the ticketing agents whose sign is recorded on the
// services they sell. The list below the boxes edits its rows in place.
#pragma once

#include "platform/sheet/Sheet.h"
#include "platform/ui/Form.h"

class QAction;
class QComboBox;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QPushButton;

namespace vui {
class Grid;
}

class TUserSigns : public vui::Form {
    Q_OBJECT
public:
    explicit TUserSigns(QWidget* parent = nullptr);
    ~TUserSigns() override;

    QLineEdit* edtNo;     // "رقم الموظف", four digits
    QLineEdit* edtSign;   // "رمز الموظف", two letters
    QLineEdit* edtName;   // "اسم الموظف"
    QComboBox* cbbBid;    // branch number, typed or picked
    QComboBox* cbbBname;  // branch name, same positions
    QPushButton *btnAdd, *btnClose, *btnVidecom;
    vui::Grid* DBGrid1;
    QMenu* PopupMenu1;
    QAction *ExportToExcel1, *Close1;

    void FillBranches();
    void OpenGrid();
    void btnAddClick();
    void btnVidecomClick();
    void ExportToExcel1Click();
    vsheet::ExportResult lastExport;

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;
};

extern vui::FormRef<TUserSigns> UserSigns;
