// What the three opening-balance windows share: the party lists kept in
// step, the date, currency, rate, amount, description and offset account,
// and the debit and credit saves. Each window names its own boxes and
// buttons; the save is openbal::save (ledger/core/OpeningBalances.h).
#pragma once

#include "ledger/core/OpeningBalances.h"
#include "platform/ui/Form.h"

#include <QList>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLineEdit;
class QPushButton;

class OpenBalanceForm : public vui::Form {
    Q_OBJECT
public:
    QComboBox* EE1;         // number (customer, vendor code, account)
    QComboBox* EE2;         // name
    QComboBox* EE3;         // the party's ledger account; none in the others window
    QDateEdit* DTP1;        // "التاريخ"
    QComboBox* ComboBox1;   // "العملة"
    QLineEdit* edtRate;     // "سعر الصرف": local currency per unit; 1 for the local currency
    QLineEdit* E2;          // "القيمة"
    QLineEdit* edtOffset;   // "الحساب المقابل": the account on the other side of the entry
    QLineEdit* description; // edt1 or Edit1
    QPushButton* debitButton;
    QPushButton* creditButton;
    QPushButton* B3;        // "خروج"

    // Fields of the last save: the entry number and its month.
    QString GenEntityNo, GenEntityMonth;

    void B3Click() { Close(); }
    // The saves of the two buttons.
    void saveDebit() { saveSide(ledger::Side::Debit); }
    void saveCredit() { saveSide(ledger::Side::Credit); }
    // Keeps the parallel lists on one item; -1 empties the others.
    void listChanged(QComboBox* list);
    // Leaving a list with a number that is not one of EE1's items empties them all.
    void listExit();
    void currencyChanged();

protected:
    struct Labels {
        QString caption, objectName, numberLabel, descriptionName, debitName, debitText, creditName, creditText;
        bool hasAccountList = true;
        bool confirm = false;  // ask before saving
    };
    OpenBalanceForm(openbal::Party party, const Labels& labels, QWidget* parent);
    void FormShow() override;
    // The party's rows: number, name and (for customers and vendors) account.
    virtual void fillParties() = 0;
    // The success message of a save.
    virtual QString doneMessage(ledger::Side side) const;

    QList<QComboBox*> lists() const;
    openbal::Party party_;
    Labels labels_;

private:
    void saveSide(ledger::Side side);
    bool syncing_ = false;
};
