// The summary movement of one custody ("حركة عهدة تجميعي"): each movement
// with the account it went to and what it spent, and the total spent in
// its printed report. It only reads.
#pragma once

#include "cash/CustodyReportParts.h"

#include <QList>

class TPetty_conclusion : public custody::CustodyListWindow {
    Q_OBJECT
public:
    explicit TPetty_conclusion(QWidget* parent = nullptr);

    const QList<custody::Spending>& spending() const { return rows_; }

protected:
    qsizetype load(const QString& pid) override;
    vrep::Report report(const custody::ReportHead& head) const override;

private:
    QList<custody::Spending> rows_;
};

extern vui::FormRef<TPetty_conclusion> Petty_conclusion;
