// The summary movement of one custody ("حركة عهدة تجميعي"): each movement
// with the account it went to and what it spent, and the total spent in
// its printed report. It only reads.
#pragma once

#include "cash/core/CustodyReports.h"
#include "shell/ReportWindow.h"

#include <QList>

class QComboBox;
class QPushButton;

class TPetty_conclusion : public reportui::ReportWindow {
    Q_OBJECT
public:
    explicit TPetty_conclusion(QWidget* parent = nullptr);

    QComboBox *CB2, *CB1;  // custody number, description
    QPushButton *BitBtn5, *BitBtn2, *BitBtn3;  // show, print, exit
    vui::RowGrid* DBGrid1;

    void BitBtn5Click();
    void BitBtn2Click();

    const QList<custody::Spending>& spending() const { return rows_; }

private:
    QList<custody::Spending> rows_;
};

extern vui::FormRef<TPetty_conclusion> Petty_conclusion;
