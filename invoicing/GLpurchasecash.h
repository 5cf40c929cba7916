// The paid returns invoice ("فاتورة مرتجعات مدفوعة"): a customer's refund
// lines, chosen by the cashier file, the refunds account or a statement
// into the workstation's refund-line scratch table, paid out with a payment
// voucher or moved on account. The save is invoicing::savePaidRefund
// (invoicing/core/PaidRefund.h); the returns invoice is previewed on request
// and the payment voucher printed.
#pragma once

#include "invoicing/core/CashSale.h"
#include "invoicing/core/PaidRefund.h"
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

namespace vui {
class RowGrid;
}

class TGLpurchasecash : public InvoiceForm {
    Q_OBJECT
public:
    explicit TGLpurchasecash(QWidget* parent = nullptr);

    QComboBox* RG2;                      // settlement type: "نقداً", "في الحساب"
    QComboBox *EE6, *EE7, *EE88;         // cash box or bank: number, name, number (parallel)
    QComboBox* XE7;                      // currency
    QLineEdit* Edit8;                    // rate
    QLineEdit* L1;                       // voucher number, a proposal until saved
    QLineEdit* Edit4;                    // invoice number
    QDateEdit* DTP1;
    QLineEdit *EE1, *EE2, *EE0;          // party: number, name, account
    QLineEdit* Edit5;                    // payee
    QLineEdit* EE4;                      // amount
    QLineEdit* Edit9;                    // value in the local currency
    QLineEdit* Edit1;                    // amount in words
    QLineEdit* Edit2;                    // equivalent text of the voucher
    QComboBox *cbb2, *cbb1;              // payment method names; hidden PType in step
    QLineEdit* EE9;                      // cheque number
    QComboBox* EE8;                      // bank
    QComboBox* EE5;                      // statement
    vui::RowGrid* DBGrid1;
    QPushButton *B1, *B3, *B4;           // save, voucher print (shown only while a saved refund waits for it), exit

    // ---- set by the opener
    int WhoCallme = 0;
    int GenSn = 0;
    QString Genxcurr;
    money::Amount Moneytobepaid;
    QString GenOldFT;
    // Shows the opener's list again after a save (the cashier file's
    // display handler); none: nothing to refresh.
    std::function<void()> OnSaved;

    // ---- filled by the save
    int PaymentIndex = -1;
    int GenExtStatus = 0;
    QString GenEntityMonth, GenEntityNo;

    const QList<invoicing::RefundLine>& lines() const { return lines_; }

    void RG2Exit();
    void EE6Exit();
    void EE4Exit();
    void B1Click();
    // The payment voucher's print; false when its boxes are not complete or
    // the printer failed (without a printer it is done with: said, or shown
    // when asked for).
    bool B3Click();

protected:
    void FormShow() override;

private:
    void refreshVoucherNo();
    void previewInvoice(const invoicing::SavedPaidRefund& saved);
    // A saved refund whose voucher printed: the saved message, the form closed.
    void finishSaved();
    // A saved refund whose voucher a printer failed to print waits on the form for it.
    bool awaitingPrint_ = false;
    QList<invoicing::RefundLine> lines_;
    qint64 seqsn_ = 0;
    bool syncing_ = false;
};

extern vui::FormRef<TGLpurchasecash> GLpurchasecash;
