// A saved receipt voucher ("تعديل ايصال قبض"): loaded by its key (branch,
// box, box currency and number) into the boxes of the new receipt form,
// printed again, modified (B1) or voided (B2). The load, the modification
// and the void are window-free (vouchers/core/ReceiptChange.h); the form
// gathers its boxes, shows the outcome and keeps the loaded voucher as the
// snapshot a modification compares with.
//
// Other forms (the cash-box movements, the receipts-and-payments list, the
// statements) open a voucher with openReceipt(key).
#pragma once

#include "platform/ui/Form.h"
#include "shell/core/Money.h"
#include "vouchers/VoucherFormParts.h"
#include "vouchers/core/ReceiptChange.h"

#include <QString>

#include <optional>

class QAction;
class QMenu;
class TGLModifyRecepit : public vui::Form {
    Q_OBJECT
public:
    explicit TGLModifyRecepit(QWidget* parent = nullptr);

    class QLabel* LVoid;                       // the void mark of a voided voucher
    QLineEdit* L1;                        // receipt number: the key of the load
    QComboBox *ComboBox4, *ComboBox5;     // branch id and name (parallel)
    QComboBox *EE6, *EE7;                 // box number and name (parallel)
    QComboBox* XE7;                       // box currency
    QRadioButton *RB1, *RB2, *RB3;        // customers, vendors, other accounts
    QComboBox *EE1, *EE2, *EE0;           // party: code, name, account (parallel)
    QToolButton* SpeedButton2;            // chart of accounts for another account (code 12)
    QComboBox* xe8;                       // account currency
    QLineEdit* EE4;                       // amount, box currency
    QLineEdit* Edit8;                     // rate box -> account currency
    QLineEdit* Edit9;                     // equivalent, account currency
    QLineEdit *Edit1, *Edit6;             // EE4 and Edit9 in words
    QLineEdit* Edit5;                     // the payer
    QComboBox* cbb2;                      // payment method names
    QComboBox* EE8;                       // bank
    QLineEdit* EE9;                       // cheque number
    QLineEdit* Edit7;                     // customer's bank account
    QDateEdit *DTP1, *DTP2;               // date, due date
    QLineEdit* Edit2;                     // receipt.docno
    QLineEdit* Edit3;                     // journal entry number
    QLineEdit* Edit4;                     // sign of the operator who entered it
    QComboBox* EE5;                       // statement
    QLineEdit* edtCompromise;             // settlement number
    QCheckBox* chk2;                      // tagged
    QLineEdit* edttag;                    // tag number
    QCheckBox* chk1;                      // print the voucher
    QPushButton *B1, *B2, *B3, *B4;       // modify, void, print, close
    QMenu* PopupMenu1;
    QAction* Esc1;
    // Hidden lists in step with the visible ones.
    QComboBox *XE71, *XE72, *cbbXE73, *XE77;  // box currency: name, minor unit, decimals, code
    QComboBox* cbbxe83;                       // account currency's decimals
    QComboBox* cbb1;                          // paymethods.PType

    int PaymentIndex = -1;
    qint64 GenSeqSn = 0;
    int CasaDecimalp = 3, VendAgentDecimalP = 3;

    // The voucher loaded last; none before a load or after a load that
    // found nothing.
    const std::optional<vouchers::LoadedReceipt>& loaded() const { return loaded_; }

    void L1Exit();
    void EE6Exit();
    void EE7Exit();
    void ComboBox4Exit();
    void XE7Change();
    void XE7Exit() { currencyStep(true); }
    void xe8Exit() { currencyStep(false); }
    void EE4Exit();
    void Edit8Exit();
    void Edit9Exit();
    void RBClick(vouchers::PartyKind kind);
    void SpeedButton2Click();
    void B1Click();
    void B2Click();
    void B3Click();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;
    // The reprint form's ways (vouchers/ReprintRecepit.h): a voucher loads
    // without its ledger row (which is then reported), a search that finds
    // nothing empties the voucher's boxes, and the print marks both copies.
    bool reprint_ = false;

private:
    vouchers::form::FormBoxes voucherBoxes() const;
    vouchers::form::SavedBoxes savedBoxes() const;
    void partyExit(QComboBox* box);
    void pairExit(QComboBox* a, QComboBox* b, QComboBox* left);
    void currencyStep(bool box);
    void show(const vouchers::LoadedReceipt& l);
    vouchers::ReceiptBoxes gather() const;
    void clearAll();
    void clearVoucher();
    bool syncing_ = false;
    std::optional<vouchers::LoadedReceipt> loaded_;
};

extern vui::FormRef<TGLModifyRecepit> GLModifyRecepit;

// Opens a saved receipt on its key, for the forms that list vouchers: the
// form is created over the main window and shown, the key is put into its
// boxes and the voucher loaded. A voucher that is not found leaves the form
// open and empty after its message; `accountCurrency`, when given, is put
// into the account currency box before the load.
TGLModifyRecepit* openReceipt(const vouchers::ReceiptKey& key, const QString& accountCurrency = {});
