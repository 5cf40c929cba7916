// The dates a document may carry: one rule for the date boxes of the forms
// and for the saves of the documents, so that no way round a form keeps a
// date its box refuses.
#pragma once

#include <QDate>
#include <QString>

namespace vclock {

// A document's date (a voucher's, an invoice's, an entry's, an opening's)
// lies in this century's past or at most a year ahead: from 01/01/2000 to
// a year after `today`. A date beyond is a slip ("85" typed for 2085, a
// year typed with a digit too many or too few), never a document's.
inline QDate firstDocumentDate() { return QDate(2000, 1, 1); }
bool withinDocumentReach(const QDate& date, const QDate& today);
// The words a document's date beyond that reach is refused with.
QString farDateRefusal(const QDate& date, const QDate& today);
// The words a date that cannot lie ahead (a birth, a ticket's issue, a
// refund request's receipt) is refused with when it comes after today.
QString futureDateRefusal(const QDate& date);

// The day a date box and a document's save hold their dates to: the
// server's, as the saves stamp their rows, whatever the workstation's own
// clock says late in the evening.
QDate documentToday();

} // namespace vclock
