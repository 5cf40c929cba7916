// The cashier-file picker ("بحث عن خدمة") of the invoice forms: the open
// items of the cashier file for a date range and a currency, with optional
// filters by carrier, customer, staff, kind of service and remarks; the
// chosen items of one customer are appended to the workstation's invoice
// scratch table and the opener is told (invoicing/CashierPick.h). Two menu
// items mark or unmark an item as invoiced by hand.
#pragma once

#include "invoicing/CashierPick.h"
#include "platform/ui/Form.h"

#include <QList>
#include <QPointer>
#include <QString>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

namespace vui {
class RowGrid;
}

class TSearchcashier : public vui::Form {
    Q_OBJECT
public:
    explicit TSearchcashier(QWidget* parent = nullptr);

    QDateEdit *DTP1, *DTP2;          // "من تاريخ", "الى تاريخ"
    QComboBox* cbbE8;                // "العملة"
    QCheckBox* CheckBox7;            // "عرض كل الفروع"
    QCheckBox* CB1;                  // "حسب الخطوط"
    QLineEdit *E1, *E2;              // carrier code, its name (read-only)
    QCheckBox* CB2;                  // "حسب العميــل"
    QLineEdit *E3, *E4;              // customer number, its name (read-only)
    QCheckBox* CB3;                  // "رمز الموظف"
    QLineEdit *E5, *E6;              // staff sign, its name (read-only)
    QCheckBox* CB4;                  // "نوع الخدمة"
    QComboBox* ComboBox1;            // the kinds of service
    QCheckBox* chk1;                 // "الملاحظات"
    QLineEdit* edt1;                 // text sought in the remarks
    QRadioButton *RB1, *RB2;         // the item's value, or its equivalent, goes onto the invoice
    QPushButton *B1, *BitBtn1, *B3;  // "عرض", "اضافة", "خروج"
    vui::RowGrid* DBGrid1;
    QMenu* PopupMenu1;
    QAction *N2, *N4, *Esc1;         // mark (F8), unmark (F9), close (Esc)

    // The opener's preset currency, shown when the form opens.
    QString Servicexcurr;

    // The rows found by the last search, in the grid's order.
    const QList<invoicing::CashierRow>& rows() const { return rows_; }
    // The rows the operator selected, in the grid's order.
    QList<invoicing::CashierRow> selectedRows() const;

    void setOpener(QWidget* opener, invoicing::CashierPickHandler onPick, invoicing::AfterPick after);

    void B1Click();
    void BitBtn1Click();
    void N2Click() { mark(true); }
    void N4Click() { mark(false); }
    void E1Exit();
    void E3Exit();
    void E5Exit();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    invoicing::CashierFilter filter() const;
    void mark(bool invoiced);
    QList<invoicing::CashierRow> rows_;
    QPointer<QWidget> opener_;
    invoicing::CashierPickHandler onPick_;
    invoicing::AfterPick after_ = invoicing::AfterPick::Close;
};

extern vui::FormRef<TSearchcashier> SearchCashier;
