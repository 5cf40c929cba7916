// The conflicts (deadlocks, lock waits given up) that the saves of the
// calling thread met and ran again (vdb::runInTransaction), beside
// vdb::retryCount(), the process's: a caller running several workstations
// on threads of their own tells by it whose save met one.
#pragma once

#include <QString>

namespace vdb {

long long threadRetryCount();
// What the server said of the last such conflict on this thread (empty:
// none yet), so that one met can be named.
QString threadLastConflict();

} // namespace vdb
