// The journal's self-check window: entries whose debit and credit differ,
// entries of a single line, receipts without an entry and payments without
// an entry. A double click on a listed entry opens it for correction.
#pragma once

#include "ledger/core/EntryChecks.h"
#include "platform/ui/Form.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
namespace vui {
class DateEdit;
}
namespace vui {
class RowGrid;
}

class TUnBalanceEntity : public vui::Form {
    Q_OBJECT
public:
    explicit TUnBalanceEntity(QWidget* parent = nullptr);
    ~TUnBalanceEntity() override;

    QRadioButton *rb1, *rb2, *rb3, *rb4;
    QCheckBox* CheckBox1;  // "حسب التاريخ"
    vui::DateEdit *DTP1, *DTP2;
    QComboBox* cbb2;       // currency
    QPushButton *B1, *B4;
    vui::RowGrid* DBGrid2;

    const QVector<entrychecks::Entry>& entries() const { return entries_; }
    const QVector<entrychecks::Voucher>& vouchers() const { return vouchers_; }

    void B1Click();
    void DBGrid2DblClick();

protected:
    void FormShow() override;

private:
    QVector<entrychecks::Entry> entries_;
    QVector<entrychecks::Voucher> vouchers_;
};

extern vui::FormRef<TUnBalanceEntity> UnBalanceEntity;
