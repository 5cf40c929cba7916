// The two code lists of the pilgrimage menu: nationalities (`nations`) and
// kinships (`Depts`), each a typed code with a name.
#pragma once

#include "platform/db/Db.h"

#include <QString>

namespace pilgrimage {

enum class List { Nations, Kinships };

QString table(List list);
QString codeColumn(List list);
QString nameColumn(List list);

enum class AddResult { Added, CodeTaken };
// Adds the code with its name unless the code is in use. An empty code or
// name, or a code longer than ten characters, raises std::invalid_argument.
AddResult add(vdb::Connection& company, List list, const QString& code, const QString& name);

// Removes the code; false when there is none.
bool remove(vdb::Connection& company, List list, const QString& code);

} // namespace pilgrimage
