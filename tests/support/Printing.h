// Readable values in failure messages: texts as UTF-8 (Arabic stays
// readable), lists joined, dates and times in ISO form, variants with their
// type. Found by gtest through argument-dependent lookup, so they live in the
// global namespace beside the Qt types; a test file includes this instead of
// keeping its own copies.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '{' << l.join(" | ").toStdString() << '}'; }
inline void PrintTo(const QDate& d, std::ostream* os) { *os << d.toString(Qt::ISODate).toStdString(); }
inline void PrintTo(const QTime& t, std::ostream* os) { *os << t.toString(Qt::ISODate).toStdString(); }
inline void PrintTo(const QVariant& v, std::ostream* os)
{
    if (v.isValid())
        *os << v.typeName() << ' ' << v.toString().toStdString();
    else
        *os << "(invalid)";
}
