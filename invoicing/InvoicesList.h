// "الفواتير الصادرة خلال فترة": the customer invoices dated in a period with
// their paid state, their print, their export, and any of them opened in
// the invoice view. The list reads and writes only its audit row.
#pragma once

#include "invoicing/core/InvoiceLists.h"
#include "platform/report/Report.h"
#include "shell/ReportWindow.h"

#include <QDateTime>
#include <QList>

class QAction;
class QMenu;
class QPushButton;

namespace vui {
class DateEdit;
class RowGrid;
} // namespace vui

namespace invoicing {

// "كشف بالفواتير الصادرة": one line per listed invoice, the sum of the
// totals at the end; A4 landscape.
vrep::Report invoicesListReport(const QList<IssuedInvoice>& rows, const QString& office, const QDate& from,
                                const QDate& to, const QDateTime& printedAt, int places);

} // namespace invoicing

class TInvoicesList : public reportui::ReportWindow {
    Q_OBJECT
public:
    explicit TInvoicesList(QWidget* parent = nullptr);

    vui::DateEdit *DTP1, *DTP2;
    QPushButton *B1, *B2, *BitBtn4, *BitBtn3;  // show, print, to the spreadsheet, exit
    vui::RowGrid* DBGrid1;
    QMenu* PopupMenu1;
    QAction *N6, *N4, *N8;                       // customer search, to the spreadsheet, close

    void B1Click();
    void B2Click();
    void BitBtn4Click();
    void DBGrid1DblClick();
    void N6Click();

    const QList<invoicing::IssuedInvoice>& invoices() const { return rows_; }

protected:
    void FormShow() override;

private:
    QList<invoicing::IssuedInvoice> rows_;
    QDate from_, to_;   // the period of the rows listed
};

extern vui::FormRef<TInvoicesList> InvoicesList;
