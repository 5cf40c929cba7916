// The parties' movement "حركة الجهات خلال فترة": the debit and credit posted
// to each customer's or each vendor's ledger in one currency over a period,
// with the number of postings and the grand totals; printed as a list and
// sent to a workbook as shown. The figures come from
// reports/core/PartiesMovement.h, so they agree with the statements.
#pragma once

#include "platform/report/Report.h"
#include "reports/core/PartiesMovement.h"
#include "shell/ReportWindow.h"

#include <QDateTime>
#include <QString>

class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace reportsui {

struct MovementHeading {
    QString office, period;
    QDateTime printedAt;
};
// The A4 list with its totals; a cell that shows the company's zero
// (`zero`) prints blank.
vrep::Report movementReport(const reports::Movement& movement, const MovementHeading& heading,
                            const QString& zero);

} // namespace reportsui

class TDaily_Accum_Trans : public reportui::ReportWindow {
    Q_OBJECT
public:
    explicit TDaily_Accum_Trans(QWidget* parent = nullptr);

    vui::DateEdit *DTP1, *DTP2;
    QComboBox *ComboBox1, *cbbXE73;      // the currency and its decimals
    QRadioButton *rbClients, *rbVendors;
    QPushButton *btnView, *BtnPrint, *BtnClose;
    QAction *N1, *ExportToExcel1;        // close, to a workbook
    vui::RowGrid* DBGrid1;
    QLineEdit *edtDebit, *edtCredit;

    void ComboBox1Exit();
    void btnViewClick();
    void BtnPrintClick();
    void ExportToExcel1Click();

    const reports::Movement& movement() const { return movement_; }

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    reports::Movement movement_;
    int places_ = 3;
};

extern vui::FormRef<TDaily_Accum_Trans> Daily_Accum_Trans;
