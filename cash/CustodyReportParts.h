// What the three custody report windows share: the custody lists of the
// detailed and the summary movement (numbers and descriptions kept at one
// position), their check before a show, and the printed layouts of the
// three reports over the rows their windows hold.
#pragma once

#include "cash/core/CustodyReports.h"
#include "platform/report/Report.h"
#include "shell/ReportWindow.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

class QComboBox;
class QPushButton;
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

// The window of one custody's movements (the detailed and the summary
// movement): the custody number and description lists, read once when the
// window is made, and the show, print and exit buttons over the grid. A
// window gives its grid's columns and what its show and print do.
class CustodyListWindow : public reportui::ReportWindow {
    Q_OBJECT
public:
    CustodyListWindow(const char* name, const QString& caption, QWidget* parent = nullptr);

    QComboBox *CB2, *CB1;  // custody number, description
    QPushButton *BitBtn5, *BitBtn2, *BitBtn3;  // show, print, exit
    vui::RowGrid* DBGrid1;

    // Show: the rows of the custody chosen, after the lists' check.
    void BitBtn5Click();
    // Print: the report of the rows shown, in preview.
    void BitBtn2Click();

protected:
    // The rows of `pid`, read and kept; returns how many.
    virtual qsizetype load(const QString& pid) = 0;
    virtual vrep::Report report(const ReportHead& head) const = 0;
};

} // namespace custody
