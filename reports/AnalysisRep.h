// The tax analysis: one vendor's tickets under one carrier code in a
// period, ticket by ticket, with the fare, penalty, taxes, commission and
// total, refunds negative; shown, previewed as a landscape list with its
// totals and sent to a workbook with each ticket's net amount.
#pragma once

#include "platform/report/Report.h"
#include "reports/AirlineFormParts.h"
#include "reports/core/AirlineSales.h"
#include "shell/ReportWindow.h"

#include <QVector>

class QAction;
class QLineEdit;
class QPushButton;

namespace airlineui {

struct AnalysisHeading {
    QString office, footer, period, user;
    QDateTime printedAt;
};
vrep::Report taxAnalysisReport(const QVector<reports::TaxLine>& lines, const AnalysisHeading& heading, int places);

} // namespace airlineui

class TAnalysisRep : public reportui::ReportWindow {
    Q_OBJECT
public:
    explicit TAnalysisRep(QWidget* parent = nullptr);

    vui::DateEdit *DTP1, *DTP2;
    QLineEdit *E1, *E2, *edt1;        // carrier code, the vendor's name and account
    airlineui::StaffButtons staff;    // RB1..RB3, edt2
    QPushButton *B1, *B2, *BitBtn1, *B3;  // show, print, to workbook, exit
    QAction* ExportToExcel1;          // the pop-up menu's export, the button's own
    vui::RowGrid* DBGrid1;

    void E1Exit();
    void B1Click();
    void B2Click();
    void BitBtn1Click();

    const QVector<reports::TaxLine>& listed() const { return lines_; }

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    QVector<reports::TaxLine> lines_;
};

extern vui::FormRef<TAnalysisRep> AnalysisRep;
