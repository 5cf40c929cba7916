#include "platform/clock/DocumentDates.h"

#include "platform/clock/Clock.h"

#include <QChar>

namespace vclock {

namespace {

// A date kept left to right inside an Arabic sentence, day first as the
// date boxes show it.
QString ltr(const QDate& d)
{
    return QChar(0x2066) + d.toString(QStringLiteral("dd/MM/yyyy")) + QChar(0x2069);
}

} // namespace

QDate documentToday() { return serverNow().date(); }

bool withinDocumentReach(const QDate& date, const QDate& today)
{
    return date.isValid() && date >= firstDocumentDate() && date <= today.addYears(1);
}

QString farDateRefusal(const QDate& date, const QDate& today)
{
    return QStringLiteral("التاريخ %1 بعيد عن اليوم: يكون تاريخ المستند بين %2 و %3")
        .arg(ltr(date), ltr(firstDocumentDate()), ltr(today.addYears(1)));
}

QString futureDateRefusal(const QDate& date)
{
    return QStringLiteral("التاريخ %1 لم يأت بعد: لا يكون هذا التاريخ بعد اليوم").arg(ltr(date));
}

} // namespace vclock
