// A refusal of the server that the program tells the operator in its own
// words: message() is what the operator is shown (such as the code of the
// write that failed), code() the server's code, and what() the told words
// followed by the server's own text, for the log. The error guard shows a
// database error's message when it is written in Arabic and logs what().
#pragma once

#include "platform/db/Db.h"

#include <string>

namespace vdb {

class ToldError : public DbError {
public:
    ToldError(const DbError& server, const QString& told)
        : DbError(server.code(), server.sqlState(), told),
          logged_((told + QStringLiteral(": ") + QString::fromUtf8(server.what())).toStdString())
    {
    }
    const char* what() const noexcept override { return logged_.c_str(); }

private:
    std::string logged_;
};

} // namespace vdb
