// The print of the services report: "تقرير حركة الخدمات" on A4 landscape,
// one line per service with its amounts in the vendor currency and in the
// local currency, the page line "Page n / count" on every page, and at the
// end the report's eight sums, one line per currency the services hold.
#pragma once

#include "platform/report/Report.h"
#include "reports/core/ServicesReport.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace reports {

struct ServicesPrintHead {
    QString office;      // the office's name
    QDate from, to;      // the period listed
    QDateTime printedAt;
    QString operatorName;
    int places = 3;      // the company's decimals of the lines
    QString printedCaption = QStringLiteral("التاريخ");  // before the date and time of printing
    bool totals = true;  // the sums per currency at the end
};

vrep::Report servicesReportPrint(const QList<ServiceRow>& rows, const ServicesPrintHead& head);

} // namespace reports
