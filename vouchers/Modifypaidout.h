// A saved payment voucher ("تعديل ايصال دفع"): loaded by its key (branch,
// box, box currency and number) into the boxes of the payment form, printed
// again, modified (B1) or voided (B2). The load, the modification and the
// void are window-free (vouchers/core/PaymentChange.h); the form gathers its
// boxes, shows the outcome and keeps the loaded voucher as the snapshot a
// modification compares with.
// The payment reprint form (vouchers/RePrintPaidout.h) is this form with
// its search and print only.
#pragma once

#include "platform/ui/Form.h"
#include "shell/core/Money.h"
#include "vouchers/VoucherFormParts.h"
#include "vouchers/core/PaymentChange.h"

#include <QString>

#include <optional>

class QAction;
class QMenu;
class TModifypaidout : public vui::Form {
    Q_OBJECT
public:
    explicit TModifypaidout(QWidget* parent = nullptr);

    class QLabel* LVoid;                       // the void mark of a voided voucher
    QLineEdit* L1;                        // voucher number: the key of the load
    QComboBox *ComboBox4, *ComboBox5;     // branch id and name (parallel)
    QComboBox *EE6, *EE7;                 // box number and name (parallel)
    QComboBox* XE7;                       // box currency
    QRadioButton *RB1, *RB2, *RB3;        // customers, vendors, other accounts
    QComboBox *EE1, *EE2, *EE0;           // party: code, name, account (parallel)
    QToolButton* SpeedButton2;            // chart of accounts for another account (code 13)
    QComboBox* XE5;                       // account currency
    QLineEdit* Edit5;                     // paid to
    QLineEdit* EE4;                       // amount, box currency
    QLineEdit* Edit8;                     // rate box -> account currency
    QLineEdit* Edit9;                     // equivalent, account currency
    QLineEdit *Edit1, *Edit6;             // EE4 and Edit9 in words
    QComboBox* cbb2;                      // payment method names
    QComboBox* EE8;                       // bank
    QLineEdit* EE9;                       // cheque number
    QComboBox* EE5;                       // statement
    QDateEdit* DTP1;                      // date
    QLineEdit* Edit2;                     // paidout.docno
    QLineEdit* Edit3;                     // journal entry number
    QLineEdit* Edit4;                     // sign of the operator who entered it
    QLineEdit* edtCompromise;             // a vendor's settlement number
    QCheckBox* chk2;                      // tagged
    QLineEdit* edttag;                    // tag number
    QCheckBox* CheckBox1;                 // print after a modification
    QPushButton *B1, *B2, *B3, *B4;       // modify, void, print, close
    QMenu* PopupMenu1;
    QAction* Esc1;
    QComboBox *XE71, *XE72, *cbbXE73, *XE77;  // box currency: name, minor unit, decimals, code
    QComboBox* cbbxe83;                       // account currency's decimals
    QComboBox* cbb1;                          // paymethods.PType

    qint64 GenSeqSn = 0;
    int CasaDecimalp = 3, VendAgentDecimalP = 3;
    // The payment method of the last modification or void; 0 before either.
    int PaymentIndex = 0;

    const std::optional<vouchers::LoadedPayment>& loaded() const { return loaded_; }

    void L1Exit();
    void EE6Exit();
    void ComboBox4Exit();
    void XE7Exit() { currencyStep(true); }
    void XE5Exit() { currencyStep(false); }
    void EE4Exit();
    void Edit8Exit();
    void Edit9Exit();
    void RBClick(vouchers::PartyKind kind);
    void B1Click();
    void B2Click();
    void B3Click();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;
    // The reprint's ways: a vendor's voucher loads without its ledger row, a
    // search that finds nothing empties the voucher's boxes, and the print
    // takes the voucher as stored.
    bool reprint_ = false;

private:
    vouchers::form::FormBoxes voucherBoxes() const;
    vouchers::form::SavedBoxes savedBoxes() const;
    void partyExit(QComboBox* box);
    void currencyStep(bool boxCurrency);
    void clearAll();
    void show(const vouchers::LoadedPayment& l);
    vouchers::PaymentBoxes gather() const;
    void clearVoucher();
    bool syncing_ = false;
    std::optional<vouchers::LoadedPayment> loaded_;
};

extern vui::FormRef<TModifypaidout> Modifypaidout;

// Opens a saved payment on its key, for the forms that list vouchers: the
// form is created over the main window and shown, the key is put into its
// boxes and the voucher loaded (a payment not found leaves the form open
// after its message).
TModifypaidout* openPayment(const vouchers::PaymentKey& key);
