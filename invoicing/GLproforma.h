// The cash sales invoice ("فاتورة مبيعات نقدية"): the services an opener
// chose (the cashier file or a customer statement, through the
// workstation's scratch table) sold and paid at once into a cash box or
// bank account. The save is invoicing::saveCashSale
// (invoicing/core/CashSale.h); the invoice is then printed on request and
// the receipt voucher always, and the opener is told to show its list again.
#pragma once

#include "invoicing/core/CashSale.h"
#include "invoicing/InvoiceForm.h"
#include "shell/core/Money.h"

#include <QList>
#include <QString>

#include <functional>

class QAction;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace vui {
class RowGrid;
}

class TGLproforma : public InvoiceForm {
    Q_OBJECT
public:
    explicit TGLproforma(QWidget* parent = nullptr);

    vui::RowGrid* DBGrid1;               // the chosen services
    QComboBox *EE6, *EE7;                // receiving cash box or bank: number, name (parallel)
    QToolButton* btn1;                   // chart of accounts
    QLineEdit* Edit6;                    // currency
    QLineEdit* Edit4;                    // invoice number, a proposal until saved
    QLineEdit* Edit2;                    // the customer's own invoice number
    QLineEdit* L1;                       // receipt number, a proposal until saved
    QDateEdit* DTP1;
    QLineEdit *EE1, *EE2, *EE0;          // customer: number, name, account
    QLineEdit* Edit5;                    // who handed over the money
    QLineEdit* EE4;                      // the amount
    QLineEdit* Edit9;                    // its equivalent
    QLineEdit* Edit1;                    // EE4 in words
    QLineEdit* Edit7;                    // Edit9 in words
    QComboBox* cbb2;                     // payment method names
    QComboBox* cbb1;                     // hidden: their PType, in step
    QLineEdit* EE9;                      // cheque number
    QComboBox* EE8;                      // bank
    QComboBox* EE5;                      // statement
    QLineEdit* Edit3;                    // hidden: service name of a chosen line
    QPushButton *B1, *B3, *B4;           // save, receipt print, exit

    // ---- set by the opener before showing
    QString Genxcurr;
    money::Rate Genxrate = money::Rate::one();
    money::Amount Moneytobepaid;
    int GenSn = 0;
    // The services' ledger rows as the cashier file chose them.
    QList<ledger::ChosenRow> chosenRows;
    money::Amount Genxloccur;
    // Shows the opener's list again after a save (the cashier file's or the
    // statement's display handler); none: nothing to refresh.
    std::function<void()> OnSaved;

    // ---- filled by the save
    int PaymentIndex = 0;
    QString GenEntityMonth, GenEntityNo;
    QString xgeninvno, xgenreceiptno, GenCompromiseNo;

    // The chosen services the list shows.
    const QList<invoicing::ChosenService>& lines() const { return lines_; }

    void EE6Exit();
    void EE7Exit();
    void EE4Exit();
    void btn1Click();
    void B1Click();
    // The receipt voucher's print; false when its boxes are not complete or
    // the printer failed (without a printer it is done with: said, or shown
    // when asked for).
    bool B3Click();

protected:
    void FormShow() override;

private:
    void accountExit(QComboBox* box);
    void refreshReceiptNo();
    void loadLines();
    invoicing::CashSale gather() const;
    void printInvoice();
    // A saved sale whose voucher printed: the saved message, the opener's
    // list refreshed (unless it was already), the form closed.
    void finishSaved(bool refreshed);
    // A saved sale whose voucher a printer failed to print waits on the form for it.
    bool awaitingPrint_ = false;
    QList<invoicing::ChosenService> lines_;
    qint64 subinvno_ = 0;
    bool syncing_ = false;
};

extern vui::FormRef<TGLproforma> GLproforma;
