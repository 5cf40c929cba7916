// "عمولات مصرفية": one bank fee on a collected cheque, charged to a
// customer (or any account picked from the chart) and posted. The form
// gathers its boxes into cash::NewBankFee and shows what the window-free
// save (cash/core/BankFees.h) answers. An administrator keeps the list of
// bank names from here.
#pragma once

#include "cash/core/BankFees.h"
#include "platform/ui/Form.h"

#include <QList>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace vui {
class DateEdit;
}

class TBankFeesFr : public vui::Form {
    Q_OBJECT
public:
    explicit TBankFeesFr(QWidget* parent = nullptr);

    QComboBox *cbb1, *cbb2, *cbb5;  // charged party: number, name, ledger account (linked)
    QToolButton* btn1;              // account search for the charged side (code 4)
    QComboBox *cbb3, *cbb4;         // bank account: number, name (linked)
    QToolButton* btn2;              // account search for the bank side (code 5)
    vui::DateEdit* dtp1;
    QComboBox* cbb7;                // currency
    QLineEdit* edt4;                // bank fee
    QLineEdit* edt1;                // added amount
    QLineEdit* edt2;                // total, read-only
    QComboBox* cbb8;                // bank name: the list, or typed
    QLineEdit* edt9;                // cheque number
    QLineEdit* edt5;                // description
    QLineEdit* edt3;                // receipt or document number
    QPushButton* sbtbtn1;           // "حفظ"
    QPushButton* sbtbtn2;           // "خروج"
    QPushButton* btnBanks;          // "قائمة المصارف": administrators only

    // The fee saved last; none before a save.
    const std::optional<cash::SavedBankFee>& saved() const { return saved_; }

    void btn1Click();
    void btn2Click();
    void cbb7Exit();
    void edt4Exit();
    void edt1Exit();
    void edt2Exit();
    void sbtbtn1Click();
    void btnBanksClick();
    // The bank names read again into cbb8.
    void fillBankNames();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    void link(const QList<QComboBox*>& boxes);
    void showTotal(bool rewriteAmounts);
    void clearAll();
    bool syncing_ = false;
    std::optional<cash::SavedBankFee> saved_;
};

extern vui::FormRef<TBankFeesFr> BankFeesFr;

// The bank names of the fee form, kept by the administrator: a list, a box
// for a new name, add and remove.
class TBankNames : public vui::Form {
    Q_OBJECT
public:
    explicit TBankNames(QWidget* parent = nullptr);

    class QListWidget* List1;
    QLineEdit* Edit1;
    QPushButton *B1, *B2, *B3;  // add, remove, close

    void B1Click();
    void B2Click();

protected:
    void FormShow() override;

private:
    void reload();
};
