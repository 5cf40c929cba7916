// The list of opening balances: customers', vendors' or every account's
// opening rows, filtered by party and currency, shown, printed and copied
// to a spreadsheet. Writes nothing.
#pragma once

#include "platform/sheet/Sheet.h"
#include "platform/ui/Form.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
namespace vui {
class Grid;
}

class TOpenBaList : public vui::Form {
    Q_OBJECT
public:
    explicit TOpenBaList(QWidget* parent = nullptr);
    ~TOpenBaList() override;

    QRadioButton *RB1, *RB2, *RB3;  // customers, vendors, accounts
    QCheckBox* CB5;                 // "الجهة"
    QLineEdit *Edit4, *Edit5;       // customer number; its name
    QCheckBox* chk1;                // "المزود"
    QLineEdit *edt1, *edt2;         // vendor code; its name
    QCheckBox* chk2;                // "حسابات"
    QLineEdit *edt3, *edt4;         // account number; its name
    QCheckBox* chk3;                // "العملة"
    QComboBox* cbb1;                // currency
    QPushButton *B1, *B2, *BitBtn1, *B3;
    vui::Grid* DB2;
    QMenu* PopupMenu1;
    QAction* N1;                    // "اغلاق" (Esc)

    void B1Click();
    void B2Click();
    void BitBtn1Click();
    void B3Click() { Close(); }
    void Edit4Exit();
    void edt1Exit();
    void edt3Exit();

    vsheet::ExportResult lastExport;

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;
};

extern vui::FormRef<TOpenBaList> OpenBaList;
