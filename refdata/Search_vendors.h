// The vendor pick-list: vendors found by name or by account number as the
// operator types, in the order of their numbers; a double-click hands the
// row to the form the caller's code names.
#pragma once

#include "shell/PickList.h"

class TSearch_vendors : public PickListForm {
    Q_OBJECT
public:
    explicit TSearch_vendors(QWidget* parent = nullptr);
    ~TSearch_vendors() override;

    void search() override;
    void DBGDblClick() override;
    void DBGKeyEnter() override;

    static QString targetOf(int place);
    static QList<PickBox> boxesFor(int place, const QString& code, const QString& name, const QString& account);
};

extern vui::FormRef<TSearch_vendors> Search_vendors;
