// The account ledger: the journal lines of one posting account in one
// currency over a period, with the bank and cheque of the voucher behind
// each line, their totals, reconciliation marks with numbered tags, a
// balances view with a running balance over the account and the accounts
// below it, two printed reports and a spreadsheet export.
//
// Also the pieces the three ledger forms share: the tag check-list, the
// looks of the total boxes, the report heading, and the ways into the
// journal entry and the pick-lists.
#pragma once

#include "ledger/core/AccountLedger.h"
#include "platform/sheet/Sheet.h"
#include "platform/ui/Form.h"
#include "platform/ui/RowGrid.h"
#include "shell/ReportWindow.h"

#include <QDateTime>
#include <QLineEdit>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;

namespace vrep {
class Band;
}
namespace vui {
class DateEdit;
}

namespace ledgerui {

// A box listing the ticked items of a check-list ("0" to "12" for the
// tags), joined by " , "; clicking it (or Down, Space) drops the list down.
class CheckListEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CheckListEdit(const QStringList& items, QWidget* parent = nullptr);
    // Empties the list and its text, then lists `items`, none ticked.
    void setItems(const QStringList& items);
    int count() const;
    bool isChecked(int index) const;
    void setChecked(int index, bool checked);
    int checkedCount() const;
    QList<int> checkedIndexes() const;
    void showList();
    QFrame* popup() const { return popup_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updateText();
    QFrame* popup_;
    QListWidget* list_;
};

// Lime with blue text, or red with yellow text.
void applyLook(QLineEdit* box, accountledger::Look look);

// The report windows' kit, used by the ledger windows by these names.
using reportui::blankIfZero;
using reportui::clearLook;
using reportui::company;
using reportui::exportFailedText;
using reportui::exportRows;
using reportui::makeTotalBox;
using reportui::periodLine;
using reportui::places;
using reportui::today;
using reportui::zeroText;

// The account box takes digits, editing keys and one decimal point.
void makeAccountBox(QLineEdit* box);
// The heading of the ledger reports.
struct Heading {
    QString office;
    QString title;
    QString accNo;
    QString period;
    QDateTime printed;
    QString operatorName;  // empty: not printed
};

// Opens the journal entry on one entry for modification, embedded in the
// main window: tick the modification mode, set the date and the entry
// number, leave the number box. Null when the journal entry form is not
// part of the program.
vui::Form* openJournalEntry(const QDate& xdate, int entityNo);
// The chart of accounts as a picker with the caller code of the receiving
// form, modally; false when the picker is not part of the program.
bool openChartPicker(int callerCode);
// The account search pick-list with its caller code, modally.
bool openAccountSearch(int place);

} // namespace ledgerui

class TAnalysis_Acc_Move : public reportui::ReportWindow {
    Q_OBJECT
public:
    explicit TAnalysis_Acc_Move(QWidget* parent = nullptr);
    ~TAnalysis_Acc_Move() override;

    QLabel* lblAccNo;       // "رقم الحساب": opens the summary account inside this form
    QLineEdit* E1;
    QLineEdit* Edit4;
    QToolButton* SpeedButton1;
    vui::DateEdit* DTP1;
    vui::DateEdit* DTP2;
    QCheckBox* CheckBox1;   // "حسب التاريخ"
    QComboBox* cbb2;        // currency of the lines listed
    QComboBox* XE7;         // hidden: the local currency
    QRadioButton* rb1;      // "عرض الغير مسواة"
    QRadioButton* rb3;      // "عرض المسواة"
    QRadioButton* rb2;      // "عرض الكل"
    QCheckBox* chk1;        // "الوسم"
    ledgerui::CheckListEdit* edt4;
    QPushButton* B1;        // "عرض"
    QPushButton* BitBtn1;   // "الارصدة"
    QPushButton* B3;        // "طباعة"
    QPushButton* BitBtn2;   // "للإكسل"
    QPushButton* B4;        // "اغلاق"
    QLineEdit *Edit1, *Edit2, *Edit3;
    QLabel* lblSide;        // "مدين" / "دائن" beside the balance
    QLabel* lbl4;           // "القيود المسواة" / "الغير مسواة"
    QLineEdit *edt1, *edt2, *edt3;
    QStackedWidget* pages;
    vui::RowGrid* DBGrid2;  // the detailed list
    vui::RowGrid* DBGrid1;  // the balances view
    QMenu* PopupMenu1;
    QAction* N1;            // "تحديد / الغاء تحديد"
    QMenu* PopupMenu2;
    QAction* F41;           // "بحث في الدليل", F4
    QComboBox *EE6, *EE7;   // hidden, kept on the same index

    // ---- form state
    QString Rep = QStringLiteral("0");
    int NumberOfCheckedItems = 0;
    int SavePlace = -1;     // the line last marked, by its row key
    money::Amount GenBalance;

    accountledger::LedgerRequest request() const;
    const accountledger::Ledger& ledger() const { return ledger_; }
    const accountledger::Balances& balances() const { return balances_; }
    std::optional<accountledger::LedgerRequest> shownRequest() const { return shown_; }

    // ---- handlers
    void E1Exit();
    void B1Click();
    void BitBtn1Click();
    void N1Click();
    void B3Click();
    void BitBtn2Click();
    void DBGrid2DblClick();
    void SpeedButton1Click();
    void F41Click();
    void lblAccNoClick();
    void chk1Click();
    void edt4Exit();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // False, the refusal shown and nothing listed, when the ledger is refused.
    bool readLedger();
    void fillLedgerGrid();
    void readBalances();
    void printLedger();
    void printBalances();

    accountledger::Ledger ledger_;
    accountledger::Balances balances_;
    std::optional<accountledger::LedgerRequest> shown_;
    QString shownName_;
    struct BalancesRequest {
        QString prefix, name, currency;
        accountledger::Period period;
    };
    std::optional<BalancesRequest> balancesShown_;
};

extern vui::FormRef<TAnalysis_Acc_Move> Analysis_Acc_Move;
