// The credit invoice ("فاتورة آجلة"): the services chosen in the cashier
// file (the workstation's scratch table) invoiced on account, with an
// optional services percentage; a negative total makes it a returns
// invoice. The save is invoicing::saveCreditInvoice
// (invoicing/core/CreditInvoice.h); the invoice is printed on request.
#pragma once

#include "invoicing/core/CreditInvoice.h"
#include "invoicing/InvoiceForm.h"
#include "shell/core/Money.h"

#include <QList>
#include <QString>

#include <functional>

class QAction;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace vui {
class RowGrid;
}

class Tproforma_credit : public InvoiceForm {
    Q_OBJECT
public:
    explicit Tproforma_credit(QWidget* parent = nullptr);

    QLineEdit* Edit4;             // invoice number, a proposal until saved
    QLineEdit* Edit5;             // the customer's own invoice number
    QLineEdit* Edit3;             // currency
    QDateEdit* DTP1;
    QLineEdit *EE1, *EE2, *EE0;   // customer: number, name, account
    QLineEdit* Edit2;             // addressee line
    QLineEdit* Edit1;             // remarks
    vui::RowGrid* DBGrid1;        // the chosen services
    QLineEdit* Edit11;            // sum of the lines
    QLineEdit* Edit6;             // services percentage
    QToolButton* SB9;             // "%"
    QLineEdit* Edit7;             // services amount
    QLineEdit* Edit10;            // grand total
    QLineEdit* Edit9;             // discount percentage
    QToolButton* SB5;             // "%"
    QLineEdit* Edit8;             // discount amount
    QPushButton *B1, *B4;         // save, exit

    // ---- set by the opener
    QString Genxcurr;
    money::Rate Genxrate = money::Rate::one();
    money::Amount InvGrandTotal;
    // The services' ledger rows as the cashier file chose them.
    QList<ledger::ChosenRow> chosenRows;
    // Shows the opener's list again after a save (the cashier file's
    // display handler), so that its lines show their invoice; none:
    // nothing to refresh.
    std::function<void()> OnSaved;

    const QList<invoicing::ChosenService>& lines() const { return lines_; }

    // The totals from Edit11, Edit6 and Edit9; false (with the error shown)
    // when a box holds no number.
    bool Totals();
    void B1Click();

protected:
    void FormShow() override;

private:
    void printInvoice(const invoicing::SavedCreditInvoice& saved);
    QList<invoicing::ChosenService> lines_;
};

extern vui::FormRef<Tproforma_credit> proforma_credit;
