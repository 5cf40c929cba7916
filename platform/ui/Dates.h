// Dates as the program shows and reads them: day/month/year.
#pragma once

#include "platform/clock/DocumentDates.h"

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
// "0111"), keep the rest of `current`. A two-digit year is of this century
// where that puts it no later than the year after `latest`'s, and of the
// last century beyond: with `latest` today, "15/03/85" is 15/03/1985 and
// "01/01/27" typed in 2026 is 01/01/2027 ("20/12/26" typed on 16/12/2026
// stays 20/12/2026, a slip a past-only box refuses as a date to come).
// Without `latest` (a date that may lie years ahead, such as a passport's
// validity) a two-digit year is of this century.
// Anything else (a day or month out of range, a year of one or three
// digits, an odd run of digits such as "1112026" that could be read two
// ways, a letter) reads as an invalid date.
QDate readTypedDate(const QString& typed, const QDate& current, const QDate& latest = QDate());
// The words a date box refuses `typed` with.
QString typedDateRefusal(const QString& typed);

// A document's date lies from 01/01/2000 to a year after today; its box
// and its save refuse any other in the same words (platform/clock).
// A past-only box refuses a date after today in the words its save uses
// too; both hold their dates to the server's day (vclock::documentToday).
using vclock::farDateRefusal;
using vclock::firstDocumentDate;
using vclock::futureDateRefusal;
using vclock::withinDocumentReach;

// A date picker box showing dd/MM/yyyy, with a calendar; today's date by
// default (the workstation's clock). It runs left to right also on a
// right-to-left form.
//
// What the operator types is read whole, as readTypedDate reads it with
// today as its latest day ("85" is 1985, in a filter as in a document;
// setFarAhead aside): the box shows the keys as they are typed (digits that
// fit the section the cursor is in replace that section; a separator or
// more digits make a whole date, day first, wherever the cursor was) and
// takes the date when the operator moves on (Tab, Enter, an arrow key,
// another box, the mouse). A text that is no date is refused in words, and
// the box goes back to the date it held; a Tab or Enter then stays in the
// box. The handlers of the box (on leaving it, on Enter) see the date typed.
class DateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);
    explicit DateEdit(const QDate& date, QWidget* parent = nullptr);

    // True while keys typed are waiting to be read.
    bool typing() const { return typing_; }

    // A box of a date that cannot lie ahead (a birth, a passport's issue):
    // a date typed after today is refused in words. The dates the program
    // sets are kept as they are.
    void setPastOnly(bool pastOnly) { pastOnly_ = pastOnly; }
    bool pastOnly() const { return pastOnly_; }

    // A box of a date that may lie years ahead (a passport's or a residence
    // permit's validity): a two-digit year typed is of this century.
    void setFarAhead(bool farAhead) { farAhead_ = farAhead; }
    bool farAhead() const { return farAhead_; }

    // A box of a document's date (a voucher, an invoice, an entry, a note,
    // an opening): a date typed beyond withinDocumentReach ("85" read as
    // 1985, "2085", a year before 2000) is refused in words, and the box
    // keeps the date it held. The document's save refuses such a date too.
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
    bool farAhead_ = false;
    bool document_ = false;
    QString prefix_;    // the sections before the one typing began in, as shown
    int sectionWidth_ = 2;
    QString typed_;
    QDate before_;
    const QValidator* checker_ = nullptr;
};

} // namespace vui
