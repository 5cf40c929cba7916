// Fiscal-period settings of each company database: its year, period and
// what may be registered in it, stored in the operators database.
#pragma once

#include "platform/ui/Form.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QMenu;
class QPushButton;
class QSpinBox;

class TClosePeriodFrm : public vui::Form {
    Q_OBJECT
public:
    explicit TClosePeriodFrm(QWidget* parent = nullptr);
    ~TClosePeriodFrm() override;

    QComboBox* cbbxDatabase;   // "قاعدة البيانات"
    QSpinBox* seFinancialYear; // "السنة المالية", 2010 to 2050
    QDateEdit* dtpFrDate;      // "من تاريخ"
    QDateEdit* dtpToDate;      // "الى تاريخ"
    QCheckBox *chkServices, *chkGE, *chkCDNote, *chkReceipt, *chkPaidout;
    QPushButton* btn2;         // load ("عرض البيانات")
    QPushButton* btn1;         // "حفظ"
    QPushButton* btn3;         // "اغلاق"
    QMenu* PopupMenu1;
    QAction *New1, *N1, *Close1;  // tick all (F1), untick all (F3), "اغلاق" (Esc, does nothing)

    void seFinancialYearChange();
    void btn2Click();
    void btn1Click();
    void btn3Click() { Close(); }
    void New1Click() { tickAll(true); }
    void N1Click() { tickAll(false); }

private:
    void tickAll(bool on);
};

extern vui::FormRef<TClosePeriodFrm> ClosePeriodFrm;
