// The rate form: adds pairs of currencies with their rate (the reverse pair
// follows at 1 / rate) and updates the rate of a pair picked in the grid.
// Every rate set is recorded in the rate history.
#pragma once

#include "shell/RefListForm.h"

class QComboBox;

class TXChange : public RefListForm {
    Q_OBJECT
public:
    explicit TXChange(QWidget* parent = nullptr);
    ~TXChange() override;

    vui::Grid* DBGrid1;  // every pair by from-currency, read-only

    // ---- update the rate of the pair picked in the grid
    QLineEdit* E3;       // "ر.م" (read-only)
    QLineEdit* E4;       // "من عملة" (read-only)
    QLineEdit* E5;       // "الى عملة" (read-only)
    QLineEdit* E1;       // "سعر الصرف"
    QPushButton* B1;     // "تحديث"

    // ---- add a pair
    QComboBox* CB3;      // "من عملة"
    QComboBox* CB4;      // "الى عملة"
    QLineEdit* E2;       // "سعر الصرف": digits and one decimal point
    QPushButton* B3;     // "اضافة"

    QPushButton* B2;     // "خروج"
    QMenu* PopupMenu1;
    QAction* Close1;     // "اغلاق"

    // Refills both currency lists and the grid.
    void openTables();
    void openGrid() override;
    void B1Click();
    void B3Click();
    void B2Click();
    void DBGrid1DblClick();
    void E2Exit();

protected:
    // The currency lists are read with the grid.
    void FormShow() override;
};

extern vui::FormRef<TXChange> XChange;
