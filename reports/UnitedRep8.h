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

class TUnitedRep8 : public TUnitedRep {
    Q_OBJECT
public:
    explicit TUnitedRep8(QWidget* parent = nullptr);

    // SpeedButton1 "استيراد تذاكر الاجنحة" runs the staff ticket import
    // (reports/StaffImport.h) with this window's vendor and progress bar
    // pb1; a test may put its own routine here.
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
