// The sales summary per customer "كشف تجميعي للمبيعات خلال فترة": the
// services of a period in one sale currency totalled per customer, largest
// first, beside a pie of the same totals (a slice per customer whose total
// is above zero); printed with the pie under its totals, sent to a
// workbook, and a double-click on a customer opens its statement for the
// same period and currency. The figures come from
// reports/core/SalesSummary.h.
#pragma once

#include "platform/report/Report.h"
#include "reports/core/SalesSummary.h"
#include "shell/ReportWindow.h"

#include <QDateTime>
#include <QImage>
#include <QSize>
#include <QString>

class QAction;
class QChartView;
class QCheckBox;
class QComboBox;
class QPieSeries;
class QPushButton;
namespace ledgerui {
class CheckListEdit;
}

namespace reportsui {

// Fills `series` with one slice per entry, each labelled with its
// customer's name; the legend adds the amount.
void fillSalesPie(QPieSeries* series, const QVector<reports::PieSlice>& slices);
// The pie of `slices` drawn on a white picture of `size`, for a print.
QImage salesPieImage(const QVector<reports::PieSlice>& slices, const QSize& size);

struct SummaryHeading {
    QString office, period, user;
    QDateTime printedAt;
};
// The A4 list of the summary with its totals, then the pie.
vrep::Report salesSummaryReport(const reports::SalesSummary& summary, const SummaryHeading& heading);

} // namespace reportsui

class TStatistics_UnitedRep : public reportui::ReportWindow {
    Q_OBJECT
public:
    explicit TStatistics_UnitedRep(QWidget* parent = nullptr);

    vui::DateEdit *dtp1, *dtp2;
    QComboBox* cbb7;                   // the sale currency
    ledgerui::CheckListEdit* edt1;     // the statuses
    QCheckBox* CHB5;                   // one vendor
    QComboBox *CB11, *CB22, *CB33;     // the vendors' codes, names and accounts
    QPushButton *btnB1, *btn1, *btnB3; // show, print, exit
    QAction *ExporttoExcel1, *Esc1;
    vui::RowGrid* DBGrid1;
    QChartView* cht1;
    QPieSeries* Series1;
    // The statuses of the last show, as the check-list wrote them.
    QString GenStatusin1;

    void btnB1Click();
    void btn1Click();
    void ExporttoExcel1Click();
    void DBGrid1DblClick();

    const reports::SalesSummary& summary() const { return summary_; }

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    reports::SalesSummary summary_;
};

extern vui::FormRef<TStatistics_UnitedRep> Statistics_UnitedRep;
