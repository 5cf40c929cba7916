// What the four note forms share: the issue form of a credit or debit note
// (TCreditNote, TDebitNote) and the form that loads a saved note to modify,
// cancel or print it again (TModifyCreditNote, TModifyDebitNote). Each pair
// is one form told apart by its kind; the boxes carry the names the
// operators and the tests know them by.
#pragma once

#include "platform/ui/Form.h"
#include "settlements/NotePrint.h"
#include "settlements/core/Notes.h"

#include <QString>

#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace settlements {

// The boxes both forms have: party kind, number, currency, date, party,
// amount, words and statement.
class NoteFormBase : public vui::Form {
    Q_OBJECT
public:
    NoteFormBase(NoteKind kind, QWidget* parent);

    NoteKind kind() const { return kind_; }

    QRadioButton *RB1, *RB2, *RB3;   // customers, vendors, cash and bank accounts
    QLineEdit* L1;                   // the note number
    QComboBox *XE7, *cbbXE73;        // the currency, and its decimals (hidden)
    QDateEdit* DTP1;
    QComboBox *EE1, *EE2, *EE0;      // party number, name, account
    QLineEdit* EE4;                  // the amount
    QLineEdit* Edit1;                // the amount in words
    QComboBox* EE5;                  // the statement

    int CasaDecimalp = 3;
    QString CasaDecimalFormat;

    void XE7Exit();
    void EE4Exit();

protected:
    // The boxes laid out under the row of party kinds `kinds`.
    QGridLayout* boxesGrid(QHBoxLayout* kinds);
    // The party lists of a kind: customers (without customer 0 when
    // `withoutNone`), vendors, or the cash and bank accounts.
    void loadPartyLists(NoteParty party, bool withoutNone);
    void loadCurrencyLists();
    // The boxes gathered for the core.
    NoteInput gathered(NoteParty party) const;
    NoteParty chosenParty() const;
    // A party box left with a text not in its list: the message, all three emptied.
    void partyLeft(QComboBox* box, const QString& message);
    void emptyParty();
    // The note's print from the boxes.
    NotePrintData printData(const QString& operatorLine) const;
    void spellAmount();
    void setPlaces(int places);

    NoteKind kind_;
    bool syncing_ = false;
    QLabel* mark_ = nullptr;         // the cancelled mark of a loaded note
};

// TCreditNote and TDebitNote: a new note to a customer, a vendor or (a
// credit note) a cash or bank account.
class NoteIssueForm : public NoteFormBase {
    Q_OBJECT
public:
    NoteIssueForm(NoteKind kind, QWidget* parent);

    QPushButton *B1, *B3, *B4;  // save, print the last note again, close

    void B1Click();
    void B3Click();
    void RBClick(NoteParty party);

    // The note saved last whose print failed; none once it printed.
    const std::optional<NotePrintData>& unprinted() const { return unprinted_; }

protected:
    void FormShow() override;

private:
    std::optional<NotePrintData> unprinted_;
};

// TModifyCreditNote and TModifyDebitNote: a saved note loaded by its
// number, modified, cancelled or printed again.
class NoteChangeForm : public NoteFormBase {
    Q_OBJECT
public:
    NoteChangeForm(NoteKind kind, QWidget* parent);

    QCheckBox* chk1;                                    // print after a modification
    QPushButton *sBitBtn1, *B2, *sBitBtn2, *sBitBtn3;   // modify, cancel, print, close

    void L1Exit();
    void B1Click();
    void B2Click();
    void B3Click();

    // Opens the note whose document number (six digits) a statement line
    // carries, in the line's currency and at the statement's decimals, as
    // the customer statement does on a note's line.
    Q_INVOKABLE void openFromStatement(const QString& docno, const QString& currency, int places);

    const std::optional<LoadedNote>& loaded() const { return loaded_; }

protected:
    void FormShow() override;

private:
    void clearLoaded();
    // After a modification: the number, the party, the amount, the words
    // and the statement emptied, the cursor on the party.
    void emptyAfterModify();
    std::optional<LoadedNote> loaded_;
};

} // namespace settlements
