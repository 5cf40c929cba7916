// "اعتماد المعاملات المصرفية المعلقة": the customers' receipts paid otherwise
// than in cash with the held mark of their ledger row; a double-click
// approves the current one, the pop-up menu withdraws an approval, searches
// a customer (the pick fills the customer lists) and exports the list. The
// list, the approval and the withdrawal are window-free
// (cash/core/HeldCheques.h).
#pragma once

#include "cash/core/HeldCheques.h"
#include "shell/ReportWindow.h"

#include <QVector>

class QAction;
class QCheckBox;
class QComboBox;
class QMenu;
class QPushButton;
class QRadioButton;

namespace vui {
class DateEdit;
class RowGrid;
} // namespace vui

class TOnHold : public reportui::ReportWindow {
    Q_OBJECT
public:
    explicit TOnHold(QWidget* parent = nullptr);

    vui::DateEdit *DTP1, *DTP2;
    QRadioButton *rb4, *rb5;                 // by the receipt date, by the due date
    QCheckBox* chk1;                         // "العميل"
    QComboBox *CB1, *CB2, *CB3;              // customer number, name, account (in step)
    QCheckBox* chk2;                         // "الحساب"
    QComboBox *EE1, *EE2;                    // box or bank number, name (in step)
    QRadioButton *RB1, *RB2, *RB3;           // all, approved, held
    QPushButton *B1, *btnB4, *B3;            // show, to the spreadsheet, close
    vui::RowGrid* DBGrid1;
    QMenu* PopupMenu1;
    QAction *N5, *N1, *N3, *N7;              // withdraw, customer search, export, close

    const QVector<cash::HeldCheque>& rows() const { return rows_; }
    cash::HeldSelection selection() const;

    void B1Click();
    void DBGrid1DblClick();
    void N5Click();
    void N1Click();
    void btnB4Click();
    // A customer picked in the search: the three lists stand on it.
    void pickCustomer(const QString& number);

protected:
    void FormShow() override;

private:
    QVector<cash::HeldCheque> rows_;
    bool syncing_ = false;
};

extern vui::FormRef<TOnHold> OnHold;
