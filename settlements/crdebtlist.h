// "قائمة بالاشعارات": the debit and credit notes of a period from their
// register, narrowed to one type, to the notes of one operator or of one
// party (customer, vendor or account, each by its own number), with their
// count, the printed list and its export. The window only reads.
#pragma once

#include "platform/report/Report.h"
#include "settlements/core/NoteRegister.h"
#include "shell/ReportWindow.h"

#include <QDateTime>
#include <QList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vui {
class DateEdit;
class RowGrid;
} // namespace vui

namespace settlements {

// The printed list: A4 portrait, one line per note, the amount blank where
// it shows as the company's zero.
vrep::Report registerReport(const QList<RegisterLine>& lines, NoteTypes types, const QString& office,
                            const QDate& from, const QDate& to, const QDateTime& printedAt, const QString& zero);

} // namespace settlements

class Tcrdebtlist : public reportui::ReportWindow {
    Q_OBJECT
public:
    explicit Tcrdebtlist(QWidget* parent = nullptr);

    vui::DateEdit *DTP1, *DTP2;
    QRadioButton *RB1, *RB2, *RB3;       // all, debit notes, credit notes
    QCheckBox* CB4;                      // by operator
    QLineEdit *Edit1, *Edit2;            // the operator's sign and name
    QCheckBox* CB5;                      // by party
    QComboBox* cbbPartyKind;             // customer, vendor, account
    QLineEdit *Edit4, *Edit5;            // the party's number and name
    QPushButton *B1, *B2, *BitBtn1, *B3; // show, print, to the spreadsheet, close
    vui::RowGrid* DB2;

    void B1Click();
    void B2Click();
    void BitBtn1Click();
    void Edit1Exit();
    void Edit4Exit();

    const QList<settlements::RegisterLine>& lines() const { return lines_; }
    // The count message of the last show.
    const QString& lastMessage() const { return lastMessage_; }

protected:
    void FormShow() override;

private:
    settlements::NoteTypes types() const;
    settlements::NoteParty partyKind() const;

    QList<settlements::RegisterLine> lines_;
    bool shown_ = false;
    settlements::NoteTypes shownTypes_ = settlements::NoteTypes::All;
    QDate from_, to_;
    QString lastMessage_;
};

extern vui::FormRef<Tcrdebtlist> crdebtlist;
