// The commission correction report: the services of a period whose vendor
// commission differs from the commission recorded to check it against,
// optionally of one airline; listed, printed and sent to a workbook.
#pragma once

#include "platform/report/Report.h"
#include "shell/ReportWindow.h"
#include "tickets/core/AirlineReports.h"

#include <QDateTime>
#include <QVector>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tickets {

// The portrait list of the report; `airlineName` names the airline in the
// title (none: every airline).
vrep::Report commissionFaultsReport(const QVector<CommissionFault>& rows, const QString& office,
                                    const QString& airlineName, const QDate& from, const QDate& to,
                                    const QDateTime& printedAt);

} // namespace tickets

class TCommDescripency : public reportui::ReportWindow {
    Q_OBJECT
public:
    explicit TCommDescripency(QWidget* parent = nullptr);

    vui::DateEdit *DTP1, *DTP2;
    QCheckBox* CheckBox1;      // "حسب الخطوط"
    QLineEdit *Edit1, *Edit2;  // airline number, its name (read-only)
    QPushButton *B1, *B2, *B3, *B4;   // list, print, to workbook, exit
    vui::RowGrid* DBGrid1;

    void B1Click();
    void B2Click();
    void B3Click();
    void Edit1Exit();

    const QVector<tickets::CommissionFault>& listed() const { return rows_; }

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    QVector<tickets::CommissionFault> rows_;
    QDate from_, to_;
};

extern vui::FormRef<TCommDescripency> CommDescripency;
