/*
 * Turns the style and the clamped number of places into a mask for Amount::format; with 0 places
 * the mask has no decimal point.
 */
#include "shell/core/AmountText.h"

namespace money {

QString shown(const Amount& value, int places, Shown style)
{
    QString mask = style == Shown::Plain ? QString() : QStringLiteral("###,###,##");
    mask += style == Shown::NoLeadingZero ? QLatin1Char('#') : QLatin1Char('0');
    places = qBound(0, places, kMaxPlaces);
    if (places > 0)
        mask += QLatin1Char('.') + QString(places, QLatin1Char('0'));
    return value.format(mask);
}

} // namespace money
