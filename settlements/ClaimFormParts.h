// What the two claim windows (of services and of invoices) share: the claim
// letter's frame (the heading with the claim's number, addressee, account
// and date, the greeting and introduction, the lines, then the totals, the
// amount in words, the thanks and the finance department's signature), and
// the customer boxes kept in step.
#pragma once

#include "platform/report/DocumentReport.h"

#include <QList>
#include <QString>

class QComboBox;

namespace claims {

struct ClaimLetter {
    vrep::Letterhead letterhead;  // empty: the letter goes on the office's printed paper
    QString number;               // six digits
    QString addressee;            // "الســادة"
    QString account;              // the customer's number
    QString date;                 // the claim's date as printed
    QString intro;                // the introduction line
    QString remarks;
    vrep::Columns columns;
    QList<vrep::Cell> headings;
    QList<QList<vrep::Cell>> rows;
    QList<vrep::Cell> totals;     // under the columns
    QString words;                // the total in words; empty: none
};
vrep::Report claimLetterReport(const ClaimLetter& letter);

// The addressee of a claim: the printed name, " / " and the customer's name,
// or the customer's name alone.
QString addresseeLine(const QString& printedName, const QString& customerName);

// Fills the customer number and name boxes (number, name, kept in step);
// an operator below level 2 does not see the special customers.
void fillClaimCustomers(QComboBox* number, QComboBox* name, int operatorLevel);

} // namespace claims
