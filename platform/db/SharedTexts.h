// The texts of a column that repeat from row to row of a long list (a
// customer's name, a kind of service, a carrier, an operator's sign), made
// once and shared by the rows that carry them: a list then allocates one
// text per distinct value instead of one per row.
//
// The texts are found by the bytes the server sent, without a copy, so a
// SharedTexts lives no longer than the open result it reads.
#pragma once

#include "platform/db/Db.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>

namespace vdb {

class SharedTexts {
public:
    QString operator()(const Field& field)
    {
        const QByteArrayView bytes = field.asView();
        auto it = seen_.constFind(bytes);
        if (it == seen_.cend())
            it = seen_.insert(bytes, QString::fromUtf8(bytes));
        return *it;
    }

private:
    QHash<QByteArrayView, QString> seen_;
};

} // namespace vdb
