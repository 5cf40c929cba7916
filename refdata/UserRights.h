// The rights editor: one operator's rights on one company database, shown as
// 89 check boxes from the operator's `userights` row and saved back into it.
// Opened modally; whatever it saved, the main window's menus follow the
// signed-in operator's row again when it saves and when it closes.
#pragma once

#include "platform/ui/Form.h"
#include "refdata/Rights.h"
#include "shell/RightCaptions.h"

#include <QList>
#include <QString>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QMenu;
class QPushButton;

class TUserRights : public vui::Form {
    Q_OBJECT
public:
    explicit TUserRights(QWidget* parent = nullptr);
    ~TUserRights() override;

    // ---- the company database and the operator
    QComboBox* cbbdatabase;   // a list to pick from
    QComboBox* ComboBox1;     // operator number, typed or picked
    QComboBox* ComboBox2;     // operator sign, typed or picked
    QComboBox* ComboBox3;     // operator name, picked

    // ---- the rights, group by group; RightBox() gives the box of a column
    QGroupBox *grpMain, *grpNew, *grpCash, *grpSearch, *grpReports, *grpLedger, *grpReview, *grpServices;
    QCheckBox *MX1, *MX2, *MX3, *MX4, *MX5, *MX6, *MX7;
    QCheckBox *M11, *M12, *M13, *M14, *M15, *M16;
    QCheckBox *M21, *M22, *M23, *M24, *M25, *M26, *M27, *M28, *M29, *M210, *M211, *M212, *M213,
        *M214, *M215, *chkM216;
    QCheckBox *M31, *M32, *M33, *M34, *M35, *M36;
    QCheckBox *M41, *M42, *M43, *M44, *M45, *M46, *M47, *M48, *M49, *M410, *M411, *M412, *M413,
        *M414, *M415, *M416, *M417, *M418, *M419, *M420, *M421, *M422, *M423, *M424, *M425;
    QCheckBox *M51, *M52, *M53, *M54, *M55, *M56, *M57;
    QCheckBox *M61, *M62, *M63, *M64, *M65, *M66, *M67, *M68, *M69, *M81, *M82;
    QCheckBox *M71, *M72, *M73, *M74, *M75, *M76, *M77, *M78, *M79, *M80, *M83;

    // ---- buttons and the pop-up menu
    QPushButton *btnShow, *btnSave, *btnClose, *btnCasaRights;
    QMenu* PopupMenu1;
    QAction *SelectAll1, *UnselectAll1, *Close1;   // F1, F3, Esc

    // The box of column A`column` (1 ... 89); null for any other number.
    QCheckBox* RightBox(int column) const;
    UserRightSet TickedRights() const;
    void SetTickedRights(const UserRightSet& rights);

    // The operator the three operator boxes agree on; -1 when the typed
    // number or sign is not one of the list.
    int OperatorIndex() const;
    const QList<RightsOperator>& Operators() const { return operators_; }

    // What showing the form fills: the databases and the operators.
    void FillDatabases();
    void FillOperators();

    // ---- handlers
    void btnShowClick();
    void btnSaveClick();
    void btnCloseClick();
    void btnCasaRightsClick();
    void SelectAll1Click();
    void UnselectAll1Click();

protected:
    void FormShow() override;
    void FormClose(bool& allowFree) override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    // The two checks before any read or write; false after the box saying why.
    bool ChoiceComplete();
    // Brings the other operator boxes to the operator `from` now names.
    void OperatorBoxChanged(QComboBox* from);
    void SetOperatorIndex(int index);
    void ClearOperatorBoxes();
    // The signed-in operator's menus, from that operator's row.
    void ReloadMainWindowRights();
    // The message of a refused save; `notHeld` names the rights refused.
    QString RefusalText(RightsRefusal refusal, const UserRightSet& notHeld) const;

    QList<RightsOperator> operators_;
    QCheckBox* boxes_[UserRightColumns + 1] = {};
    bool syncing_ = false;
};

extern vui::FormRef<TUserRights> UserRights;

// The rights a form tests itself rather than through a menu item, by their
// columns.
enum class FormRight { CashInv = 80, CreditInv = 81, CanModifyxRate = 82, GenDeleteRecord = 83 };

// The caption that names the right wherever it is missing.
inline QString RightCaption(FormRight right) { return RightCaption(int(right)); }
