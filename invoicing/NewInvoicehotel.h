// The hotel invoice in a foreign currency ("فاتورة حجز فندقي بالعملة "):
// hotel lines typed in the invoice's currency into the workstation's own
// line table, a service-charge percentage (and a discount percentage) of
// their total, the final invoice in the currency and the service-charge
// invoice in the local currency, both printed straight to the printer.
// Services picked from the cashier file are only marked as invoiced by the
// save. The work itself is invoicing/core/HotelInvoice.h.
#pragma once

#include "invoicing/HotelInvoicePrint.h"
#include "invoicing/NewInvoiceFormParts.h"
#include "invoicing/core/HotelInvoice.h"
#include "platform/ui/Form.h"

#include <QList>
#include <QSet>
#include <QString>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace vui {
class RowGrid;
}

class TNewInvoicehotel : public vui::Form, public invoicing::form::NewInvoiceBoxes {
    Q_OBJECT
public:
    explicit TNewInvoicehotel(QWidget* parent = nullptr);

    QLineEdit* Edit12;                   // the customer's number in the local currency
    QComboBox* E7;                       // currency
    QLineEdit* Edit11;                   // exchange rate
    QLineEdit* Edit2;                    // total of the lines
    QLineEdit *Edit5, *Edit7;            // service-charge percentage and amount
    QLineEdit *Edit9, *Edit8;            // discount percentage and amount
    QLineEdit* Edit6;                    // the invoice in the currency
    QLabel *SB9, *SB5;                   // "%"
    QCheckBox* CheckBox1;                // "خدمات خارجية": the typed-line panel
    // On the typed-line panel SE4 is the hotel and SE5 its price. Optional on each line: the assignment number and date, the employee number.
    QLineEdit *edtTakleefNo, *edtTakleefDate, *edtEmpID;
    vui::RowGrid* DBGrid1;
    QPushButton *sBitBtn1, *BitBtn1, *B3, *B4;  // save, add services, print, exit

    void EE1Exit() override;
    void E7Exit();
    void BitBtn1Click() override;
    void CheckBox1Click() override;
    void SE7Exit();
    void B2Click() override;
    void sBitBtn1Click() override;
    void B3Click() override;
    void Edit4Exit() override;

    // Lists the lines again and works out the totals.
    void refreshLines();
    void recalc();
    const QList<invoicing::HotelLine>& lines() const { return lines_; }
    invoicing::HotelTotals totals() const;
    // The invoice scratch rows the cashier-file picker added for this invoice.
    const QSet<qint64>& pickedRows() const { return picked_; }

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    void servicesPicked();
    void resetBoxes();
    void openPicker();
    invoicing::HotelPrintData printData(const QList<invoicing::HotelLine>& lines,
                                        const invoicing::HotelTotals& totals) const;
    void printBoth(const invoicing::HotelPrintData& data);

    QList<invoicing::HotelLine> lines_;
    // Rows of the workstation's invoice scratch table that were there before
    // this invoice's picks: another builder's, never marked by this save.
    QSet<qint64> othersRows_;
    QSet<qint64> picked_;
};

extern vui::FormRef<TNewInvoicehotel> NewInvoicehotel;
