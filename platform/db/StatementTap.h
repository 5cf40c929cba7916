// For benches that replay the program's own statements from a plain client:
// sees the text of every statement a Query sends, as it is sent. Set it only
// while no other thread sends.
#pragma once

#include <QByteArray>

#include <functional>

namespace vdb {

class Connection;
using StatementTap = std::function<void(const Connection&, const QByteArray& text)>;
void setStatementTap(StatementTap tap);

} // namespace vdb
