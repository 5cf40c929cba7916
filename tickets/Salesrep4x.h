// The settlement of a carrier for a period: the fares, refunds, commissions
// and taxes of the vendor's tickets by ticket type, and the amount to be
// paid to its account, on one portrait page.
#pragma once

#include "platform/report/Report.h"
#include "shell/ReportWindow.h"
#include "tickets/core/AirlineReports.h"

#include <QDateTime>
#include <QVector>

class QComboBox;
class QPushButton;

namespace tickets {

vrep::Report carrierSettlementReport(const CarrierSettlement& s, const QString& office, const QString& vendorName,
                                     const QDate& from, const QDate& to, const QDateTime& printedAt);

} // namespace tickets

class TSalesrep4x : public reportui::ReportWindow {
    Q_OBJECT
public:
    explicit TSalesrep4x(QWidget* parent = nullptr);

    vui::DateEdit *DTP1, *DTP2;
    QComboBox *EE1, *EE2, *EE0;   // vendor code, name, account, in step
    QPushButton *B1, *B2;         // show, exit

    void B1Click();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;
};

extern vui::FormRef<TSalesrep4x> Salesrep4x;
