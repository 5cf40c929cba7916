// The printed debit or credit note: one A4 page with the note twice, one
// copy above the other, each in its frame with the company's letterhead
// and logo, the note's number, date, party, amount in figures and in words,
// its statement, the finance department's signature with the operator, and
// when it was printed. New notes and notes printed again from the modify
// forms print alike; a cancelled note carries the cancelled mark.
#pragma once

#include "platform/report/Report.h"
#include "settlements/core/Notes.h"
#include "shell/core/Context.h"
#include "shell/core/Money.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace settlements {

struct NotePrintData {
    NoteKind kind = NoteKind::Credit;
    QStringList arabicLines, arabicFonts, englishLines, englishFonts;  // the letterhead, four of each
    QByteArray logo;
    QString office;            // PrnOfficeName
    QString footer;
    QString number;            // six digits
    QDate date;
    QString partyNo, partyName, account;
    money::Amount amount;      // at the currency's places
    QString words;             // the amount in words
    QString statement;
    QString operatorLine;      // "AH - أحمد"
    QDateTime printedAt;
    bool cancelled = false;
    // The audit row of the print.
    QString auditOperation;
};

// A note's print with the company's letterhead, logo, office and footer;
// the caller fills the note's own values.
NotePrintData notePrint(const core::Context& ctx, NoteKind kind);

// "اشعار دائن" / "اشعار مدين".
QString noteTitle(NoteKind kind);

vrep::Report noteReport(const NotePrintData& note);

// Prints on the default printer without a preview; after the print, one
// audit row (its operation, the number, the party's name, the amount). A
// workstation that cannot print writes nothing and answers false: the note
// stays saved and can be printed again.
bool printNote(const core::Context& ctx, NotePrintData note);

} // namespace settlements
