// The journal movement: every line of a date range, every account and
// currency, with the debit and credit totals and the balance, a print, a
// spreadsheet export and the entry of a line opened for correction.
#pragma once

#include "ledger/ReportForms.h"
#include "platform/sheet/Sheet.h"
#include "platform/ui/Form.h"

namespace vui {
class DateEdit;
}

class TAcc_Move : public reportui::ReportWindow, public reportui::JournalListParts {
    Q_OBJECT
public:
    explicit TAcc_Move(QWidget* parent = nullptr);
    ~TAcc_Move() override;

    vui::DateEdit *DTP1, *DTP2;
    QPushButton* BitBtn2;  // the export, between B3 and B4

    void B1Click();
    void B3Click();
    void BitBtn2Click();
    void DBGrid2DblClick();

protected:
    void FormShow() override;

private:
    QDate from_, to_;
};

extern vui::FormRef<TAcc_Move> Acc_Move;
