// What the three custody report windows share: the custody lists of the
// detailed and the summary movement (numbers and descriptions kept at one
// position), their check before a show, and the printed layouts of the
// three reports over the rows their windows hold.
#pragma once

#include "cash/core/CustodyReports.h"
#include "platform/report/Report.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

class QComboBox;
class QWidget;

namespace custody {

// Fills the number and description lists with every custody, nothing
// chosen, and keeps them at one position.
void fillCustodyLists(QComboBox* numbers, QComboBox* descriptions, const QList<Custody>& all);
// The check before a show: a custody chosen in both lists; refuses with
// "يجب تحديد رقم العهدة" and the focus on the empty one.
bool custodyChosen(QComboBox* numbers, QComboBox* descriptions);

// "###,###,###.000", the way these reports show a movement's amount.
QString movementFigure(const money::Amount& a);
// "###,###,##0.000", the summary of all custodies' figures.
QString summaryFigure(const money::Amount& a);

struct ReportHead {
    QString office;
    QString custody, description;  // the detailed and summary movement
    QDate from, to;                // the summary of all custodies
    QDateTime printedAt;
};

vrep::Report movementReport(const ReportHead& head, const QList<Movement>& rows);
vrep::Report spendingReport(const ReportHead& head, const QList<Spending>& rows);
vrep::Report summaryReport(const ReportHead& head, const QList<CustodySummary>& rows);

} // namespace custody
