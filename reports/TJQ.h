// The sales details of one airline: the documents it sold in a period and a
// currency, one line each, refunds negative; narrowed by ticket kind,
// refunds and staff signs; previewed as a landscape list with its totals
// and sent to a workbook.
#pragma once

#include "platform/report/Report.h"
#include "reports/AirlineFormParts.h"
#include "reports/core/AirlineSales.h"
#include "shell/ReportWindow.h"

#include <QVector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace airlineui {

// What heads the details' print.
struct DetailsHeading {
    QString office, footer, airline, kind, period, refunds, currency, user;
    QDateTime printedAt;
};
vrep::Report salesDetailsReport(const QVector<reports::SalesLine>& lines, const DetailsHeading& heading,
                                int places);

} // namespace airlineui

class TTJQ : public reportui::ReportWindow {
    Q_OBJECT
public:
    explicit TTJQ(QWidget* parent = nullptr);

    QLineEdit *E1, *E2, *E3;          // airline number, its vendor's name and account
    vui::DateEdit *DTP1, *DTP2;
    QComboBox* cbbE7;                 // currency
    airlineui::KindButtons kinds;     // CB1..CB4
    QRadioButton *CB7, *CB8, *CB9;    // all tickets, without refunds, refunds only
    airlineui::StaffButtons staff;    // RB1..RB3, edt1
    QPushButton *B1, *B2, *BitBtn1, *B3;  // show, print, to workbook, exit
    vui::RowGrid* DBGrid1;

    void E1Exit();
    void cbbE7Exit();
    void B1Click();
    void B2Click();
    void BitBtn1Click();

    const QVector<reports::SalesLine>& listed() const { return lines_; }

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    reports::RefundChoice refunds() const;
    QVector<reports::SalesLine> lines_;
};

extern vui::FormRef<TTJQ> TJQ;
