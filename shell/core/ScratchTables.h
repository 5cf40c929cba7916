// A workstation's scratch tables: a template table of the company's script
// and one copy per workstation, named by the template's name and the
// workstation's suffix (GenTempFileNo). The name is written into SQL, so the
// suffix must be letters and digits only.
#pragma once

#include <QString>

namespace vdb {
class Connection;
}

namespace core {

// "temprfrequest" + "01"; std::invalid_argument for a suffix that is not
// letters and digits.
QString scratchTableName(const QString& base, const QString& suffix);
// Makes the workstation's table like its template when it is missing.
// Outside a transaction (the statement would end it): std::logic_error.
void ensureScratchTable(vdb::Connection& company, const QString& base, const QString& suffix);

} // namespace core
