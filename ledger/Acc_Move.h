// The journal movement: every line of a date range, every account and
// currency, with the debit and credit totals and the balance, a print, a
// spreadsheet export and the entry of a line opened for correction.
#pragma once

#include "ledger/core/JournalLists.h"
#include "platform/sheet/Sheet.h"
#include "platform/ui/Form.h"

class QLabel;
class QLineEdit;
class QPushButton;
namespace vui {
class DateEdit;
}
namespace ledgerui {
class Grid;
}

class TAcc_Move : public vui::Form {
    Q_OBJECT
public:
    explicit TAcc_Move(QWidget* parent = nullptr);
    ~TAcc_Move() override;

    vui::DateEdit *DTP1, *DTP2;
    QPushButton *B1, *B3, *BitBtn2, *B4;
    ledgerui::Grid* DBGrid2;
    QLineEdit *Edit1, *Edit2, *Edit3;
    QLabel* lblSide;  // "مدين" / "دائن" beside the balance

    const journallists::List& list() const { return list_; }
    vsheet::ExportResult lastExport;

    void B1Click();
    void B3Click();
    void BitBtn2Click();
    void DBGrid2DblClick();

protected:
    void FormShow() override;

private:
    journallists::List list_;
    QDate from_, to_;
};

extern vui::FormRef<TAcc_Move> Acc_Move;
