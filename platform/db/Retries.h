// The conflicts (deadlocks, lock waits given up) that the saves of the
// calling thread met and ran again (vdb::runInTransaction), beside
// vdb::retryCount(), the process's: a caller running several workstations
// on threads of their own tells by it whose save met one.
#pragma once

namespace vdb {

long long threadRetryCount();

} // namespace vdb
