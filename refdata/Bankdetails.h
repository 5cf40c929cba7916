// The agency's bank accounts, printed on customer invoices: the table edited
// one record at a time in nine boxes, with a record navigator that moves,
// inserts, deletes, edits, posts, cancels and rereads. Its writes are the
// administrator's (refdata/core/BankDetails.h).
#pragma once

#include "platform/ui/Form.h"

#include <QList>
#include <QStringList>

class QLineEdit;
class QPushButton;

class TBankdetails : public vui::Form {
    Q_OBJECT
public:
    explicit TBankdetails(QWidget* parent = nullptr);
    ~TBankdetails() override;

    // One box per column: Accname, CompanyName, Bankname, Accountno, iban,
    // swift, country, Details1, Details2. Enter moves to the next.
    QList<QLineEdit*> DBEdits;
    QWidget* DBNavigator1;
    QPushButton *NavFirst, *NavPrior, *NavNext, *NavLast, *NavInsert, *NavDelete, *NavEdit, *NavPost, *NavCancel,
        *NavRefresh;

    // The table the form edits (the main window sets "bankdetails") and
    // reading it; a name that is not a plain name is refused.
    void setTable(const QString& table);
    void openTable();

    enum class State { Browse, Edit, Insert };
    State state() const { return state_; }
    int recordCount() const { return static_cast<int>(ids_.size()); }
    int recordIndex() const { return current_; }  // -1 without records

    // The navigator's actions. Moving away from a changed record posts it
    // first, as a data-bound form does.
    void first();
    void prior();
    void next();
    void last();
    void insertRecord();
    void deleteRecord();  // after a Yes
    void edit();
    // Writes the record shown (only an administrator may: anyone else is
    // refused in words and what he typed is dropped); false when refused.
    bool post();
    void cancel();

private:
    // Shows a refused write and puts the form back as the refusal says;
    // true when it was refused.
    template <class Outcome>
    bool refusedAndShown(Outcome& r);
    void moveTo(int index);
    void showRecord();
    void updateButtons();
    QString table_;
    QList<qint64> ids_;
    int current_ = -1;
    State state_ = State::Browse;
    bool loading_ = false;
};

extern vui::FormRef<TBankdetails> Bankdetails;
