// "كشف بالتسويات": the settlements of the customer or the vendor ledger in
// one currency, one row per settlement and party with its debit, credit
// and balance (settlements/core/SettlementsReport.h), of one party or of
// all, and of only the unbalanced ones when asked; printed, exported, and
// any settlement opened in its reprint by a double click. Writes nothing.
#pragma once

#include "platform/report/Report.h"
#include "settlements/core/SettlementsReport.h"
#include "shell/ReportWindow.h"

#include <QDateTime>
#include <QList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace settlements {

// The printed list: the title by the filter, the subtitle by the ledger and
// the party, one ruled line per row with its running number.
struct SettlementsPrint {
    QString office;
    bool vendors = false;
    bool unbalancedOnly = false;
    QString partyName;  // empty: every party
    QDateTime printedAt;
    int places = 3;
};
vrep::Report settlementsListReport(const SettlementsPrint& print, const QList<SettlementRow>& rows);

} // namespace settlements

class TcompromiseRep : public reportui::ReportWindow {
    Q_OBJECT
public:
    explicit TcompromiseRep(QWidget* parent = nullptr);

    int CasaDecimalp = 3;
    QRadioButton *RB1, *RB3;  // customers, vendors
    QLineEdit *E1, *E2;       // party number, its name
    QComboBox *ComboBox1, *cbb1;  // currencies and their decimals
    QCheckBox* CheckBox1;     // "اظهار الغير متطابق فقط"
    QPushButton *B1, *B2, *B4, *B3;
    vui::RowGrid* DB2;

    void E1Exit();
    void ComboBox1Exit();
    void B1Click();
    void B2Click();
    void B4Click();
    void DB2DblClick();

    const QList<settlements::SettlementRow>& settlementRows() const { return rows_; }

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    ledger::SettlementBook book() const;
    QList<settlements::SettlementRow> rows_;
    QString shownCurrency_;
    bool shownVendors_ = false;
};

extern vui::FormRef<TcompromiseRep> compromiseRep;
