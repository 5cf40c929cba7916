// "كشف بمطالبات جهة ": the claims of invoices dated in a period, of one
// customer or of all, with the number of invoices and the total of each,
// and their printed list.
#pragma once

#include "platform/report/Report.h"
#include "settlements/core/InvoiceClaims.h"
#include "shell/ReportWindow.h"

#include <QDateTime>
#include <QList>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;

namespace vui {
class DateEdit;
class RowGrid;
} // namespace vui

namespace claims {

// "قائمة بارقام المطالبات ": one line per claim, the sum of their totals.
vrep::Report invoiceClaimsListReport(const QList<InvoiceClaimSummary>& rows, const QString& office, const QDate& from,
                                     const QDate& to, const QDateTime& printedAt, const QString& customerName,
                                     int places = 3);

} // namespace claims

class TInvReqList : public reportui::ReportWindow {
    Q_OBJECT
public:
    explicit TInvReqList(QWidget* parent = nullptr);

    vui::DateEdit *DTP1, *DTP2;
    QLineEdit *E1, *E2;  // customer number, name
    QPushButton *b1, *BitBtn3, *BitBtn1;
    vui::RowGrid* DBGrid1;
    QMenu* PopupMenu1;
    QAction* N1;

    void E1Exit();
    void b1Click();
    void BitBtn3Click();

    const QList<claims::InvoiceClaimSummary>& claimRows() const { return rows_; }

protected:
    void FormShow() override;

private:
    QList<claims::InvoiceClaimSummary> rows_;
    QDate from_, to_;
};

extern vui::FormRef<TInvReqList> InvReqList;
