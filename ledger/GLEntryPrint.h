// The journal voucher: a journal entry printed on one A4 page per page of
// lines, with the office's header, the entry's number and date, its lines,
// its totals, its explanation and three signature places.
#pragma once

#include "platform/db/Db.h"
#include "platform/report/Report.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

namespace glprint {

struct VoucherLine {
    QString debit;        // as listed on the form
    QString credit;
    QString accountName;
    QString explanation;  // the line's own explanation
    QString docNo;
    QString accNo;
};

struct Voucher {
    QString officeName;    // PrnOfficeName
    QString officeFooter;  // PrnOfficeFooter
    qint64 entityNo = 0;
    QDate date;
    QString explanation;   // the entry's explanation
    QList<VoucherLine> lines;
    QString debitTotal;    // the texts of the form's totals
    QString creditTotal;
    QByteArray logo;       // an encoded picture; empty for none
};

// "05 / 03": the entry number with at least two digits and the month.
QString entryLabel(qint64 entityNo, const QDate& date);

// The lines of a scratch table as the form lists them (lines whose account
// is in the chart, in the order they were added), amounts at `places`.
QList<VoucherLine> readLines(vdb::Connection& company, const QString& scratchTable, int places);

vrep::Report voucherReport(const Voucher& voucher);

// What every printed journal entry shares (this voucher and the entries
// other documents print under their own heading): the lines' columns and
// headings, and the closing under the last line (the totals, the entry's
// explanation and the three signature places).
const vrep::Columns& entryColumns();
QList<vrep::Cell> entryHeadings();
void entryClosing(vrep::Band& band, const QString& debitTotal, const QString& creditTotal,
                  const QString& explanation);

// Prints on the default printer; when the workstation cannot print (no
// printer), the preview opens instead, from which the voucher can still be
// printed or saved as PDF.
void printVoucher(const Voucher& voucher);

} // namespace glprint
