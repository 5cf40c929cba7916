// Takes the db layer's commit fault hook away at the end of a test, however
// the test ends; and a database whose save tokens keep no notes.
#pragma once

#include "platform/db/Db.h"

#include <gtest/gtest.h>

#include <optional>

namespace vtest {

struct CommitHookReset {
    CommitHookReset() = default;
    CommitHookReset(const CommitHookReset&) = delete;
    CommitHookReset& operator=(const CommitHookReset&) = delete;
    ~CommitHookReset() { vdb::setCommitFaultHook({}); }
};

// The database of `connection` as one made before save tokens kept notes,
// for the life of the object: the column goes, and the connection is closed
// so that it asks again when it reopens (and again once the column is back).
struct TokensWithoutNotes {
    explicit TokensWithoutNotes(vdb::Connection& connection) : c(connection)
    {
        c.execute(QStringLiteral("ALTER TABLE savetokens DROP COLUMN note"));
        c.close();
    }
    TokensWithoutNotes(const TokensWithoutNotes&) = delete;
    TokensWithoutNotes& operator=(const TokensWithoutNotes&) = delete;
    ~TokensWithoutNotes()
    {
        c.execute(QStringLiteral("ALTER TABLE savetokens ADD COLUMN note VARCHAR(255) NULL AFTER savedat"));
        c.close();
    }
    vdb::Connection& c;
};

// Runs `check` on the database of `connection` as it is, and again as one
// whose save tokens keep no notes; `fresh` before each.
template <class Fresh, class Check>
void withAndWithoutTokenNotes(vdb::Connection& connection, Fresh fresh, Check check)
{
    for (const bool notes : {true, false}) {
        SCOPED_TRACE(notes ? "tokens with notes" : "tokens without notes");
        fresh();
        std::optional<TokensWithoutNotes> without;
        if (!notes)
            without.emplace(connection);
        check();
    }
}

} // namespace vtest
