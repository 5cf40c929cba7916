// The statement of issue requests ("كشف طلبات الاصدار"): the TR printouts
// of a period with the number of tickets on each, and their print.
#pragma once

#include "platform/report/Report.h"
#include "platform/ui/Form.h"
#include "tickets/core/TrList.h"

#include <QDateTime>
#include <QVector>

class QPushButton;

namespace vui {
class DateEdit;
class RowGrid;
} // namespace vui

namespace tickets {

vrep::Report trListReport(const QVector<TrPrintout>& rows, const QString& office, const QDate& from,
                          const QDate& to, const QDateTime& printedAt);

} // namespace tickets

class TTRList : public vui::Form {
    Q_OBJECT
public:
    explicit TTRList(QWidget* parent = nullptr);

    vui::DateEdit *DTP1, *DTP2;
    QPushButton *B1, *B2, *B3;   // show, print, close
    vui::RowGrid* DBGrid1;

    void B1Click();
    void B2Click();

    const QVector<tickets::TrPrintout>& printouts() const { return rows_; }

protected:
    void FormShow() override;

private:
    QVector<tickets::TrPrintout> rows_;
    QDate from_, to_;
};

extern vui::FormRef<TTRList> TRList;
