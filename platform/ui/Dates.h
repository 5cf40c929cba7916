// Dates as the program shows and reads them: day/month/year.
#pragma once

#include <QDate>
#include <QDateEdit>
#include <QString>

class QObject;
class QValidator;

namespace vui {

// "dd/MM/yyyy"
QString dateFormat();
// "15/03/2025"; an invalid date gives "".
QString formatDate(const QDate& date);
// Reads "15/03/2025" (also "5/3/2025", and Arabic-Indic digits as typed on an
// Arabic keyboard); anything else gives an invalid date.
QDate parseDate(const QString& text);

// A date as an operator types it into a date box, day first: "1/11/2026",
// "01-11-2026", "01.11.26", "01112026", "011126", with Latin or Arabic-Indic
// digits. Only the day ("1", "01/"), or the day and the month ("1/11",
// "0111"), keep the rest of `current`; a two-digit year is of this century,
// or, when `latest` is given (a date that cannot lie ahead, such as a
// birth), of the century before where this one would put the date after
// `latest` and in a year beyond the one after `latest`'s: "15/03/85" is
// 15/03/1985 then, while "20/12/26" typed on 16/12/2026 stays 20/12/2026
// (a slip, to be refused as a date to come).
// Anything else (a day or month out of range, a year of one or three
// digits, an odd run of digits such as "1112026" that could be read two
// ways, a letter) reads as an invalid date.
QDate readTypedDate(const QString& typed, const QDate& current, const QDate& latest = QDate());
// The words a date box refuses `typed` with.
QString typedDateRefusal(const QString& typed);
// The words a past-only date box refuses a date after today with.
QString futureDateRefusal(const QDate& date);

// A document's date (a voucher's, an invoice's) lies in this century's past
// or at most a year ahead: from 01/01/2000 to a year after `today`.
inline QDate firstDocumentDate() { return QDate(2000, 1, 1); }
bool withinDocumentReach(const QDate& date, const QDate& today);
// The words a document's date box refuses a date beyond that reach with.
QString farDateRefusal(const QDate& date, const QDate& today);

// A date picker box showing dd/MM/yyyy, with a calendar; today's date by
// default (the workstation's clock). It runs left to right also on a
// right-to-left form.
//
// What the operator types is read whole, as readTypedDate reads it: the box
// shows the keys as they are typed (digits that fit the section the cursor
// is in replace that section; a separator or more digits make a whole date,
// day first, wherever the cursor was) and takes the date
// when the operator moves on (Tab, Enter, an arrow key, another box, the
// mouse). A text that is no date is refused in words, and the box goes back
// to the date it held; a Tab or Enter then stays in the box. The handlers
// of the box (on leaving it, on Enter) see the date typed.
class DateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);
    explicit DateEdit(const QDate& date, QWidget* parent = nullptr);

    // True while keys typed are waiting to be read.
    bool typing() const { return typing_; }

    // A box of a date that cannot lie ahead (a birth, a passport's issue):
    // a two-digit year typed takes the last century where this one would
    // put the date after today, and a date typed after today is refused in
    // words. The dates the program sets are kept as they are.
    void setPastOnly(bool pastOnly) { pastOnly_ = pastOnly; }
    bool pastOnly() const { return pastOnly_; }

    // A box of a document's date (a voucher, an invoice): a date typed
    // beyond withinDocumentReach ("85" read as 2085, a year before 2000)
    // is refused in words, and the box keeps the date it held.
    void setDocumentDate(bool document) { document_ = document; }
    bool documentDate() const { return document_; }

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    friend class DateTyping;
    // Keys and focus changes, seen before any other watcher of the box.
    bool watch(QEvent* event);
    void startTyping();
    void showTyped();
    QString typedText() const;
    // Takes what was typed: true when it was a date (or nothing was typed),
    // false after its refusal, with the box back at the date it held.
    bool settle();
    void endTyping();
    void cancelTyping();

    QObject* watcher_ = nullptr;
    bool typing_ = false;
    bool pastOnly_ = false;
    bool document_ = false;
    QString prefix_;    // the sections before the one typing began in, as shown
    int sectionWidth_ = 2;
    QString typed_;
    QDate before_;
    const QValidator* checker_ = nullptr;
};

} // namespace vui
