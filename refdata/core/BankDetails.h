// The agency's bank accounts (`bankdetails`), which the customer invoices
// print under the title the clerk picks: the writes of the bank details
// form as plain functions, so that they run and are tested without a
// window.
//
// They are the agency's own settings, like the company settings beside them
// in the menu: only an administrator (level 4, the administrator's right
// A99 or the reserved administrator) adds, changes or deletes one, or a
// clerk could put his own account on the agency's invoices. Each write is
// one transaction with its audit rows, one per column changed, with the
// value before and after kept whole (core::WriteTraceChange).
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Outcome.h"

#include <QString>
#include <QStringList>

namespace bankdetails {

// The columns of a record, in the order of the form's boxes, and the boxes'
// captions.
const QStringList& columns();
const QStringList& captions();

// A record's values, one per column in columns()' order (missing ones are
// empty).
using Values = QStringList;

// Whether the operator may change the bank details, and the refusal of one
// who may not.
bool mayChange(const core::Context& ctx);
QString refusal();

// Why a write was refused (Outcome::reason); nothing was written.
enum class Refusal {
    None,
    NotAdministrator,
    TooLong,   // a value longer than its column: the message names the box
    NotFound,  // the record was deleted meanwhile
};

// The audit rows' operations.
QString addOperation();     // "اضافة بيانات مصرفية"
QString modifyOperation();  // "تعديل البيانات المصرفية"
QString deleteOperation();  // "حذف بيانات مصرفية"

// Adds a record; its key.
core::Outcome<qint64> add(const core::Context& ctx, const Values& values);
// Writes the record `id`, locked while its old values are read.
core::Outcome<> modify(const core::Context& ctx, qint64 id, const Values& values);
// Deletes the record `id`.
core::Outcome<> remove(const core::Context& ctx, qint64 id);

} // namespace bankdetails
