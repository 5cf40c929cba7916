// The register of notes read for its list: the notes of a period, of one
// type, saved by one operator or to one party, with the name of each
// note's account. The list only reads.
#pragma once

#include "settlements/core/Notes.h"
#include "shell/core/Context.h"
#include "shell/core/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVector>

#include <optional>

namespace settlements {

// Which notes: all, the debit notes or the credit notes.
enum class NoteTypes { All, Debit, Credit };

// A party the list is narrowed to: its kind says which number it is (the
// customer number, the vendor code, or the account number of a cash or
// bank account), so the notes compared are the party's own.
struct RegisterParty {
    NoteParty kind = NoteParty::Customer;
    QString number;
};

struct RegisterFilter {
    QDate from, to;  // both ends included
    NoteTypes types = NoteTypes::All;
    QString operatorSign;                // empty: any operator
    std::optional<RegisterParty> party;  // none: any party
};

struct RegisterLine {
    qint64 number = 0;
    QDate date;
    qint64 party = 0;      // crdbtlist.agentid
    money::Amount amount;
    QString type;          // "Debit", "Credit"
    QString statement;
    QString userSign;
    int accountKind = 0;   // acctype
    QString account;       // GLAccno
    QString accountName;   // acclist.aname
    bool cancelled = false;
};

// The notes of the filter in date order. A note whose account is not in the
// chart is not listed (the name comes from the chart).
QList<RegisterLine> registerLines(const core::Context& ctx, const RegisterFilter& filter);

// "تم العثور على عدد 3 عملية ".
QString foundMessage(qsizetype count);

// The name of the party `number` of the kind: the customer's, the vendor's
// or the account's; empty when there is none.
QString partyName(const core::Context& ctx, NoteParty kind, const QString& number);

// The operator's name from the operators database; empty when no operator
// has the sign.
QString operatorName(const core::Context& ctx, const QString& sign);

// The name of the operator who signs `sign` as the login keeps it (the
// printed note's operator); empty when none.
QString loginName(const core::Context& ctx, const QString& sign);

// The title of the printed list by the types listed.
QString registerTitle(NoteTypes types);

// The shown word of a cancelled note.
// A note's type as the list shows it, in Arabic ("مدين", "دائن"); the
// register keeps "Debit" and "Credit", which the export writes as stored.
QString shownType(const QString& stored);
QString cancelledWord();

// The rows of the export: number, date, amount, type, party number,
// account name, statement, operator.
QVector<QVariantList> registerExportRows(const QList<RegisterLine>& lines);

} // namespace settlements
