// The new payment voucher ("ايصال دفع"): the kind of payee, the cash box or
// bank account paying, the payee, the account currency, the amount with its
// equivalent in the account currency and both in words, the payment method
// with its cheque data, the person paid and a statement. The save is
// vouchers::savePayment (vouchers/core/PaidoutSave.h); the voucher is then
// printed twice on one A4 sheet (vouchers/VoucherPrint.h).
#pragma once

#include "platform/ui/Form.h"
#include "shell/core/Money.h"
#include "vouchers/VoucherFormParts.h"
#include "vouchers/core/PaidoutSave.h"

#include <QString>

class QAction;
class QMenu;
class TGLPaidoutCA : public vui::Form {
    Q_OBJECT
public:
    explicit TGLPaidoutCA(QWidget* parent = nullptr);

    QRadioButton *RB1, *RB2, *RB3;       // customers, vendors, other accounts
    QDateEdit* DTP1;                     // date
    QLineEdit* L1;                       // voucher number, read-only: a proposal until saved
    QToolButton* SpeedButton1;           // the next number again
    QComboBox *EE6, *EE7, *cbbxcurr;     // cash box: number, name, currency (parallel)
    QToolButton* btn1;                   // chart of accounts for the cash box (code 6)
    QComboBox *EE1, *EE2, *EE0;          // payee: code, name, account (parallel)
    QToolButton* SpeedButton2;           // chart of accounts for another account (code 4)
    QComboBox* XE5;                      // account currency
    QLineEdit* Edit5;                    // the person paid
    QLineEdit* EE4;                      // amount, in the box currency
    QLineEdit* Edit8;                    // rate box currency -> account currency
    QLineEdit* Edit9;                    // equivalent, in the account currency
    QComboBox* cbb2;                     // payment method names
    QLineEdit* Edit2;                    // the amount in words
    QLineEdit* Edit1;                    // the equivalent in words
    QLineEdit* EE9;                      // cheque number
    QComboBox* EE8;                      // bank
    QComboBox* EE5;                      // statement
    QPushButton *B1, *B4;                // save, exit
    QPushButton *B3, *B2;                // print (shown only while a saved voucher waits for its print), cancel (hidden)
    QMenu* PopupMenu1;
    QAction* Esc1;                       // close, short cut Esc
    // Hidden lists and texts in step with the visible ones.
    QComboBox *XE51, *XE52, *cbbxe83;    // account currency's name, minor unit, decimals
    QLineEdit *XE71, *XE72, *cbbXE73;    // box currency's name, minor unit, decimals
    QComboBox* cbb1;                     // paymethods.PType

    int PaymentIndex = -1;
    QString xPaidoutNo, zcasa, zcurr;
    QString GenEntityNo, GenEntityMonth;
    qint64 GenSeqSn = 0;
    int CasaDecimalp = 3, VendAgentDecimalP = 3;

    void RBClick(vouchers::PartyKind kind);
    void EE6Change();
    void EE6Exit();
    void EE7Exit();
    void XE5Exit();
    void EE4Exit();
    void Edit8Exit();
    void Edit9Exit();
    void SpeedButton1Click();
    void B1Click();
    // The saved voucher's print; false when nothing printed.
    vouchers::form::PrintEnd B3Click();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    vouchers::form::FormBoxes voucherBoxes() const;
    void payeeExit(QComboBox* box);
    void boxCurrencyFacts();
    void refreshNumber();
    vouchers::NewPayment gather() const;
    void resetAfterSave();
    bool syncing_ = false;
};

extern vui::FormRef<TGLPaidoutCA> GLPaidoutCA;
