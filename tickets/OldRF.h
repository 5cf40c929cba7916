// A customer's refunds account ("حساب الترجيعات"): the customer's ledger
// rows of a period, narrowed by carrier, branch and former customer, with
// the payment details, settled mark and settlement number editable in the
// grid; the chosen refunds paid through the paid returns invoice; a refund
// row removed with its service (Ctrl+Delete); the list printed and
// exported. The work without a window is tickets/core/RefundAccount.h.
#pragma once

#include "platform/report/Report.h"
#include "platform/sheet/Sheet.h"
#include "platform/ui/Form.h"
#include "tickets/core/RefundAccount.h"

#include <QList>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;

namespace vui {
class DateEdit;
class RowGrid;
}

namespace tickets {

// The printed list ("كشف بالترجيعات ").
vrep::Report refundAccountReport(const QList<RefundAccountRow>& rows, const QString& office,
                                 const QString& customer, const QDate& from, const QDate& to, const QDate& today);

} // namespace tickets

class TOldRF : public vui::Form {
    Q_OBJECT
public:
    explicit TOldRF(QWidget* parent = nullptr);
    ~TOldRF() override;

    vui::DateEdit *DTP1, *DTP2;
    QComboBox *CB1, *CB2, *CB3;      // customer names, numbers, accounts
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3;  // carrier, branch, former customer
    QLineEdit *Edit1, *E2;           // carrier code and name
    QComboBox *CB66, *CB77;          // branch names and numbers
    QComboBox *Edit3, *Edit2;        // former customer numbers and names
    vui::RowGrid* DBGrid1;
    QPushButton *B1, *BitBtn2, *BitBtn4, *BitBtn3;  // show, print, export, exit
    QMenu* PopupMenu1;
    QAction *N1, *N2, *N3, *N4;      // pay, export, customer search, close

    const QList<tickets::RefundAccountRow>& list() const { return rows_; }
    vsheet::ExportResult lastExport;

    void B1Click();
    void BitBtn2Click();
    void BitBtn4Click();
    void N1Click();
    void N3Click();
    void deleteCurrentRow();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    QList<tickets::RefundAccountRow> chosen() const;
    bool edit(int row, tickets::RefundAccountColumn column, const QString& value);
    void customerExit(QComboBox* box);

    QList<tickets::RefundAccountRow> rows_;
};

extern vui::FormRef<TOldRF> OldRF;
