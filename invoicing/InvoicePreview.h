// "تعديل فاتورة سابقة": one saved invoice, loaded by its number into the
// workstation's scratch table, its lines and figures changed and written
// back, voided, or printed in the invoice layouts. Lines come in through
// the cashier-file picker and go out from the grid; a line's services and
// remarks are typed in the grid. The work itself is
// invoicing/core/InvoiceChange.h and invoicing/core/InvoiceBuilder.h.
#pragma once

#include "invoicing/InvoiceFormParts.h"
#include "invoicing/InvoicePrint.h"
#include "invoicing/core/InvoiceBuilder.h"
#include "platform/ui/Form.h"

#include <QString>
#include <QStringList>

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
    QWidget* Panel2;                     // commission, tax and stamp
    QLineEdit *edtCommPercent, *edtCommAmount;    // the commission (an amount) and as worked out
    QLineEdit *edtTaxPercent, *edtTaxAmount;      // tax percentage of the commission, its amount
    QLineEdit *edtStampPercent, *edtStampAmount;  // the stamp (an amount)
    QLineEdit* edtGrandTotal;
    QCheckBox *CheckBox1, *CheckBox2;    // without letterhead, with the services columns
    QCheckBox* CheckBox3;                // "اظهار الحساب البنكي في الفاتورة"
    QComboBox* ComboBox2;                // bank accounts
    vui::RowGrid* DBGrid1;               // services and remarks are typed in it
    QPushButton *BitBtn1, *B0, *B1, *B3, *B4;  // show, modify, void, print, exit
    QMenu* PopupMenu1;
    QAction *N4, *N1, *BSP1, *Esc1;
    QStringList GenBankdetailsCard;      // the bank account the prints show

    void Edit4Exit();
    // "عرض": the bank account goes, then the invoice is loaded again.
    void BitBtn1Click();
    void EE1Exit();
    // "بحث خدمات" (F3): the cashier-file picker adds lines to the invoice.
    void N1Click();
    void N4Click();
    void B0Click();
    void B1Click();
    void B3Click();
    // The commission, tax and stamp layout.
    void BSP1Click();
    void CheckBox3Click();
    void ComboBox2Exit();
    // The services figures and the commission, tax and stamp figures.
    void recalc();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    void clearBoxes();
    void clearLines();
    void refreshLines();
    bool editLine(int row, const QString& column, const QString& text);
    invoicing::BuilderFigures figures() const;
    invoicing::InvoicePrintData printData() const;

    invoicing::form::ListedLines lines_;
    // As the loaded invoice was saved: its discount percentage (no box shows
    // it) and whether it is a commission invoice.
    money::Amount discount_;
    bool commissionInvoice_ = false;
    money::Amount savedGrandTotal_;  // the header's grand total, shown for an invoice without a commission
    QString loaded_;                 // the invoice as its lines were loaded, which its modification checks
};

extern vui::FormRef<Tinvpreview> invpreview;

// Opens the view on invoice `number` (leading zeros allowed), as the
// invoices list and the statement by invoices do.
Tinvpreview* openInvoice(QWidget* owner, const QString& number);
