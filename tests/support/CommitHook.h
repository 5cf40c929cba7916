// Takes the db layer's commit fault hook away at the end of a test, however
// the test ends.
#pragma once

#include "platform/db/Db.h"

namespace vtest {

struct CommitHookReset {
    CommitHookReset() = default;
    CommitHookReset(const CommitHookReset&) = delete;
    CommitHookReset& operator=(const CommitHookReset&) = delete;
    ~CommitHookReset() { vdb::setCommitFaultHook({}); }
};

} // namespace vtest
