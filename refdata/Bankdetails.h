// The agency's bank accounts, printed on customer invoices: a live grid of
// the table, one line per account, where a changed cell is written back at
// once, and a navigator that moves, adds, deletes and rereads rows.
#pragma once

#include "platform/ui/Form.h"

class QPushButton;

namespace vui {
class Grid;
}

class TBankdetails : public vui::Form {
    Q_OBJECT
public:
    explicit TBankdetails(QWidget* parent = nullptr);
    ~TBankdetails() override;

    vui::Grid* DBGrid1;
    QWidget* DBNavigator1;
    QPushButton *NavFirst, *NavPrior, *NavNext, *NavLast, *NavInsert, *NavDelete, *NavRefresh;

    // The table the form edits (the main window sets "bankdetails") and
    // reading it; a name that is not a plain name is refused.
    void setTable(const QString& table);
    void openTable();

    void insertRecord();
    // Deletes the current row after a Yes.
    void deleteRecord();

private:
    QString table_;
};

extern vui::FormRef<TBankdetails> Bankdetails;
