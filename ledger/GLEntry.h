// The journal entry form: builds a manual journal entry line by line in the
// workstation's scratch table, shows the running totals, saves the balanced
// entry with its customer- and vendor-ledger rows, and loads an existing
// entry (of any writer) for modification or deletion.
//
// Other forms open it on a journal line this way:
//
//     auto* f = createForm("TGLEntry");     // or makeForm(GLEntry)
//     f->showEmbedded();
//     GLEntry->RB2->setChecked(true);      // modification mode
//     GLEntry->E8->setDate(line.xdate);
//     GLEntry->E1->setText(QString::number(line.entityNo));
//     GLEntry->E1Exit();                    // loads the entry
//
// The chart of accounts picker fills E3 and E4 (caller code 10).
#pragma once

#include "ledger/core/JournalEntry.h"
#include "platform/db/Db.h"
#include "platform/ui/Form.h"

#include <QString>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace vui {
class DateEdit;
class Grid;
} // namespace vui

class TGLEntry : public vui::Form {
    Q_OBJECT
public:
    explicit TGLEntry(QWidget* parent = nullptr);
    ~TGLEntry() override;

    // ---- components
    QRadioButton *RB1, *RB2;        // "جديد" / "تعديل"
    QComboBox *Edit6, *Edit7;       // branch number / branch name
    vui::DateEdit* E8;              // entry date
    QLineEdit* E1;                  // entry number
    QComboBox* XE7;                 // currency of the line
    QComboBox* XE77;                // hidden: each currency's rate to the local currency
    QLineEdit* Edit8;               // rate of the line
    QLineEdit* E2;                  // amount in the line's currency
    QLineEdit* Edit9;               // value in the local currency
    QComboBox *E3, *E4;             // account number / account name
    QToolButton* SpeedButton1;      // chart picker
    QLineEdit* Edit5;               // document number of the line
    QLineEdit* Edit3;               // explanation of the line
    QPushButton *BitBtn1, *BitBtn2; // add as debit / as credit
    vui::Grid* DBGrid1;             // the lines
    QLineEdit* E7;                  // explanation of the entry
    QLineEdit *Edit1, *Edit2, *Edit4; // debit total, credit total, difference
    QPushButton *B1, *B2, *BitBtn3, *btn1, *B3; // save, print, undo, delete, close
    QMenu* PopupMenu1;
    QAction *N_Debit, *N_Credit, *N_Save, *N_Chart, *N_Search, *N_Switch, *N_Exit;

    vdb::Query MyQuery1;            // the lines listed in DBGrid1

    // ---- form state
    QString SVS, SVSModify;         // the two scratch tables
    QString MohSajEntityNo, MohSaj1, MohSaj2; // the entry loaded for modification
    qint64 GenEntityNo = 0;         // number of the entry last saved
    QString GenEntityMonth;         // month of the entry last saved, loaded or deleted

    // ---- handlers
    void ShowSteps();               // fill the lists, propose the number, list the lines
    void SwitchMode();              // F2
    // Ticking RB1 (false) or RB2 (true): the caption of B1, the mode's
    // lines, and the show steps again.
    void SwitchModeTo(bool modification);
    void E1Exit();                  // loads the entry (modification mode)
    void E8Exit();
    void XE7Change();
    void XE7Exit();
    void E2Exit();
    void E3Exit();
    void E4Exit();
    void BitBtn1Click();            // debit line (F8)
    void BitBtn2Click();            // credit line (F9)
    void DBGrid1DblClick();         // take a line back
    void BitBtn3Click();            // undo
    void B1Click();                 // save (F12)
    void B2Click();                 // print
    void btn1Click();               // delete
    void B3Click();                 // close
    void SpeedButton1Click();       // chart picker, code 10 (F4)
    void ChartClick();              // chart editor (F5)

    bool modificationMode() const;
    // The table of the mode: SVS or SVSModify.
    QString modeTable() const;
    int places() const;
    // Recomputes the totals and their colours and lists the lines again.
    void CalcTotals();
    void ListLines();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void addLine(journal::Side side);
    bool computeLine(money::Amount& amount, money::Rate& rate, money::Amount& local);
    void clearLineBoxes();
    void proposeNumber();
    void setTotalsColour(bool balanced);
    void fillBranches();
    void fillCurrencies();
    void selectLocalCurrency();
    QDate today() const;
    journal::Posting posting() const;
    bool saveNew();
    bool saveModified();
    void openChart(int callerId);

    journal::EntryKey loaded_;      // the entry in SVSModify; invalid when none

    int loadedLines_ = 0;  // lines the loaded number had when it was loaded
    bool dying_ = false;
};

extern vui::FormRef<TGLEntry> GLEntry;
