// The new receipt voucher ("ايصال قبض"): the kind of party, the cash box or
// bank account receiving the money, the party, the account currency, the
// amount with its equivalent in the account currency and both in words, the
// payment method with its bank data, the dates, the payer and a statement.
// The save is vouchers::saveReceipt (vouchers/core/ReceiptSave.h); the
// voucher is then printed twice on one A4 sheet (vouchers/VoucherPrint.h).
#pragma once

#include "platform/ui/Form.h"
#include "shell/core/Money.h"
#include "vouchers/VoucherFormParts.h"
#include "vouchers/core/ReceiptSave.h"

#include <QString>

class QAction;
class QMenu;

class TGLreceipt : public vui::Form {
    Q_OBJECT
public:
    explicit TGLreceipt(QWidget* parent = nullptr);

    QRadioButton *RB1, *RB2, *RB3;       // customers, vendors, other accounts
    QComboBox *EE6, *EE7, *cbbxcurr;     // cash box: number, name, currency (parallel)
    QToolButton* btn1;                   // chart of accounts for the cash box (code 5)
    QLineEdit* L1;                       // receipt number, read-only: a proposal until saved
    QToolButton* SpeedButton1;           // the next number again
    QDateEdit* DTP1;                     // date
    QComboBox *EE1, *EE2, *EE0;          // party: code, name, account (parallel)
    QToolButton* SpeedButton2;           // chart of accounts for another account (code 3)
    QComboBox* xe8;                      // account currency
    QLineEdit* Edit5;                    // the payer
    QLineEdit* Edit8;                    // rate box currency -> account currency
    QLineEdit* EE4;                      // amount, in the box currency
    QLineEdit* Edit9;                    // equivalent, in the account currency
    QComboBox* cbb2;                     // payment method names
    QLineEdit* Edit2;                    // the amount in words
    QLineEdit* Edit1;                    // the equivalent in words
    QComboBox* EE8;                      // bank
    QLineEdit* EE9;                      // cheque or document number
    QLineEdit* Edit3;                    // the customer's bank account
    QDateEdit* DTP2;                     // due date
    QComboBox* EE5;                      // statement
    QPushButton *B1, *B4;                // save, exit
    QPushButton* B3;                     // print: shown only while a saved voucher waits for its print
    QMenu* PopupMenu1;
    QAction* Esc1;                       // close, short cut Esc
    // Hidden lists in step with the visible ones.
    QComboBox *XE7, *cbbXE73;            // box currency and its decimals
    QComboBox *cbbxe83;                  // account currency's decimals
    QComboBox* cbb1;                     // paymethods.PType

    int PaymentIndex = -1;
    QString GenEntityNo, GenEntityMonth;
    qint64 GenSeqSn = 0;
    int CasaDecimalp = 3, VendAgentDecimalP = 3;

    void RBClick(vouchers::PartyKind kind);
    void EE6Exit();
    void EE7Exit();
    void XE7Change();
    void XE7Exit() { currencyStep(true); }
    void xe8Exit() { currencyStep(false); }
    void EE4Exit();
    void Edit9Exit();
    void cbb2Exit();
    void SpeedButton1Click();
    void B1Click();
    // The saved voucher's print; false when nothing printed.
    vouchers::form::PrintEnd B3Click();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    vouchers::form::FormBoxes voucherBoxes() const;
    void partyExit(QComboBox* box);
    void currencyStep(bool box);
    void refreshNumber();
    vouchers::NewReceipt gather() const;
    void resetAfterSave();
    bool syncing_ = false;
};

extern vui::FormRef<TGLreceipt> GLReceipt;
