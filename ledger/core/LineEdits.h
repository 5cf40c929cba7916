// Corrections typed over a customer's ledger lines one column at a time,
// and deletions of lines, as the statement for correction makes them: the
// stored columns its grid lists may be typed over, one line and one column
// per save. Values are read from the typed text by the column's kind (a
// date, an amount, a rate, a whole number, a mark, a text) and refused,
// with nothing written, when they do not read as one. A line that moved
// since it was listed is refused too.
#pragma once

#include "ledger/core/Settlements.h"
#include "shell/core/Context.h"
#include "shell/core/Outcome.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace ledger {

// The stored columns of `agentmove` a correction may type over. Computed
// figures (the credit with the extra commission, the document with its
// carrier) and the key are not among them.
enum class LineField {
    Date,            // XDate
    TR,              // tr
    Currency,        // xcurr
    Document,        // Docno
    Description,     // paxname
    Amount,          // amount, in the line's currency
    Rate,            // xrate
    Debit,           // Debit
    Balance,         // Balance, the stored running balance
    FormerCustomer,  // oldagentid
    Settlement,      // compromise
    Remarks,         // Remarks
    Settled,         // applyx (a mark)
    Corrected,       // adj (a mark)
};

// The column's name in `agentmove`.
QString fieldColumn(LineField field);

inline const char* const kBadValue = "القيمة المدخلة غير صحيحة";
inline const char* const kLineGone = "هذا السجل غير موجود";
inline const char* const kNoRight = "لاتوجد لديك صلاحية";
// The audit row of an edited cell: this, then the column's name.
inline const char* const kEditedLine = "تعديل في كشف حساب ";

// Whether the operator may rewrite or delete lines here: what the
// statement's own delete asks, level 3 (kNoLevel) and the right to delete
// records (kNoRight). editCustomerLine and deleteCustomerLines refuse the
// same; a form asks first, before its own questions.
core::Outcome<> mayCorrectLines(const core::Context& ctx);

// Writes `text`, read by the column's kind at `places` for amounts, into
// line `sn`, in one transaction, with one audit row when the value changed
// (kEditedLine and the column; the line's document, the value it had, the
// value it has, the line's key as the serial). Refused, with nothing
// written, for an operator below level 3 or without the right to delete
// records (what the statement's own delete asks), for a value that does not
// read as the column's kind, a line that is not there, and an edit the
// ledger's guard refuses (changeCustomerRows: a settlement that would no
// longer net to zero, marks that disagree, a claim asking another figure),
// naming the settlement or the claim.
core::Outcome<> editCustomerLine(const core::Context& ctx, qint64 sn, LineField field, const QString& text,
                                 int places);
// The same for a line as a statement showed it: refused, with nothing
// written, when the locked line no longer stands on the shown customer, or
// no longer has the shown document and amount (shownLineRefusal).
core::Outcome<> editCustomerLine(const core::Context& ctx, qint64 sn, const ShownLine& shown, LineField field,
                                 const QString& text, int places);

struct DeletedLine {
    DeletedLine(qint64 line, QString document, std::optional<ShownLine> listed = std::nullopt)
        : sn(line), docno(std::move(document)), shown(std::move(listed))
    {
    }
    qint64 sn = 0;
    QString docno;  // as the statement shows it (audit rows)
    // The line as the statement listed it; when set, a line that no longer
    // matches it is refused and nothing is deleted (shownLineRefusal).
    std::optional<ShownLine> shown;
};

// Deletes the lines in one transaction, one audit row each ("حذف من كشف
// حساب", `details` the customer's name, the document, the line's key as
// the serial), for an operator of level 3 or more with the right to delete
// records. The lines are locked at once, in ascending key order. A line of
// a settlement
// is refused, naming the settlement, and then nothing is deleted: the rest
// of the settlement would stay marked without balancing. Answers the lines
// deleted.
core::Outcome<int> deleteCustomerLines(const core::Context& ctx, const QList<DeletedLine>& lines,
                                       const QString& details);

} // namespace ledger
