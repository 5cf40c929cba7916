// The statement of refund requests ("كشف بطلبات الترجيع "): the request lines
// of a period, of one customer and one airline when their names are found,
// with their landscape print and workbook export; a line is cancelled from
// its pop-up menu by an operator with the right to, and a double-click opens
// its request with its receipt.
#pragma once

#include "platform/report/Report.h"
#include "shell/ReportWindow.h"
#include "tickets/core/RefundRequests.h"

#include <QDateTime>
#include <QVector>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;

namespace tickets {

struct RfStatementPrint {
    QString office;
    QString customerName, airlineName;   // as the name boxes show them
    QDate from, to;
    QDateTime printedAt;
    QVector<RfStatementRow> rows;
};

vrep::Report refundStatementReport(const RfStatementPrint& print);

// The workbook rows of the listed lines: customer, airline, ticket,
// passenger, route, issue date, status.
QVector<QVariantList> refundStatementExportRows(const QVector<RfStatementRow>& rows);

} // namespace tickets

class TRFReport1 : public reportui::ReportWindow {
    Q_OBJECT
public:
    explicit TRFReport1(QWidget* parent = nullptr);

    QLineEdit *E1, *E2;          // customer number, name
    QLineEdit *Edit2, *Edit1;    // airline number, name
    vui::DateEdit *DTP1, *DTP2;
    QPushButton *B1, *B2, *B3;   // list, print, exit
    vui::RowGrid* DBGrid1;
    QMenu* PopupMenu1;
    QAction *N1, *F31, *Excel1, *Esc1;   // cancel a line, customer search, export, exit

    void E1Exit();
    void Edit2Exit();
    void B1Click();
    void B2Click();
    void N1Click();
    void F31Click();
    void Excel1Click();
    void DBGrid1DblClick();

    const QVector<tickets::RfStatementRow>& statement() const { return rows_; }

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    QVector<tickets::RfStatementRow> rows_;
    bool listed_ = false;
};

extern vui::FormRef<TRFReport1> RFReport1;
