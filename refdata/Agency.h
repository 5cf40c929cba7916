// The customer form: adds, modifies, deletes, lists, prints, exports and
// imports customers, each with its own ledger account under the customers'
// branch of the chart.
#pragma once

#include "refdata/PartyForm.h"

class QCheckBox;

class TAgency : public PartyForm {
    Q_OBJECT
public:
    explicit TAgency(QWidget* parent = nullptr);
    ~TAgency() override;

    QCheckBox* CheckBox1;  // "بدون عمولة"
    QCheckBox* CheckBox2;  // "حساب خاص VIP"
    QCheckBox* CheckBox3;  // "Inactive"
    QComboBox* ComboBox1;  // currency of the account
    QLineEdit* Edit4;      // the customer's local-currency account
    QLineEdit* Edit5;      // English name
    QLineEdit* Edit6;      // operator sign, read only
    QLineEdit* E8;         // notes
    QLineEdit* E9;         // maximum debt
    QComboBox* cbb1;       // group names
    QComboBox* cbb2;       // group numbers, in step with cbb1
    QComboBox* CB11;       // type numbers of the grid filter
    QComboBox* CB22;       // type names of the grid filter
    QPushButton* BitBtn3;  // "الى الاكسل"

    void openGrid(const QString& type = QString()) override;
    void B1Click() override;
    void BB2Click() override;
    void B2Click() override;
    void BitBtn4Click() override;
    void BitBtn1Click() override;
    void BitBtn2Click() override;
    void BitBtn3Click();
    void DBGrid1DblClick() override;
    void N7Click() { openChartPicker(); }

protected:
    void fillLists() override;

private:
    parties::Customer gather() const;
    // The boxes after a save: the type lists keep their choice unless
    // `alsoTypes`.
    void emptyAfterSave(bool alsoTypes);
    void groupBoxExit(QComboBox* box);
    // Checks and normalisation that a save and a modification share after
    // the name; false when refused.
    bool normaliseAmounts();
    void showRefusal(parties::Refusal refusal) override;
};

extern vui::FormRef<TAgency> Agency;
