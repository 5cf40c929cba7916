// "حركة الخزينة": the receipts, payments and incoming transfers of one cash
// box or bank account over a period, with the balance carried in, the
// period's totals and the closing balance; a line's voucher opened for
// modification, its audit rows, the cheque-number search, a re-sort by a
// title, the print and the export. The administrators' copy
// (TMoney_MovementAdmin) adds the period lock and draws locked lines in
// colours of their own. The fill, the search and the lock are window-free
// (cash/core/MoneyMovement.h); the window gathers its boxes, shows what
// comes back, and keeps the lines it read from the workstation's movement
// table for its grid, print and export.
#pragma once

#include "cash/core/MoneyMovement.h"
#include "cash/core/PostingRepair.h"
#include "platform/report/Report.h"
#include "shell/ReportWindow.h"

#include <QDateTime>
#include <QVector>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace vui {
class DateEdit;
class RowGrid;
} // namespace vui

namespace cash {

// What the print of a movement shows besides its lines.
struct MovementPrintHead {
    QString office;      // the office's name
    QString boxLine;     // the box's number, name and currency
    QDate from, to;
    QDateTime printedAt;
    int places = 3;      // the box currency's decimals
};

// "حركة الخزينة", A4 landscape: one line per listed line (a zero amount
// left blank), the five totals at the end.
vrep::Report movementReport(const QVector<MovementLine>& lines, const MovementTotals& totals,
                            const MovementPrintHead& head);

// The export's rows, from column B of row 6: the date (a date), then as
// texts the party, the voucher number, the receipt, the payment, the pay
// method, the cheque, the two statements, the operator and the status.
QVector<QVariantList> movementExportRows(const QVector<MovementLine>& lines, int places);

} // namespace cash

class TMoney_Movement : public reportui::ReportWindow {
    Q_OBJECT
public:
    explicit TMoney_Movement(QWidget* parent = nullptr);

    vui::DateEdit *DTP1, *DTP2;              // from, to
    QComboBox *EE6, *EE7, *XE7;              // box: number, name, currency (follows the box)
    QComboBox* cbbBoxCurr;                   // each box's currency (hidden; in step with EE6)
    QCheckBox* CheckBox3;                    // "خزينة": only the chosen box
    QCheckBox* CB4;                          // "حسب المشغل"
    QLineEdit *Edit1, *Edit2;                // the operator's sign and name
    QCheckBox* CheckBox2;                    // "الفرع"
    QComboBox *CB66, *CB77;                  // branch names, numbers (hidden; in step)
    QCheckBox* CheckBox1;                    // "رقم الحساب"
    QLineEdit *Edit4, *Edit5;                // the account and its name
    QCheckBox* RG3;                          // "طريقة الدفع"
    QComboBox* CB1;                          // the pay types
    QCheckBox* chk1;                         // "عملة الحساب"
    QComboBox *cbb1, *cbbXE73;               // currencies, their decimals (hidden; in step)
    QRadioButton *rbRB1, *rbRB2, *rbRB3;     // all, receipts, payments
    QLineEdit* Edit3;                        // cheque number
    QToolButton* SB5;                        // "تصفية حسب رقم الصك"
    QCheckBox* CB6;                          // "اسم المستلم" (the cashier; filters nothing)
    QLineEdit *Edit8, *Edit9;
    QPushButton *B1, *B2, *BitBtn3, *B3;     // show, print, to the spreadsheet, close
    vui::RowGrid* DB2;
    QLineEdit *lblBeforeB, *lblCurrR, *lblCurrP, *lblCurrB, *lblBalance;
    QMenu* PopupMenu1;
    QAction *N13, *N10, *a1, *N5;            // audit rows, party search, journal entry, close
    // The repairs of the current line's voucher, the journal of every line,
    // and the empty ledger accounts of receipts.
    QAction *N3, *N1, *N7, *InvalidIntegerVlaue1, *GenerateallEntryJournals1;

    int CasaDecimalp = 3;
    QString CasaDecimalFormat = QStringLiteral("0.000");
    int PrevCoIndex = 0;

    // The lines the grid shows (the cheque filter applied), in its order.
    QVector<cash::MovementLine> shownLines() const;
    const cash::MovementTotals& totals() const { return totals_; }
    cash::MovementSelection selection() const;

    void B1Click();
    void DB2TitleClick(int column);
    void SB5Click();
    void DB2DblClick();
    void N13Click();
    void N10Click();
    void a1Click();
    void B2Click();
    void BitBtn3Click();
    void N3Click();
    void N1Click();
    void N7Click();
    void InvalidIntegerVlaue1Click();
    void GenerateallEntryJournals1Click();
    // The places of the box currency in XE7, and their format.
    void takePlaces();
    // Leaving the box's number or name with a text that is none of the boxes.
    void boxExit(QComboBox* box);
    void Edit1Exit();
    void Edit4Exit();

protected:
    void FormShow() override;
    // The lock view lists the transfers with their own columns.
    virtual bool transferOwnColumns() const { return false; }
    // The lock view takes only the vendors' head "211" for a vendor posting.
    virtual cash::RepairView repairView() const { return cash::RepairView::Movement; }
    // Draws locked lines in the lock view's colours.
    void drawLocks();
    // A line of the grid, -1 for none.
    int currentLine() const;

private:
    bool fill(const QString& orderBy);
    void showLines();
    void showTotals();

    QVector<cash::MovementLine> lines_;
    QVector<int> shown_;          // indices into lines_ the grid shows
    bool chequeFilter_ = false;
    cash::MovementTotals totals_;
    int linePlaces_ = 3;          // the places the lines were read at
    QDate from_, to_;             // the period of the lines
    int sortedColumn_ = -1;       // the highlighted column, -1 before a re-sort
    bool syncing_ = false;
};

extern vui::FormRef<TMoney_Movement> Money_Movement;

// "حركة الخزينة" for administrators: the movement view with the period lock
// ("اقفال") and its undoing ("الغاء الاقفال") under the view's selections.
class TMoney_MovementAdmin : public TMoney_Movement {
    Q_OBJECT
public:
    explicit TMoney_MovementAdmin(QWidget* parent = nullptr);

    QPushButton *btnPost, *btnUnLock;

    void btnPostClick() { lockClick(true); }
    void btnUnLockClick() { lockClick(false); }

protected:
    bool transferOwnColumns() const override { return true; }
    cash::RepairView repairView() const override { return cash::RepairView::Admin; }

private:
    void lockClick(bool lock);
};

extern vui::FormRef<TMoney_MovementAdmin> Money_MovementAdmin;
