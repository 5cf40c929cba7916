// The balance lists: every customer's balance "ارصدة جميع الجهات" (with the
// opening balances, the carry-forward and the debt reminder), every
// vendor's balance "ارصدة جميع المزودين" (with its carry-forward), and the
// customers above their debt limit "الحد الاقصى للمديونية". The figures
// come from statements/core/Balances.h; a row opens its party's statement.
#pragma once

#include "shell/MailSender.h"
#include "shell/ReportWindow.h"
#include "statements/core/Balances.h"

#include <QString>
#include <QVector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class TComp_Madionia : public reportui::ReportWindow {
    Q_OBJECT
public:
    explicit TComp_Madionia(QWidget* parent = nullptr);

    int CasaDecimalp = 3;
    QString CasaDecimalFormat;
    // Where the reminder's statement PDF is written (its day folder below
    // it); empty: the operator's desktop.
    QString desktopFolder;
    const QVector<statements::PartyBalance>& rows() const { return rows_; }

    QRadioButton *RBB1, *RBB2;
    vui::DateEdit *DTP1, *DTP2, *dtp3;
    QComboBox *ComboBox1, *cbbXE73, *CB1, *CB2, *cbb3;
    QCheckBox *CheckBox1, *chk1, *chk2;
    QListWidget* cbb1x;
    QRadioButton *RG0, *RG2, *RG22, *RG222;
    QLineEdit* E2;
    QPushButton *B1, *BitBtn2, *BitBtn1, *BitBtn3;
    vui::RowGrid* DBGrid1;
    QPlainTextEdit* Memo1;
    QAction *N4, *N3, *AsOpenBalance1, *all1;

    void B1Click();
    // A click on a column title: the list in that column's order.
    void DBGrid1TitleClick(int column);
    void all1Click();
    void BitBtn2Click();
    void BitBtn1Click();
    void N3Click();
    void DBGrid1DblClick();
    void AsOpenBalance1Click();
    void N4Click();
    void CallBack(TSender* Sender, const QString& AMessage);

protected:
    void FormShow() override;

private:
    bool query(statements::BalanceQuery& q);
    void show(bool allParties);
    const statements::PartyBalance* current() const;

    QVector<statements::PartyBalance> rows_;
    QList<int> groupIds_;
    bool allParties_ = false;
};

class TVendorStatementAll : public reportui::ReportWindow {
    Q_OBJECT
public:
    explicit TVendorStatementAll(QWidget* parent = nullptr);

    int CasaDecimalp = 3;
    const QVector<statements::PartyBalance>& rows() const { return rows_; }

    QComboBox *ComboBox1, *cbbXE73, *CB11, *CB22, *cbb3;
    QLineEdit* Edit8;
    QCheckBox *chk1, *CheckBox1;
    vui::DateEdit* dtp2;
    QPushButton *B1, *B2, *B4, *B5;
    vui::RowGrid* DBGrid1;
    QAction *MnOpenBalance, *SavetoPDF1;

    void B1Click();
    void B2Click();
    void SavetoPDF1Click();
    void B4Click();
    void DBGrid1DblClick();
    void MnOpenBalanceClick();

protected:
    void FormShow() override;

private:
    statements::VendorBalanceQuery query() const;
    vrep::Report report() const;

    QVector<statements::PartyBalance> rows_;
    statements::VendorBalanceQuery shown_;
};

class TMaxDebitRep : public reportui::ReportWindow {
    Q_OBJECT
public:
    explicit TMaxDebitRep(QWidget* parent = nullptr);

    const QVector<statements::DebtOverLimit>& rows() const { return rows_; }

    vui::DateEdit* DTP2;
    QPushButton *B1, *BitBtn2, *BitBtn1, *BitBtn3;
    vui::RowGrid* DBGrid1;

    void B1Click();
    void BitBtn2Click();
    void BitBtn1Click();

protected:
    void FormShow() override;

private:
    QVector<statements::DebtOverLimit> rows_;
};

// Every customer's balance by invoices "ارصدة جميع الجهات بالفواتير": the
// sums of each customer's lines by invoices up to a day, the unsettled ones
// or all, optionally only the lines whose stored balance is at least or at
// most an amount; by customer number until a title is clicked.
class TinvComp_Madionia : public reportui::ReportWindow {
    Q_OBJECT
public:
    explicit TinvComp_Madionia(QWidget* parent = nullptr);

    const QVector<statements::PartyBalance>& rows() const { return rows_; }

    vui::DateEdit* DTP2;
    QRadioButton *RB1, *RB2, *RG2, *RG22;
    QLineEdit* E2;
    QPushButton *B1, *BitBtn2, *BitBtn3;
    vui::RowGrid* DBGrid1;

    void B1Click();
    void DBGrid1TitleClick(int column);
    void BitBtn2Click();

protected:
    void FormShow() override;

private:
    QVector<statements::PartyBalance> rows_;
    QString sortedBy_;
};

extern vui::FormRef<TComp_Madionia> Comp_Madionia;
extern vui::FormRef<TinvComp_Madionia> invComp_Madionia;
extern vui::FormRef<TVendorStatementAll> VendorStatementAll;
extern vui::FormRef<TMaxDebitRep> MaxDebitRep;

namespace statements {

// The reminder's attachment: the customer's statement from `from` to `to`
// as a PDF file in the day's folder under `desktop` (empty: the operator's
// desktop), or the refusal that kept it from being written.
core::Outcome<QString> reminderStatementPdf(const core::Context& ctx, const PartyBalance& row, const QDate& from,
                                            const QDate& to, const QString& desktop = {});

} // namespace statements
