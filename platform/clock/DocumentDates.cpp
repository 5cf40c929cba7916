#include "platform/clock/DocumentDates.h"

#include <QChar>

namespace vclock {

bool withinDocumentReach(const QDate& date, const QDate& today)
{
    return date.isValid() && date >= firstDocumentDate() && date <= today.addYears(1);
}

QString farDateRefusal(const QDate& date, const QDate& today)
{
    // The dates kept left to right inside the Arabic sentence, day first as
    // the date boxes show them.
    const auto ltr = [](const QDate& d) {
        return QChar(0x2066) + d.toString(QStringLiteral("dd/MM/yyyy")) + QChar(0x2069);
    };
    return QStringLiteral("التاريخ %1 بعيد عن اليوم: يكون تاريخ المستند بين %2 و %3")
        .arg(ltr(date), ltr(firstDocumentDate()), ltr(today.addYears(1)));
}

} // namespace vclock
