// The customer statement "كشف حساب جهة": one customer's lines in one
// currency over a period, with the opening balance, each line's running
// balance, the period's credit, debit and final balance, the sales by pay
// type and the receipts by payment method. The show button gives the
// computed statement; forms that open it on a customer (caller codes 1 to
// 3, below) get the statement over the balances the ledger keeps, which a
// click on a column title sorts.
//
// Opening it on a customer: set the caller fields (as properties, for the
// forms below this folder, or through statements::openCustomerStatement)
// before the form is shown:
//   CallerCode 1: CallerAgencyID, callercurr, callerdecimalp and
//     callercasaformat; the last 30 days;
//   CallerCode 2: CallerAgencyID, CallerDate; that day;
//   CallerCode 3: CallerAgencyID, FrmCallerDate, ToCallerDate (and
//     callercurr for a row of another currency); that period.
// The form shows the statement as soon as it is shown.
#pragma once

#include <optional>

#include "shell/ReportWindow.h"
#include "statements/StatementFormParts.h"
#include "statements/StatementPrints.h"
#include "statements/core/Statement.h"

#include <QDate>
#include <QString>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

class TComp_Rep : public reportui::ReportWindow {
    Q_OBJECT
    Q_PROPERTY(int CallerCode MEMBER CallerCode)
    Q_PROPERTY(qlonglong CallerAgencyID MEMBER CallerAgencyID)
    Q_PROPERTY(QString callercurr MEMBER callercurr)
    Q_PROPERTY(int callerdecimalp MEMBER callerdecimalp)
    Q_PROPERTY(QString callercasaformat MEMBER callercasaformat)
    Q_PROPERTY(QDate CallerDate MEMBER CallerDate)
    Q_PROPERTY(QDate FrmCallerDate MEMBER FrmCallerDate)
    Q_PROPERTY(QDate ToCallerDate MEMBER ToCallerDate)
public:
    explicit TComp_Rep(QWidget* parent = nullptr);
    ~TComp_Rep() override;

    // ---- the caller fields
    int CallerCode = 0;
    qlonglong CallerAgencyID = 0;
    QString callercurr;
    int callerdecimalp = -1;
    QString callercasaformat;
    QDate CallerDate, FrmCallerDate, ToCallerDate;

    // ---- what a show leaves behind
    int CasaDecimalp = 3;
    QString CasaDecimalFormat;
    QString Before, xBefore;  // the opening, in the local currency and in the line's
    const statements::Statement& statement() const { return statement_; }

    vui::DateEdit *DTP1, *DTP2;
    QCheckBox* CheckBox3;  // "العملة"
    QComboBox *ComboBox1, *cbbXE73;
    QComboBox *CB2, *CB1, *CB3, *CB4, *CB5, *cbb1;  // number, name, account, phone, e-mail, maximum debt
    QCheckBox* CB44;       // "الخدمة"
    QComboBox *ComboBox2, *ComboBox3;
    QCheckBox* CheckBox2;  // "الفرع"
    QComboBox *CB66, *CB77;
    QCheckBox* CheckBox1;  // "الخطوط"
    QLineEdit *Edit1, *E2;
    QRadioButton *RB2, *RB1, *RB3;
    QPushButton *btn1, *BitBtn5, *BitBtn3;
    vui::RowGrid *DBGrid1, *dbgrd2, *dbgrd3;
    QLabel *Label7, *lblOpenBalance, *Label3, *L02, *Label2, *L01, *Label4, *L03;
    QMenu* PopupMenu1;
    QAction *N6, *N1, *NE1, *EX1, *RF1, *All1, *N10;
    // ---- actions on lines
    QPushButton* BB1;                   // "تسوية"
    QAction *N18, *N14, *N8;            // delete a line, show its settlement, undo it
    QAction *N16, *N13;                 // cash sales invoice, new invoice of the selected lines

    // The computed statement (the show button).
    void btn1Click();
    // The statement over the stored balances, for the callers.
    void BitBtn5Click();
    // A click on a column title: the stored-balance statement again, in
    // that column's order, the column marked.
    void DBGrid1TitleClick(int column);
    // Keeps only the shown lines of one status ("": all of them).
    void statusFilter(const QString& status);
    void N6Click();
    // Opens the document behind the current line, after its rights.
    void DBGrid1DblClick();
    // Hands the selected lines to the settlement form.
    void BB1Click();
    void N14Click();
    void N18Click();
    void N8Click();
    void N13Click();
    void N16Click();

    // ---- the statement report, its PDF and mail; the printouts, the workbook
    // (statements/Comp_RepOutputs.cpp)
    QPushButton *BitBtn7, *BitBtn4, *BitBtn6;  // "طباعة", "بريد الكتروني", "Statement"
    QAction *SavetoPDF1, *N21, *N4, *previewMail;
    QString FullFileName;   // the PDF the last export wrote; empty when it wrote none
    QString GenFolderName;  // its day folder, "yyyymmdd"
    QString desktopFolder;  // where the PDF folder goes; empty: the operator's desktop
    QStringList mmo1;       // the mail's status texts
    // The statement report in the preview, with its mail action.
    void BitBtn7Click();
    // Mails the previewed statement report to the customer.
    void previewMailClick();
    // The statement PDF of that customer and period into the day folder;
    // FullFileName is the file written, or empty.
    void SaveRepAsPDF(const statements::PartyEntry& party, const QString& xcurr, const QDate& D1, const QDate& D2);
    // The year's statement up to today as a PDF, mailed to the customer.
    void BitBtn4Click();
    void CallBack(TSender* Sender, const QString& AMessage);
    void SavetoPDF1Click();
    // Shows the statement anew and previews the Arabic statement.
    void BitBtn2Click();
    void BitBtn6Click();
    void N21Click();
    void N4Click();

protected:
    void FormShow() override;

private:
    void ComboBox1Exit();
    statements::Request request(statements::Amounts amounts) const;
    bool customerChosen();
    void showLines(bool localColumns);
    void showStored(const QString& sortColumn);
    void showSummaries(bool sales, bool partyAmounts);
    QString shown(const money::Amount& a) const;

    void makeOutputs();
    statements::ShownStatement shownStatement() const;
    statements::PartyEntry typedParty() const;
    vrep::Document statementDocument() const;

    statements::CustomerBoxes boxes_;
    statements::PartyBoxes& parties_ = boxes_.parties;
    statements::ViewButtons views_{};
    statements::Statement statement_;
    QVector<int> rows_;
    QString status_;
    QList<statements::PayTypeSum> sales_;
    QList<statements::MethodSum> receipts_;
    int places_ = 3;
    int sortedColumn_ = -1;
    bool storedShown_ = false;  // the last show was over the stored balances
    bool shownAny_ = false;     // a statement is on screen (none before the first show)
    bool registrationShown_ = false;  // the second column shows the registration number
    bool traceShows_ = true;    // a show writes its audit row (not when an action reads it again)
    // The places of the format a caller passed, kept until a currency is chosen.
    std::optional<int> callerPlaces_;
    int shownPlaces() const;

    // The statement's index of the current line and of the selected ones
    // (grid order); -1 / empty when none.
    int currentLine() const;
    QList<int> selectedLines() const;
    void showAgain();
    // The second column: the registration number or the TR.
    void showRegistration(bool registration);
};

extern vui::FormRef<TComp_Rep> Comp_Rep;

namespace statements {

// A customer's statement as another form opens it on a row: the caller code
// with the values it takes (see TComp_Rep). Shown at once; the caller tests
// the operator's right first where its own rules say so.
struct CustomerCall {
    int code = 1;
    qint64 customer = 0;
    QString currency;  // codes 1 and 3
    int decimals = -1; // code 1: the caller's places; -1: the currency's
    QDate day;         // code 2
    QDate from, to;    // code 3
};
TComp_Rep* openCustomerStatement(const CustomerCall& call);

} // namespace statements
