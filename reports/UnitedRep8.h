// "تقرير مبيعات موظف": the services report restricted to the services
// recorded under the signed-in operator's own staff sign, whatever other
// filters are ticked. It lists, prints (without sums), exports (35
// columns), posts to the customer's and vendor's ledgers, rebuilds tax and
// segment rows and deletes services as the services report does, on its
// own rows only; it has no settlement or invoice-number filter, no staff
// list, no invoice, cash report, cashier posting, refund-sign correction or
// operation trace. The customer search hands its pick to this window.
#pragma once

#include "reports/UnitedRep.h"

#include <functional>

class QProgressBar;

class TUnitedRep8 : public TUnitedRep {
    Q_OBJECT
public:
    explicit TUnitedRep8(QWidget* parent = nullptr);

    QPushButton* SpeedButton1;  // "استيراد تذاكر الاجنحة": the staff ticket import
    QProgressBar* pb1;          // the import's progress
    // The staff ticket import, when the program has one: run by
    // SpeedButton1 with this window (its filters, rows and progress bar).
    std::function<void(TUnitedRep8*)> onStaffImport;
    void SpeedButton1Click();

    void BitBtn2Click() override;
    void ExporttoExcel1Click() override;
    void DBGrid1DblClick() override;
    void VndorClient1Click(reports::actions::BatchCaller caller = reports::actions::BatchCaller::Interactive) override;
    void updateforetax1Click() override;

protected:
    void FormShow() override;
    void restrictFilter(reports::ServicesFilter& filter) const override;
};

extern vui::FormRef<TUnitedRep8> UnitedRep8;
