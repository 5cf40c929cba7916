// Links an issuing staff member to a carrier and to the staff member's
// agent sign in the VIDECOM reservation system, so that imported sales
// reports name the staff member and branch.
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

class TVIDECOMFr : public vui::Form {
    Q_OBJECT
public:
    explicit TVIDECOMFr(QWidget* parent = nullptr);
    ~TVIDECOMFr() override;

    // The staff member: name, number, sign, row number, branch (same positions).
    QComboBox *cbStaffName, *cbStaffNo, *cbStaffSign, *cbStaffId, *cbStaffBranch;
    // The carrier: name, code, ticketing number, row number (same positions).
    QComboBox *cbCarrierName, *cbCarrierCode, *cbCompID, *cbCarrierId;
    QLineEdit* edtAgent;  // "اسم المشغل": the agent sign in VIDECOM
    QPushButton *btnShowAll, *btnByCarrier, *btnByStaff, *btnAdd, *btnDelete, *btnExit;
    vui::Grid* DBGrid1;
    QMenu* PopupMenu1;
    QAction* ExportToExcel1;

    void FillLists();
    // Every link, or those of the chosen carrier or staff member.
    void ListLinks(int carrierId = 0, int staffId = 0);
    void btnAddClick();
    void btnDeleteClick();
    void ExportToExcel1Click();
    vsheet::ExportResult lastExport;

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;
};

extern vui::FormRef<TVIDECOMFr> VIDECOMFr;
