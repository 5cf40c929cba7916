// The summary of all custodies ("ملخص جميع العهد"): one row per custody
// moved in a period, with what was paid in (its debit), spent (its credit)
// and the difference, and its printed report. It only reads.
#pragma once

#include "cash/core/CustodyReports.h"
#include "shell/ReportWindow.h"

#include <QList>

class QPushButton;

class TPetty_conclusion2 : public reportui::ReportWindow {
    Q_OBJECT
public:
    explicit TPetty_conclusion2(QWidget* parent = nullptr);

    vui::DateEdit *DTP1, *DTP2;  // from, to
    QPushButton *B1, *B2, *B3;   // show, print, exit
    vui::RowGrid* DBGrid1;

    void B1Click();
    void B2Click();

    const QList<custody::CustodySummary>& summary() const { return rows_; }

protected:
    void FormShow() override;

private:
    QList<custody::CustodySummary> rows_;
};

extern vui::FormRef<TPetty_conclusion2> Petty_conclusion2;
