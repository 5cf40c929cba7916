// "كشف حساب جهة بالمطالبات": one customer's claims of services in a period,
// one row per claim and issue date with its total, the last row's total as
// the closing figure, its print, the customer search, and "ضبط", which
// repairs the customer's stored running balances currency by currency.
// The reads and the repair are statements/core/ClaimsStatement.h.
#pragma once

#include "platform/report/Report.h"
#include "shell/ReportWindow.h"
#include "statements/core/ClaimsStatement.h"

#include <QList>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;

namespace vui {
class DateEdit;
class RowGrid;
} // namespace vui

namespace statements {

// "كشف حساب شركات": the listed claims, numbered, with their claim number,
// dates and totals; the closing figures under them.
vrep::Report claimsStatementReport(const QList<ClaimsStatementRow>& rows, const QString& office, const QDate& printed,
                                   const QString& account, const QString& name, const QString& before,
                                   const QString& credit, const QString& debit, const QString& closing,
                                   int places = 3);

} // namespace statements

class TComp_Rep_requests : public reportui::ReportWindow {
    Q_OBJECT
public:
    explicit TComp_Rep_requests(QWidget* parent = nullptr);

    QComboBox *CB1, *CB2, *CB3;  // customer name, number, account (hidden)
    vui::DateEdit *DTP1, *DTP2;
    QRadioButton *RB2, *RB1, *RB3;  // all, unsettled, settled
    QPushButton *BitBtn5, *BitBtn2, *BitBtn3;
    vui::RowGrid* DBGrid1;
    QLabel *L01, *L02, *L03;
    QMenu* PopupMenu1;
    QAction *qf1, *N6, *N10;

    QString SVS;
    QString Before;

    void BitBtn5Click();
    void BitBtn2Click();
    void qf1Click();
    void N6Click();
    void nameExit(QComboBox* box);

    const QList<statements::ClaimsStatementRow>& claimRows() const { return rows_; }

protected:
    void FormShow() override;

private:
    QList<statements::ClaimsStatementRow> rows_;
};

extern vui::FormRef<TComp_Rep_requests> Comp_Rep_requests;
