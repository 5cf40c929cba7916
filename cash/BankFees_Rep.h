// "تقرير العمولات المصرفية": the bank fees of a period in one currency, their
// landscape print with the sums, their export, and the delete of one fee
// with its own postings (cash/core/BankFees.h).
#pragma once

#include "cash/core/BankFees.h"
#include "platform/report/Report.h"
#include "shell/ReportWindow.h"

#include <QDateTime>
#include <QList>

class QAction;
class QComboBox;
class QMenu;
class QPushButton;

namespace vui {
class DateEdit;
class RowGrid;
} // namespace vui

namespace cash {

// "قائمة بالعمولات المصرفية": one line per fee, the sums of the fees and of
// the added amounts at the end; A4 landscape.
vrep::Report bankFeesReport(const QList<BankFeeRow>& rows, const QString& office, const QString& operatorName,
                            const QDate& from, const QDate& to, const QDateTime& printedAt);

} // namespace cash

class TBankFees_Rep : public reportui::ReportWindow {
    Q_OBJECT
public:
    explicit TBankFees_Rep(QWidget* parent = nullptr);

    vui::DateEdit *DTP1, *DTP2;
    QComboBox* XE7;
    QPushButton *B1, *B2, *btn3, *B3;  // show, print, to the spreadsheet, exit
    vui::RowGrid* DB2;
    QMenu* PopupMenu1;
    QAction *copytoExtmovement1, *ExporttoExcel1, *N5, *N1;

    void B1Click();
    void B2Click();
    void btn3Click();
    void copytoExtmovement1Click();
    void N5Click();

    const QList<cash::BankFeeRow>& fees() const { return rows_; }

protected:
    void FormShow() override;

private:
    QList<cash::BankFeeRow> rows_;
    QDate from_, to_;
};

extern vui::FormRef<TBankFees_Rep> BankFees_Rep;
