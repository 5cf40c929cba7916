// Special commissions received from vendors: the percentage a vendor gives
// on an airline's tickets of one issue type and one status.
#pragma once

#include "shell/RefListForm.h"

class QComboBox;

class TvendorsSpecialCommission : public RefListForm {
    Q_OBJECT
public:
    explicit TvendorsSpecialCommission(QWidget* parent = nullptr);
    ~TvendorsSpecialCommission() override;

    QComboBox *EE1, *EE2, *EE0;  // vendor code, name, account
    QComboBox *T1, *T2, *T3;     // airline number, name, code
    QLineEdit* Edit1;            // the commission, a percentage
    QComboBox* cbbstatus;        // NW, VO, EX, RF
    QComboBox* cbbtktype;        // "دولية" (0), "محلية" (1)
    vui::Grid* DBGrid1;
    QPushButton *B1, *BitBtn2, *B2;  // save, print, close

    void openGrid() override;
    void FillLists();
    void B1Click();
    void BitBtn2Click();
    void DBGrid1DblClick();

protected:
    void FormShow() override;
};

extern vui::FormRef<TvendorsSpecialCommission> vendorsSpecialCommission;
