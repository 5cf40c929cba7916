// The cashier file ("ملف الحركة"): the open items of sold services for one
// currency and period with the operator's filters; from the chosen items
// the cash sales, credit or paid refund invoice is opened, a zero-valued
// item is marked invoiced, an item is deleted or opened in the modify-service
// form; the list prints and exports. The work without a window is
// invoicing/core/CashierFile.h.
#pragma once

#include "invoicing/core/CashierFile.h"
#include "platform/sheet/Sheet.h"
#include "platform/ui/Form.h"

#include <QList>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

namespace vui {
class DateEdit;
class RowGrid;
}

class TCashier1 : public vui::Form {
    Q_OBJECT
public:
    explicit TCashier1(QWidget* parent = nullptr);
    ~TCashier1() override;

    vui::DateEdit *DTP1, *DTP2;
    QComboBox* CB1;                           // currency
    QRadioButton *RB1, *RB2, *RB3;            // all, uninvoiced, invoiced
    QCheckBox* CHB1;                          // all branches
    QCheckBox *CHBAir, *CHBCust, *CHBOp, *CHBCashier, *CHBServ, *CHBTR, *CHBDoc, *CHBVendor, *CHBStatus;
    QLineEdit *EAir, *EAirName, *ECust, *ECustName, *EOp, *ECashier, *ETR, *EDoc, *EVendor, *EVendorName;
    QComboBox* CBServ;
    QCheckBox *CHKNW, *CHKEX, *CHKVO, *CHKRF;
    QPushButton *BB1, *B2, *B3, *B4, *B5, *B6, *B7;  // display, exit, print, cash, credit, cash $, credit $
    vui::RowGrid* DBGrid1;
    QMenu* PopupMenu1;
    QAction *N1, *N2, *N3;                    // delete, export, exit

    const QList<invoicing::CashierFileRow>& list() const { return rows_; }
    vsheet::ExportResult lastExport;

    void BB1Click();
    void B3Click();
    void InvoiceClick(invoicing::CashierButton button);
    void DBGrid1DblClick();
    void N1Click();
    void N2Click();
    void CB1Exit();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    invoicing::CashierFileFilter gather() const;
    QList<invoicing::CashierFileRow> chosen() const;
    void openInvoice(const invoicing::CashierInvoice& plan, invoicing::CashierButton button);
    QString figure(const money::Amount& a) const;

    QList<invoicing::CashierFileRow> rows_;
    QString vendorAccount_;
    int places_ = 3;
};

extern vui::FormRef<TCashier1> Cashier1;
