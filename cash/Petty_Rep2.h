// The detailed movement of one custody ("حركة عهدة تفصيلي"): every movement
// of the custody chosen, what was paid in and spent, and its printed
// report with the totals and what is left. It only reads.
#pragma once

#include "cash/CustodyReportParts.h"

#include <QList>

class TPetty_Rep2 : public custody::CustodyListWindow {
    Q_OBJECT
public:
    explicit TPetty_Rep2(QWidget* parent = nullptr);

    const QList<custody::Movement>& movements() const { return rows_; }

protected:
    qsizetype load(const QString& pid) override;
    vrep::Report report(const custody::ReportHead& head) const override;

private:
    QList<custody::Movement> rows_;
};

extern vui::FormRef<TPetty_Rep2> Petty_Rep2;
