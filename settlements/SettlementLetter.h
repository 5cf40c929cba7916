// The settlement letter: the settlement's lines under the company's name,
// the number, the date, the party and the currency, with the sums of the
// amount columns and the finance department's signature. The settlement
// forms print it on a new settlement; the reprint prints a copy of a saved
// one ("نسخة من تسوية"), in one amount column for a foreign currency.
#pragma once

#include "platform/report/Report.h"
#include "shell/core/Money.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace settlements {

struct LetterLine {
    QString docno;
    QDate date;
    QString description;
    money::Amount first, second;  // debit and credit, or the amount alone
};

struct SettlementLetterData {
    bool copy = false;         // the reprint's copy
    QString office;            // PrnOfficeName
    QString number;
    QDate date;
    QString addressee;         // the party's name (a vendor's: name - account)
    QString account;           // the party's number
    QString currency;          // empty: no currency line
    bool oneColumn = false;    // a foreign-currency settlement
    QString firstHeading = QStringLiteral("مدين");
    QString secondHeading = QStringLiteral("دائن");
    bool secondSum = true;     // false: the second column is left empty (the copy's remarks), sum too
    int places = 3;
    QList<LetterLine> lines;
    QString operatorName;      // the copy: who printed it, and when
    QDateTime printedAt;
};

vrep::Report settlementLetter(const SettlementLetterData& letter);

} // namespace settlements
