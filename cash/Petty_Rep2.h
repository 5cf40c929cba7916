// The detailed movement of one custody ("حركة عهدة تفصيلي"): every movement
// of the custody chosen, what was paid in and spent, and its printed
// report with the totals and what is left. It only reads.
#pragma once

#include "cash/core/CustodyReports.h"
#include "shell/ReportWindow.h"

#include <QList>

class QComboBox;
class QPushButton;

class TPetty_Rep2 : public reportui::ReportWindow {
    Q_OBJECT
public:
    explicit TPetty_Rep2(QWidget* parent = nullptr);

    QComboBox *CB2, *CB1;  // custody number, description
    QPushButton *BitBtn5, *BitBtn2, *BitBtn3;  // show, print, exit
    vui::RowGrid* DBGrid1;

    void BitBtn5Click();
    void BitBtn2Click();

    const QList<custody::Movement>& movements() const { return rows_; }

private:
    QList<custody::Movement> rows_;
};

extern vui::FormRef<TPetty_Rep2> Petty_Rep2;
