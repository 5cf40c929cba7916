// The customer statement of installation 172, "كشف حساب جهة": one
// customer's lines in one currency over a period, in one of three views,
// with the running balance the ledger keeps on each line. In the local
// currency it shows debit, credit and the stored balance with the period's
// totals; in another currency the line amounts with the previous balance,
// the period's movement and the final balance. The filters (service,
// airline, branch) narrow the lines and the figures alike; the source
// customer narrows the lines only. F12 repairs the stored balances of the
// customer in full, F10 from the last line repaired on; the pop-up acts on
// the lines (settle, undo, delete, open, show the settlement, invoice).
//
// The prints, the PDF and the mail are the output hooks below
// (statements/Comp_RepPelmarOutputs.cpp); each runs over the statement the
// last Show left (statement(), the shown rows, Before and the boxes).
#pragma once

#include <optional>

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
class TSender;

class TComp_RepPelmar : public reportui::ReportWindow {
    Q_OBJECT
public:
    explicit TComp_RepPelmar(QWidget* parent = nullptr);
    ~TComp_RepPelmar() override;

    // ---- what a Show leaves behind
    QString Before;            // the opening of the last local Show, as shown
    int CasaDecimalp = 3;
    QString CasaDecimalFormat;
    QString SVS;               // the workstation's settlement scratch table
    int PrevCoIndex = 0;       // the column last sorted on
    QString zagencyid, zagencyname, zagencyphone, zagencyemail, zagencygl;
    QString FullFileName, GenFolderName;
    const statements::Statement& statement() const { return statement_; }
    // The statement's lines in the grid's order (the status filter applied).
    const QVector<int>& shownLines() const { return rows_; }
    // Whether the last Show was in the local currency.
    bool localShown() const { return localShown_; }

    vui::DateEdit *DTP1, *DTP2;
    QCheckBox* CheckBox3;  // "العملة"
    QComboBox *ComboBox1, *cbbXE73;
    QComboBox *CB1, *CB2, *CB3, *CB4, *CB5;  // name, number, account, phone, e-mail
    QRadioButton *RB2, *RB1, *RB3;           // all, unsettled, settled
    QCheckBox* CB44;                         // "الخدمة"
    QComboBox *ComboBox2, *ComboBox3;
    QCheckBox* CheckBox1;                    // "الخطوط"
    QLineEdit *Edit1, *E2;
    QCheckBox* CheckBox2;                    // "الفرع"
    QComboBox *CB66, *CB77;
    QCheckBox* CheckBox4;                    // "الجهة الاصلية"
    QComboBox *Edit3, *Edit2;                // source customer: number, name
    QPushButton *BitBtn5, *BB1, *BitBtn4, *BitBtn7, *BitBtn6, *BitBtn2, *BitBtn3;
    vui::RowGrid* DBGrid1;
    QLabel *Label3, *L02, *Label2, *L01, *Label4, *L03;
    QMenu* PopupMenu1;
    QAction *N18, *N21, *N13, *N14, *N3, *qf1, *N4, *N6, *SavetoPDF1, *N8, *N1, *NE1, *EX1, *RF1, *All1, *N10;

    // The Show.
    void BitBtn5Click();
    // A click on a column title: the last Show's lines in that column's order.
    void DBGrid1TitleClick(int column);
    // Keeps only the shown lines of one status ("": all of them).
    void statusFilter(const QString& status);

    // ---- the stored balances
    // Full repair of the customer's stored balances in the box's currency
    // (each currency on its own when the box is empty) and the view.
    void Correct_CA_Balance(const QString& AgencyID);
    // Incremental repair: the lines not repaired yet, after the last one.
    void Correct_CA_Balance_Adj(const QString& AgencyID);
    void N3Click();   // F12: full repair, then the Show
    void qf1Click();  // F10: incremental repair, then the Show

    // ---- actions on lines
    void BB1Click();         // settle the selected lines
    void N8Click();          // undo the current line's settlement
    void N18Click();         // delete the current line
    void DBGrid1DblClick();  // open the current line's document
    void N14Click();         // show the current line's settlement
    void N13Click();         // invoice the selected lines
    void N6Click();          // customer search

    // ---- the outputs (statements/Comp_RepPelmarOutputs.cpp)
    void printArabic();          // the Arabic statement (hidden BitBtn2, "Print")
    void printEnglish();         // "Statement": the English statement in a foreign currency
    void printByRegistration();  // "تحميعي": the summary by registration number
    void printReport();          // "طباعة": the statement report
    void exportSheet();          // "الى الاكسل"
    void savePdf();              // the statement as a PDF in the day's folder (FullFileName)
    void mailReminder();         // "بريد الكتروني"
    // The statement report's preview: its mail action.
    void previewMailClick();
    // A status text of a mail on its way.
    void CallBack(TSender* Sender, const QString& AMessage);
    QAction* previewMail = nullptr;
    QStringList mmo1;            // the mail's status texts, out of sight
    QString desktopFolder;       // where "VantoroPDF" goes; empty: the operator's desktop

protected:
    void FormShow() override;

private:
    void makeOutputs();
    statements::ShownStatement shownStatement() const;
    statements::PartyEntry shownParty() const;
    void ComboBox1Exit();
    bool customerChosen();
    statements::Request request() const;
    void showLines();
    // After an undo or a delete: the shown lines read again, nothing else.
    void refreshLines();
    std::optional<statements::Request> shownRequest_;  // the last Show's
    QString shownSource_;
    void showFigures(statements::View view);
    void clearShown();
    QString shown(const money::Amount& a) const;
    int currentLine() const;
    QList<int> selectedLines() const;

    statements::CustomerBoxes boxes_;
    statements::PartyBoxes sources_;
    statements::ViewButtons views_{};
    statements::Statement statement_;
    QVector<int> rows_;
    QString status_;
    int places_ = 3;
    bool localShown_ = true;
};

extern vui::FormRef<TComp_RepPelmar> Comp_RepPelmar;
