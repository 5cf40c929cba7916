// What the windows that build a new invoice share (the invoice builders and
// the hotel invoice): the head with the customer, the invoice and running
// numbers, the date, the addressee and the remarks; the panel of lines typed
// under "خدمات خارجية"; the pop-up menu; and the steps over them: the next
// numbers shown, the customer taken, a refused save shown, the saved numbers
// shown, a saved invoice's head shown again, and the head of a print.
//
// A window inherits it beside vui::Form and makes the boxes in its own order
// (the order is the window's Tab order); the boxes keep the window's names.
// What differs between the windows comes in as data: which boxes are read
// only, the services the panel offers, the extra boxes a step clears.
#pragma once

#include "invoicing/InvoicePrint.h"
#include "invoicing/core/InvoiceBuilder.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ShowOutcome.h"
#include "shell/core/Outcome.h"

#include <QList>
#include <QPair>
#include <QPushButton>
#include <QString>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QWidget;

namespace vui {
class Form;
}

namespace invoicing::form {

class NewInvoiceBoxes {
public:
    QLineEdit *EE1, *EE2, *EE0;          // customer number, name, account
    QLineEdit *Edit4, *Edit10;           // invoice number, the customer's running number
    QDateEdit* DTP1;
    QLineEdit *Edit3, *Edit1;            // addressee, remarks
    QWidget* Panel1;                     // the typed-line panel
    QComboBox *cb11, *CB22;              // service names and their codes (parallel, CB22 hidden)
    QLineEdit *SE1, *SE2, *SE3, *SE4, *SE5, *SE6, *SE7;  // document, date, name, description, value, services, total
    QPushButton* B2;                     // "اضافة": add the typed line
    QMenu* PopupMenu1;
    QAction *N1, *N4, *Esc1;

    virtual ~NewInvoiceBoxes() = default;

    // The window's steps on its boxes and buttons.
    virtual void EE1Exit() = 0;
    virtual void Edit4Exit() = 0;
    virtual void CheckBox1Click() = 0;
    virtual void B2Click() = 0;
    virtual void sBitBtn1Click() = 0;
    virtual void BitBtn1Click() = 0;
    virtual void B3Click() = 0;

protected:
    explicit NewInvoiceBoxes(vui::Form* form) : form_(form) {}

    // ---- making the boxes
    // EE1, EE2 and EE0 (the account, read only).
    void makeCustomerBoxes(bool nameReadOnly);
    // Edit4 and Edit10 (read only, reached by a click), DTP1, Edit3, Edit1.
    void makeNumberBoxes();
    struct PanelBoxes {
        bool dateReadOnly = false;       // a typed line is dated the day it is typed
        bool valueReadOnly = false;      // the value is the quantity times the price
        bool totalReadOnly = false;
    };
    // Panel1 (hidden), cb11, CB22 and SE1 to SE7.
    void makePanel(const PanelBoxes& options);
    // B2, then the panel's captions over `boxes` and B2 at the end of the row.
    void finishPanel(const QList<QPair<QString, QWidget*>>& boxes);
    // "بحث خدمات" (F3, N1), "الغاء الفوترة" (F9, N4) and "اغلاق" (Escape,
    // closes the window) on the window's right click.
    void makeMenu();
    // The rows of the head: customer and numbers, addressee and date,
    // remarks and currency; `third` stands beside the customer's name.
    QGridLayout* headLayout(QWidget* third, QWidget* currency);
    // Enter from the customer to the date and the addressee, from the number
    // boxes to the customer, from the service to the document.
    void headEnterOrder();
    struct Buttons {
        QCheckBox* typedLines;           // "خدمات خارجية"
        QPushButton *save, *add, *exit, *print;
    };
    // Leaving the customer or a number box, ticking "خدمات خارجية", "اضافة"
    // and the buttons run the window's steps; "خروج" closes the window.
    void connectSteps(const Buttons& b);

    // ---- the steps
    // Edit4 and Edit10: the numbers the invoice will probably take.
    virtual void showNextNumbers();
    // Leaving the customer number: the next numbers, then his name and
    // account (emptied for an unknown customer) and his local-currency
    // number into `localNumber` when given. An empty box changes nothing.
    void takeCustomer(QLineEdit* localNumber = nullptr);
    // A currency typed that is not in the list: `message`, and the box emptied.
    static void refuseUnknownCurrency(QComboBox* box, const QString& message, vui::MsgType type);
    // Escape without Ctrl or Alt closes the window.
    bool escapeCloses(QKeyEvent* event);
    // "خدمات خارجية" ticked: the panel offers the services afresh, dated
    // today; unticked: the panel goes.
    void showTypedPanel(bool shown, bool registeredOnly);
    // The line's total from its value and services (an empty one is 0).
    void showLineTotal();
    // The panel's line: service, document, name, description, value, services.
    void gatherTypedLine(TypedLineBoxes& l) const;
    // A typed line refused: its message and the box it names; false when it was added.
    bool typedLineRefused(core::Outcome<> r);
    // After a typed line is added: no service chosen, the document, name,
    // description and figures emptied with `more`, the date today, the
    // cursor on the service.
    void typedLineAdded(const QList<QLineEdit*>& more = {});
    // A refused save: its message, the box it names, the save button back.
    template <class Numbers>
    bool showRefused(core::Outcome<Numbers>& r, QPushButton* save)
    {
        if (!r.refused())
            return false;
        save->setEnabled(true);
        return !vui::showOutcome(form_, r);
    }
    // The numbers the invoice was saved under, then whether to print it.
    bool savedWantsPrint(qint64 invno, qint64 subinvno);
    // The head of saved invoice `inv`: addressee, remarks, date, customer,
    // currency (into `currency`) and running number.
    void showLoadedHead(const LoadedInvoice& inv, QComboBox* currency);
    // The head of the boxes into a print: numbers, date, addressee,
    // customer, `currency` and remarks.
    void fillPrintHead(InvoicePrintData& d, const QString& currency) const;
    // The head of the boxes into a save, with `currency`.
    void gatherHead(TypedInvoiceHead& h, const QString& currency) const;
    // A new invoice's head: today, and the customer, the addressee, the
    // remarks and `more` emptied.
    void clearHead(const QList<QLineEdit*>& more = {});

private:
    // The code of the service chosen in the panel; 0 for none.
    int typedService() const;

    vui::Form* form_;
};

} // namespace invoicing::form
