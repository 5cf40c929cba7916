// The account search: a flat pick-list over the chart of accounts that
// narrows as the operator types part of a name or of a number; a
// double-click or Enter on a posting account hands its number and name to
// the form that the caller code `PLACE` names (ledger/AccountPick.h). It
// writes nothing to the database.
#pragma once

#include "shell/PickList.h"

class TAcc_Search_Frm : public PickListForm {
    Q_OBJECT
    // Openers that know the form only by its class name set the code as a property.
    Q_PROPERTY(int PLACE MEMBER PLACE)
public:
    explicit TAcc_Search_Frm(QWidget* parent = nullptr);
    ~TAcc_Search_Frm() override;

    // Opens the search modally for a caller code and frees it when it closes.
    static int ShowPicker(int place, QWidget* parent = nullptr);

    // By name (RG item 0, the default) or by number (item 1): every account
    // whose name or number contains the text of E1.
    void search() override;
    // Takes the current row: an account of one to three digits is not
    // picked and the search stays open.
    void DBGDblClick() override;
    void DBGKeyEnter() override;

protected:
    // A choice in RG: empties E1, lists every account again and returns the
    // focus to E1.
    void radioChanged() override;
};

extern vui::FormRef<TAcc_Search_Frm> Acc_Search_Frm;
