// "تعديل فاتورة سابقة": one saved invoice, loaded by its number into the
// workstation's scratch table, its lines and figures changed and written
// back, voided, or printed in the invoice layouts. The work itself is
// invoicing/core/InvoiceChange.h and invoicing/core/InvoiceBuilder.h.
#pragma once

#include "invoicing/InvoicePrint.h"
#include "invoicing/core/InvoiceBuilder.h"
#include "platform/ui/Form.h"

#include <QList>
#include <QString>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;

namespace vui {
class RowGrid;
}

class Tinvpreview : public vui::Form {
    Q_OBJECT
public:
    explicit Tinvpreview(QWidget* parent = nullptr);

    QLineEdit *Edit4, *Edit5;            // invoice number, the customer's running number
    QDateEdit* DTP1;
    QLineEdit *EE1, *EE2, *EE0;          // customer: number, name, account
    QLineEdit *Edit3, *Edit1;            // addressee, remarks
    QComboBox* ComboBox1;                // currency
    QLineEdit *Edit11, *Edit6, *Edit7, *Edit10;  // sum, services %, services, total
    QCheckBox *CheckBox1, *CheckBox2;    // without letterhead, with the services columns
    vui::RowGrid* DBGrid1;
    QPushButton *BitBtn1, *B0, *B1, *B3, *B4;  // show, modify, void, print, exit
    QMenu* PopupMenu1;
    QAction *N4, *BSP1, *Esc1;

    void Edit4Exit();
    void EE1Exit();
    void N4Click();
    void B0Click();
    void B1Click();
    void B3Click();
    // The commission, tax and stamp layout, with the figures saved with the invoice.
    void BSP1Click();
    void recalc();

protected:
    void FormShow() override;

private:
    void clearBoxes();
    void refreshLines();
    invoicing::BuilderFigures figures() const;
    invoicing::InvoicePrintData printData() const;

    QList<invoicing::ScratchLine> lines_;
    QList<int> gridRows_;
    invoicing::BuilderFigures loaded_;   // commission, tax and stamp as saved
};

extern vui::FormRef<Tinvpreview> invpreview;

// Opens the view on invoice `number` (leading zeros allowed), as the
// invoices list and the statement by invoices do.
Tinvpreview* openInvoice(QWidget* owner, const QString& number);
