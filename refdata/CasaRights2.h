// The cash-box rights form: grants an operator views, receipts and payments
// on cash boxes and bank accounts, changes them and removes them, under the
// rules of casarights (refdata/core/CasaRights.h), whose refusals it shows.
// Opened modally from the rights editor.
#pragma once

#include "platform/ui/Form.h"
#include "refdata/core/CasaRights.h"

#include <QList>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QPushButton;

namespace vui {
class Grid;
}

class TCasaRights2 : public vui::Form {
    Q_OBJECT
public:
    explicit TCasaRights2(QWidget* parent = nullptr);
    ~TCasaRights2() override;

    QComboBox *cbb1, *cbb2, *cbb3;  // operator number (typed), sign (typed), name
    QComboBox *cbb4, *cbb5;         // account number and name; first item "*": every account
    QCheckBox *chkReceipt, *chkPaidout, *chkView;  // "قبض", "صرف", "عرض"
    QPushButton *btnShow, *btnAdd, *btnClose;
    vui::Grid* DBGrid1;

    void btnShowClick();
    void btnAddClick();
    // Removes the grid's current right after a Yes, leaving its values in
    // the boxes so that it can be granted again at once.
    void DBGrid1DblClick();

    // What showing the form reads.
    void FillOperators();
    void FillAccounts();
    // Every row, or the rows of the operator in the number box.
    void OpenGrid(bool allRows);

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    void SyncIndex(QComboBox* from, std::initializer_list<QComboBox*> others);
    // Widens the window to the grid's columns once its rows are read.
    void showEveryColumn();
    QList<casarights::Account> accounts_;
    QString operatorsDatabase_;
    bool syncing_ = false;
};

extern vui::FormRef<TCasaRights2> CasaRights2;
