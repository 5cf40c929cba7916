// The customer statements by invoices (the ledger `invmovement`):
//   TInvComp_Rep "كشف حساب جهة بالفواتير": a customer's lines in one
//     currency over a period with their stored balances, the debit and the
//     credit side, "ضبط" (the stored balances repaired), the settlement by
//     invoices of the chosen lines, its undo, the deletion of a line, the
//     invoice behind a line, the print and the workbook;
//   TInvComp_Rep88 "كشف حساب جهة بالفواتير بالعملة": the same in one
//     chosen currency with its opening; every show repairs the balances of
//     that customer and currency first;
//   TInvComp_Rep2 "حساب جهة بالفواتير مفصل": the customer's invoice lines
//     over the period with their total; its "ضبط" repairs the customer's
//     balances in every currency. It lists invoice lines, which carry no
//     settlement, so it offers neither the settlement nor its undo.
// The figures come from statements/core/InvoiceStatements.h.
#pragma once

#include "shell/ReportWindow.h"
#include "statements/StatementFormParts.h"
#include "statements/core/InvoiceStatements.h"

#include <QString>
#include <QVector>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;

class TInvComp_Rep : public reportui::ReportWindow {
    Q_OBJECT
public:
    explicit TInvComp_Rep(QWidget* parent = nullptr);

    QString SVS;     // the workstation's settlement table
    QString Before;  // the opening as the print shows it; empty until a view sets it
    const statements::Statement& statement() const { return statement_; }
    const statements::InvoiceDetails& details() const { return details_; }

    vui::DateEdit *DTP1, *DTP2;
    QComboBox *CB2, *CB1, *CB3;  // customer number, name, account (hidden)
    QComboBox* cbbXE7;           // "العملة" (TInvComp_Rep88: E7)
    QLabel* currencyLabel;
    QRadioButton *RB1, *RB2;     // unsettled lines, every line
    QPushButton *BitBtn5, *BB1, *BitBtn2, *BitBtn3;  // show, settle, print, close
    vui::RowGrid* DBGrid2;
    QLabel *L01, *L02, *L03;     // credit, debit, final balance
    QMenu* PopupMenu1;
    QAction *N1, *Excel1, *N3, *N4, *N5, *N6, *N7, *N8;  // delete, Excel, side, debit side, credit side,
                                                          // "ضبط", customer search, undo

    void BitBtn5Click();
    void N6Click();   // "ضبط"
    void sideClick(bool debitSide);
    void BB1Click();
    void N8Click();
    void N1Click();
    void BitBtn2Click();
    void Excel1Click();
    void DBGrid2DblClick();
    void N7Click();

protected:
    enum class Kind { Statement, InCurrency, Detailed };
    TInvComp_Rep(Kind kind, QWidget* parent);
    void FormShow() override;

private:
    void CB1Exit();
    bool customerChosen();
    statements::Request request() const;
    void showStatement();
    void showDetails();
    void showSide(bool debitSide);
    void showAgain();
    void showLines();
    QString shown(const money::Amount& a) const;
    int currentLine() const;
    QList<int> selectedLines() const;
    vrep::Report report() const;

    Kind kind_;
    statements::PartyBoxes parties_;
    statements::Statement statement_;
    statements::InvoiceDetails details_;
    QVector<int> rows_;
    int places_ = 3;
    enum class Shown { None, Statement, DebitSide, CreditSide } shown_ = Shown::None;
    // The lines of the statement or side view `which` read into statement_;
    // false when refused.
    bool readLines(Shown which);
};

class TInvComp_Rep88 : public TInvComp_Rep {
    Q_OBJECT
public:
    explicit TInvComp_Rep88(QWidget* parent = nullptr);
    QComboBox* E7;
};

class TInvComp_Rep2 : public TInvComp_Rep {
    Q_OBJECT
public:
    explicit TInvComp_Rep2(QWidget* parent = nullptr);
};

extern vui::FormRef<TInvComp_Rep> InvComp_Rep;
extern vui::FormRef<TInvComp_Rep88> InvComp_Rep88;
extern vui::FormRef<TInvComp_Rep2> InvComp_Rep2;
