// "كشف حساب جهة" for correction: one customer's lines in one currency over
// a period with the running balances the ledger keeps on them
// (statements::stored), whose stored columns may be typed over in the grid
// and whose balances are recomputed on request (statements/core/
// CorrectionStatement.h): in full (F12) or from the last corrected line on
// (F10, and before every Arabic print). The selected lines go to the
// settlement, the cash sales invoice or the paid refund invoice; a line is
// deleted, a settlement undone or shown, and the statement printed in
// Arabic or English and exported.
#pragma once

#include "ledger/core/Settlements.h"
#include "shell/ReportWindow.h"
#include "statements/StatementFormParts.h"
#include "statements/StatementPrints.h"
#include "statements/core/Statement.h"

#include <QString>
#include <QVector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

class TComp_Rep3 : public reportui::ReportWindow {
    Q_OBJECT
public:
    explicit TComp_Rep3(QWidget* parent = nullptr);
    ~TComp_Rep3() override;

    QString Before;          // the opening of the last local-currency listing, as shown
    QString SVS;             // the workstation's settlement scratch table
    money::Amount XSum;      // what the last invoice was opened for
    const statements::Statement& statement() const { return statement_; }

    vui::DateEdit *DTP1, *DTP2;
    QCheckBox* CheckBox3;  // "العملة"
    QComboBox *ComboBox1, *cbbXE73;
    QComboBox *CB2, *CB1, *CB3, *CB4, *CB5;  // number, name, account, phone, e-mail
    QCheckBox* CheckBox4;  // "الجهة الاصلية"
    QComboBox *Edit2, *Edit3;  // the customer of origin: name, number
    QCheckBox* CB44;       // "الخدمة"
    QComboBox *ComboBox2, *ComboBox3;
    QCheckBox* CheckBox1;  // "الخطوط"
    QLineEdit *Edit1, *E2;
    QCheckBox* CheckBox2;  // "الفرع"
    QComboBox *CB66, *CB77;
    QRadioButton *RB2, *RB1, *RB3;
    QPushButton *BitBtn5, *BB1, *BitBtn2, *BitBtn6, *BitBtn4, *BitBtn3;
    vui::RowGrid* DBGrid1;
    QLabel *Label2, *L01, *Label3, *L02, *Label4, *L03;
    QMenu* PopupMenu1;
    QAction *N16, *N19, *N18, *N13, *N14, *N3, *qf1, *N4, *N6, *N8, *N1, *NE1, *EX1, *RF1, *All1, *N10;
    QAction* gridDelete;  // Ctrl+Delete in the grid

    // The listing.
    void BitBtn5Click();
    // The corrections of the stored balances, then the listing.
    void N3Click();
    void qf1Click();
    // Keeps only the listed lines of one status ("": all of them).
    void statusFilter(const QString& status);

    void BB1Click();
    void N16Click();
    void N19Click();
    void N18Click();
    void N8Click();
    void N14Click();
    void N6Click();
    // The Arabic statement, after the incremental correction.
    void N13Click();
    void BitBtn6Click();
    void BitBtn4Click();
    // Ctrl+Delete in the grid: the selected lines (or the current one).
    void DBGrid1Delete();

    // The statement's index of the current line and of the selected ones
    // (grid order); -1 / empty when none.
    // The line's document as the grid shows it (and its audit rows keep it).
    // Line `line` as the statement shows it, for a write to check it against.
    ledger::ShownLine shownLine(int line) const;
    QString shownDocument(int line) const;
    int currentLine() const;
    QList<int> selectedLines() const;

protected:
    void FormShow() override;
    // The form's keys: Esc closes it, Ctrl+Delete deletes in the grid, and
    // the keys of its menu items run them (F12, F10, Ctrl+F12, Ctrl+F3).
    bool FormKeyDown(QKeyEvent* event) override;

private:
    statements::Request request() const;
    bool localListing() const;
    // The current line for an operator of level 3 or more; -1 (told when
    // the level is short) otherwise.
    int lineOfLevel3() const;
    void correct(bool full);
    void clearListing();
    void showAgain(int keepRow = -1);
    void showRows();
    bool editLine(int row, int field, const QString& text);
    QString shown(const money::Amount& a) const;
    statements::ShownStatement shownStatement() const;

    statements::PartyBoxes parties_, origins_;
    statements::ViewButtons views_{};
    statements::Statement statement_;
    QVector<int> rows_;
    QString status_;
    int places_ = 3;
    bool local_ = true;  // the last listing was in the local currency
};

extern vui::FormRef<TComp_Rep3> Comp_Rep3;
