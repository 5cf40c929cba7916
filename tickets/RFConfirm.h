// Refund approval ("اعتماد الترجيعات"): the refund rows of a period and
// currency, approved one at a time (double-click) or all listed at once
// with a refund commission, each approval printing its two-copy refund
// notice after it is saved; an approval withdrawn; the list printed and
// exported. The work without a window is tickets/core/RefundApproval.h.
#pragma once

#include "platform/report/Report.h"
#include "platform/sheet/Sheet.h"
#include "platform/ui/Form.h"
#include "tickets/core/RefundApproval.h"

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
}

namespace tickets {

// What the printed notice shows besides the approval's own figures.
struct RefundNoticePrint {
    RefundNotice notice;
    QDate date;            // the day the program started on the server
    QString words;         // the amount in words
    QString branch;        // the operator's branch
    QString userSign;
    QDateTime printedAt;
};

// The notice, twice on an A4 page, the lower copy the office's.
vrep::Report refundNoticeReport(const core::Context& ctx, const RefundNoticePrint& p);

// The printed list of approvals (landscape).
vrep::Report approvalListReport(const QList<RefundApprovalRow>& rows, const QString& office, const QDate& from,
                                const QDate& to, const QString& operatorName, const QDateTime& printedAt);

} // namespace tickets

class TRFConfirm : public vui::Form {
    Q_OBJECT
public:
    explicit TRFConfirm(QWidget* parent = nullptr);
    ~TRFConfirm() override;

    QLineEdit *E1, *E2;            // customer number and name
    QLineEdit *Edit2, *Edit1;      // airline number and name
    vui::DateEdit *DTP1, *DTP2;
    QComboBox* ComboBox1;          // currency
    QRadioButton *RB1, *RB2, *RB3; // all, approved, not approved
    QLineEdit* Edit3;              // refund commission
    QLineEdit* edt1;               // notice number
    QCheckBox* CheckBox1;          // "طباعة الاعتماد"
    QPushButton *B1, *B2, *B3, *B4;  // list, print, approve all, exit
    vui::RowGrid* DBGrid1;
    QMenu* PopupMenu1;
    QAction *N1, *N2, *N3, *N4;    // withdraw, customer search, export, exit

    const QList<tickets::RefundApprovalRow>& list() const { return rows_; }
    vsheet::ExportResult lastExport;

    void B1Click();
    void B2Click();
    void B3Click();
    void DBGrid1DblClick();
    void N1Click();
    void N2Click();
    void N3Click();
    void E1Exit();
    void Edit2Exit();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    tickets::ApprovalFilter gather() const;
    std::optional<money::Amount> fee();
    // Approves one row and prints its notice; false when it was refused.
    bool approve(const tickets::RefundApprovalRow& row, const money::Amount& fee);
    void showNextNumber();

    QList<tickets::RefundApprovalRow> rows_;
};

extern vui::FormRef<TRFConfirm> RFConfirm;
