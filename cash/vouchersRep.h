// "قائمة المقبوضات و المدفوعات": the receipt or payment vouchers of one
// currency and one cash box or bank account over a period, narrowed by
// operator, counter account, pay type and branch, with their totals per
// currency; the receipts of the period summed by day, pay type and
// currency; the landscape list, its export, and the voucher of a row
// opened for modification. It only reads (cash/core/VouchersList.h).
#pragma once

#include "cash/core/VouchersList.h"
#include "platform/report/Report.h"
#include "shell/ReportWindow.h"

#include <QDateTime>
#include <QList>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

namespace vui {
class DateEdit;
class RowGrid;
} // namespace vui

namespace cash {

// The landscape list of a Show: "قائمة المقبوضات" or "قائمة المصروفات",
// the period line (or the pay type's name), the currency and the operator;
// the sum of the amounts and the per-currency totals under it.
struct VoucherListPrint {
    QString office, operatorName, currency;
    QString payTypeName;  // replaces the period line when not empty
    QDate from, to;
    QDateTime printedAt;
    bool payments = false;
    QString subtotals;
};
vrep::Report vouchersListReport(const QList<VoucherRow>& rows, const VoucherListPrint& p);
// "كشف تجميعي لحركة الخزينة": the summary by day, pay type and currency,
// portrait, with its totals per currency.
vrep::Report receiptsSummaryReport(const QList<SummaryRow>& rows, const QString& office, const QDate& from,
                                   const QDate& to, const QDateTime& printedAt);

} // namespace cash

class TvouchersRep : public reportui::ReportWindow {
    Q_OBJECT
public:
    explicit TvouchersRep(QWidget* parent = nullptr);

    vui::DateEdit *DTP1, *DTP2;
    QComboBox* XE7;             // currency
    QComboBox *EE6, *EE7;       // cash box: number and name (linked)
    QRadioButton *RB1, *RB2;    // receipts, payments
    QCheckBox* CB4;             // "المشغل"
    QLineEdit *Edit1, *Edit2;   // operator sign, name (read-only)
    QCheckBox* CheckBox1;       // "الجهة"
    QLineEdit *Edit4, *Edit5;   // counter account, name
    QCheckBox* CB5;             // "نوع القبض" / "نوع الصرف"
    QComboBox* CB1;             // pay types
    QCheckBox* CheckBox2;       // "الفرع"
    QComboBox *CB66, *CB77;     // branch names; numbers (hidden)
    QPushButton *B1, *B2, *BitBtn2, *B3;
    vui::RowGrid* DB2;
    QMenu* PopupMenu1;
    QAction *ExporttoExcel1, *N5, *N1;

    // The per-currency totals of the last Show.
    QString subtotals;

    void B1Click();
    void B2Click();
    void BitBtn2Click();
    void ExporttoExcel1Click();
    void N5Click();
    void DB2DblClick();
    void Edit1Exit();
    void Edit4Exit();

    const cash::VoucherList& vouchers() const { return list_; }
    const QList<cash::SummaryRow>& summary() const { return summary_; }
    // Whether the grid holds the summary's rows (until the next Show).
    bool showingSummary() const { return showingSummary_; }

protected:
    void FormShow() override;

private:
    void showListColumns();
    void showSummaryColumns();
    cash::VoucherList list_;
    QList<cash::SummaryRow> summary_;
    bool showingSummary_ = false;
    bool shownPayments_ = false;  // the kind of the listed rows
    QDate from_, to_;
    QString payTypeName_, currency_;
    bool syncing_ = false;
};

extern vui::FormRef<TvouchersRep> vouchersRep;
