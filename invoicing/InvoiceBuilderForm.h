// What the invoice builders share ("انشاء فاتورة جديدة"): the customer, the
// invoice and running numbers, the date, addressee, remarks and currency,
// the grid of the workstation's scratch rows with their sum, the panel of
// typed lines, the print options with the bank account, and the save, undo,
// reload by number and the cashier-file picker. Each builder adds its own
// invoice-level figures and prints (TNewInvoice, TBSPNewInvoice,
// TNewInvoiceEnjaz). The work itself is invoicing/core/InvoiceBuilder.h.
#pragma once

#include "invoicing/InvoiceFormParts.h"
#include "invoicing/InvoicePrint.h"
#include "invoicing/NewInvoiceFormParts.h"
#include "invoicing/core/InvoiceBuilder.h"
#include "platform/ui/Form.h"

#include <QList>
#include <QString>
#include <QStringList>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLineEdit;
class QMenu;
class QPushButton;
class QWidget;

namespace vui {
class RowGrid;
}

class InvoiceBuilderForm : public vui::Form, public invoicing::form::NewInvoiceBoxes {
    Q_OBJECT
public:
    explicit InvoiceBuilderForm(invoicing::BuilderKind kind, bool qtyPrice, QWidget* parent = nullptr);

    int callerID = 0;
    QComboBox* E8;                       // currency
    QLineEdit* Edit2;                    // sum of the lines
    QCheckBox* CheckBox1;                // "خدمات خارجية": the typed-line panel
    QCheckBox* CheckBox2;                // "اظهار قيمة الخدمات"
    QCheckBox* CheckBox3;                // "اظهار الحساب البنكي في نهاية الفاتورة"
    QComboBox* ComboBox1;                // bank accounts
    QCheckBox* chk1;                     // "طباعة بدون عنوان"
    vui::RowGrid* DBGrid1;
    QLineEdit *edt2, *edt1;              // quantity and unit price (quantity-price builder only)
    QPushButton *sBitBtn1, *BitBtn1, *BitBtn2, *B4, *B3;  // save, add services, undo, exit, print
    QAction *EnglishInvoice1 = nullptr, *S1 = nullptr;  // the builders with an English invoice
    QStringList GenBankdetailsCard;

    // The customer step: the numbers, then the customer's name and account.
    // Other windows call it after filling the scratch table and EE1.
    void EE1Exit() override;
    void E8Exit();
    void BitBtn1Click() override;
    void N1Click();
    void CheckBox1Click() override;
    void SE7Exit();
    void qtyPriceExit(const QString& emptyQuantity);
    void B2Click() override;
    void DBGrid1DblClick();
    void CheckBox3Click();
    void ComboBox1Exit();
    void sBitBtn1Click() override;
    void BitBtn2Click();
    void Edit4Exit() override;
    void B3Click() override = 0;
    virtual void EnglishInvoice1Click() {}
    // The special invoice is the English one with the builder's own figures.
    void S1Click() { EnglishInvoice1Click(); }

    // The picker appended rows of this customer: list them and take him.
    void servicesAdded(const QString& custid, const QString& custname);

    // Lists the scratch rows again and works out the totals.
    void refreshLines();
    void recalc();
    const QList<invoicing::ScratchLine>& lines() const { return lines_.all(); }
    invoicing::BuilderTotals totals() const;

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;

    // The builder's own figure boxes.
    virtual invoicing::BuilderFigures figures() const = 0;
    virtual void showTotals(const invoicing::BuilderTotals& t) = 0;
    virtual void resetFigures(bool afterSave) = 0;
    virtual void showFigures(const invoicing::BuilderFigures& f) = 0;
    // What every print shows: the boxes, the lines and the totals.
    invoicing::InvoicePrintData printData() const;
    void previewReport(const vrep::Report& report);

    // What differs for a document that is not an invoice (the proforma),
    // with showNextNumbers().
    virtual core::Outcome<invoicing::BuilderNumbers> saveDocument(const invoicing::BuilderInvoice& invoice);
    virtual std::optional<invoicing::LoadedInvoice> findSaved(qint64 number);
    virtual void loadSavedLines(qint64 number);
    virtual QString pickerCurrency() const;
    virtual bool needsCurrency() const { return true; }
    virtual bool removesLines() const { return true; }
    virtual QString savedText() const { return {}; }
    // True when the scratch table holds rows and the operator keeps them.
    bool keepUnsavedRows();

    QGridLayout* figuresBox;             // where a builder puts its figure boxes
    QLineEdit* makeEdit(const char* name, bool readOnly = false);
    // A typed figure: digits and one point; leaving it puts `emptyText`
    // into an empty box and works the totals out again.
    void figureBox(QLineEdit* box, const QString& emptyText);
    // "English Invoice" (F8) and "Special Invoice" in the pop-up menu.
    void addEnglishInvoices();
    QString zeroText() const;
    QString shown(const money::Amount& a) const;
    money::Amount read(const QLineEdit* box) const;
    static const QString kPercentZero;

private:
    void resetBoxes(bool afterSave);

    invoicing::BuilderKind kind_;
    bool qtyPrice_;
    invoicing::form::ListedLines lines_;
    // The lines and totals of the invoice just saved, for its print.
    std::optional<invoicing::BuilderTotals> printedTotals_;
};

// The builders whose invoice adds a services percentage and takes off a
// discount percentage of the lines (the ordinary and the quantity-price
// builder).
class ServicesBuilderForm : public InvoiceBuilderForm {
    Q_OBJECT
public:
    explicit ServicesBuilderForm(bool qtyPrice, QWidget* parent = nullptr);

    QLineEdit *Edit5, *Edit7;            // services percentage and amount
    QLineEdit *Edit9, *Edit8;            // discount percentage and amount
    QLineEdit* Edit6;                    // grand total

protected:
    invoicing::BuilderFigures figures() const override;
    void showTotals(const invoicing::BuilderTotals& t) override;
    void resetFigures(bool afterSave) override;
    void showFigures(const invoicing::BuilderFigures& f) override;
};
