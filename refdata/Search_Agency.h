// The customer pick-list: customers found by name, number or account as the
// operator types; a double-click hands the row to the form the caller's
// code names. Special (VIP) customers are listed only to operators of
// level 2 and above.
#pragma once

#include "shell/PickList.h"

class TSearch_Agency : public PickListForm {
    Q_OBJECT
public:
    explicit TSearch_Agency(QWidget* parent = nullptr);
    ~TSearch_Agency() override;

    void search() override;
    void DBGDblClick() override;
    void DBGKeyEnter() override;

    // The form variable and boxes a pick goes to for a caller code; an
    // empty variable for a code that receives nothing.
    static QString targetOf(int place);
    static QList<PickBox> boxesFor(int place, const QString& number, const QString& name, const QString& account);

protected:
    void radioChanged() override;
};

extern vui::FormRef<TSearch_Agency> Search_Agency;
