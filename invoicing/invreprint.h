// "اعادة طباعة فاتورة": a saved invoice loaded by its number into the
// workstation's scratch table and printed again in its two Arabic layouts,
// with the company's letterhead or without it. It changes no invoice and
// writes no audit row; lines removed from its grid or added through the
// cashier-file picker change only the scratch table, until the next load.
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

class Tinvreprint : public vui::Form {
    Q_OBJECT
public:
    explicit Tinvreprint(QWidget* parent = nullptr);

    QLineEdit *Edit4, *Edit5;            // invoice number, the customer's running number
    QDateEdit* DTP1;
    QLineEdit *EE1, *EE2, *EE0;          // customer: number, name, account
    QLineEdit *Edit3, *Edit1, *Edit2;    // addressee, remarks, currency
    QLineEdit *Edit11, *Edit6, *Edit7, *Edit10;  // sum, services %, services, total
    QCheckBox *CheckBox3, *chk1;         // without letterhead, with a bank account
    QComboBox* cbb1;                     // the bank account
    vui::RowGrid* DBGrid1;
    QPushButton *BitBtn1, *B3, *B4;      // show, reprint, exit
    QMenu* PopupMenu1;
    QAction *N1, *Esc1;

    void Edit4Exit();
    void EE1Exit();
    void B3Click();
    void N1Click();
    void chk1Click();
    void cbb1Exit();
    void DBGrid1DblClick();
    void recalc();

    // The bank lines the prints carry, as the bank block last gave them.
    const QStringList& bankLines() const { return bank_; }

protected:
    void FormShow() override;

private:
    void clearBoxes();
    void refreshLines();
    invoicing::BuilderFigures figures() const;
    invoicing::InvoicePrintData printData() const;

    invoicing::form::ListedLines lines_;
    QStringList bank_;
    bool loaded_ = false;  // an invoice is loaded: the boxes and the lines are its own
};

extern vui::FormRef<Tinvreprint> invreprint;
