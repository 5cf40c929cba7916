// Issuing staff (`operators` of the operators database) and their agent
// signs in the VIDECOM reservation system (`videcom` of the company
// database): the writes of the two staff forms as plain functions.
#pragma once

#include "platform/db/Db.h"
#include "shell/core/Context.h"
#include "shell/core/Outcome.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace staff {

// A staff number as stored: four digits with leading zeros ("7" gives
// "0007"); a text that is not one to four digits comes back unchanged.
QString fourDigits(const QString& number);

struct NewStaff {
    QString userid;    // four digits
    QString usersign;  // two letters, stored upper case
    QString username;
    int officeId = 0;  // the branch
};

enum class AddResult { Added, Duplicate };
// Adds a staff member unless a row has the same number and sign (either
// alone may repeat). A number that is not four digits or a sign that is not
// two letters raises std::invalid_argument. The audit row "اضافة موظف
// اصدار" (sign, branch, name) goes to the company database of `ctx`.
AddResult addStaff(vdb::Connection& ops, const core::Context& ctx, const NewStaff& s);

// The columns of a staff member's row the staff grids edit: `userid`,
// `usersign`, `username`, `officeID`, `vrsyl`, `vrsuz`.
const QStringList& editableColumns();
enum class EditResult { Edited, NoSuchStaff, BadNumber, BadSign, Duplicate, TooLong };
// Writes one of editableColumns() of the staff row `id`: a number is four
// digits (fewer get their leading zeros), a sign two letters (stored upper
// case), a text no longer than its column (as the operators database
// defines it), and no two rows share a number and a sign. A changed value
// writes its audit row "تعديل موظف اصدار" (the row's number and sign and the
// column, the old and the new value) into the company's trail of `ctx`, in
// the same transaction. A refusal (its reason an EditResult, its message the
// words to show, its focus the column) writes nothing.
core::Outcome<> editStaff(vdb::Connection& ops, const core::Context& ctx, int id, const QString& column,
                          const QVariant& value);
// The message of a refused edit.
QString editRefusalText(EditResult result);
// The caption of an editable column, as a refusal names its box.
QString columnCaption(const QString& column);

struct VidecomLink {
    int staffId = 0;      // operators.id
    int carrierId = 0;    // airlines.id
    QString agentSign;    // the staff member's sign in VIDECOM for the carrier
    QString carrierCode;  // airlines.CompID, the first digits of its tickets
    QString userSign;     // the staff member's issuing sign
    int branch = 0;       // the staff member's branch
};

enum class LinkResult { Added, Duplicate };
// Adds the link unless the carrier already has that agent sign (for any
// staff member): the imports find the staff member by agent sign and
// ticketing number, so one pair may name only one of them. A missing staff
// member or carrier or an empty agent sign raises std::invalid_argument.
LinkResult addLink(vdb::Connection& company, const VidecomLink& link);

// Removes the staff member's links on the carrier; the number removed.
int removeLinks(vdb::Connection& company, int staffId, int carrierId);

} // namespace staff
