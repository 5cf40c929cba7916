// The vendor form: adds, modifies, deletes, lists, prints, exports and
// imports vendors, each with its own ledger account under the vendors'
// branch of the chart, and keeps the commissions each vendor grants.
#pragma once

#include "refdata/PartyForm.h"

class QCheckBox;

class TNewVendor : public PartyForm {
    Q_OBJECT
public:
    explicit TNewVendor(QWidget* parent = nullptr);
    ~TNewVendor() override;

    QCheckBox* CheckBox1;   // "غير فعالة"
    QLineEdit* Edit7;       // short letter code, upper case
    QLineEdit* Edit4;       // international issues: commission from the vendor
    QLineEdit* Edit5;       // international issues: commission granted to customers
    QLineEdit* Edit6;       // domestic issues: commission from the vendor
    QLineEdit* edt1;        // domestic issues: commission granted to customers
    QLineEdit* edt2;        // cash payment percentage
    QLineEdit* edtcasaNo;   // cash-box number
    QComboBox* ComboBox1;   // type numbers of the grid filter
    QComboBox* ComboBox2;   // their names, hidden
    QLineEdit* Edit8;       // the chosen filter type's name
    QAction* ExporttoExcel1;

    void openGrid(const QString& type = QString()) override;
    void B1Click() override;
    void BB2Click() override;
    void B2Click() override;
    void BitBtn4Click() override;
    void BitBtn1Click() override;
    void BitBtn2Click() override;
    void ExporttoExcel1Click();
    void DBGrid1DblClick() override;
    void N8Click() { openChartPicker(); }

protected:
    void fillLists() override;

private:
    parties::Vendor gather() const;
    QList<QLineEdit*> percentBoxes() const;
    void emptyAfterSave();
    // Empty percentage boxes become "0"; `formatted` are rewritten with the
    // company's decimals. False (with a message) for a text that is no number.
    bool normalisePercents(const QList<QLineEdit*>& formatted);
    void showRefusal(parties::Refusal refusal) override;
};

extern vui::FormRef<TNewVendor> NewVendor;
