// Installation 172's vendor statement "كشف حساب مزود": the vendor
// statement (TVendorStatement) over the balances the ledger keeps on each
// line, with the sold service's registration number and days, its lines in
// registration order. F10 ("ضبط") repairs the vendor's stored balances in
// the statement's currency before showing them again. In a foreign currency
// the lines show their amounts, a small table the totals by status, and
// only the English statement prints; the settlement then works on the
// signed amounts. The vendor search fills this window, not the ordinary
// statement.
#pragma once

#include "statements/VendorStatement.h"
#include "statements/core/PelmarStatements.h"

class TVendorStatement2Pelmar : public TVendorStatement {
    Q_OBJECT
public:
    explicit TVendorStatement2Pelmar(QWidget* parent = nullptr);
    ~TVendorStatement2Pelmar() override;

    QPushButton* B1;       // "عرض" (the show button)
    QPushButton* BitBtn2;  // "Statement"
    QPushButton* B3;       // "تسوية"
    vui::RowGrid* dbgrd1;  // the totals by status of a foreign currency
    QList<statements::StatusTotal> statusTotals;

    void B6Click() override;
    void N3Click() override;
    void DBGrid1TitleClick(int column) override;
    void N4Click() override;
    void DBGrid1DblClick() override;
    // Hands the selected lines to the vendor settlement.
    void B3Click();

protected:
    statements::ShownStatement shownStatement() const override;
    void reread() override;

private:
    bool foreign() const;
    // Reads the stored statement; false (message shown) when refused.
    bool readStored();
    void showFigures();
};

extern vui::FormRef<TVendorStatement2Pelmar> VendorStatement2Pelmar;
