#include "Dates.h"

#include "platform/win/Win.h"

#include <QRegularExpression>

namespace vui {

QString dateFormat() { return QStringLiteral("dd/MM/yyyy"); }

QString formatDate(const QDate& date)
{
    return date.isValid() ? date.toString(dateFormat()) : QString();
}

QDate parseDate(const QString& text)
{
    QString latin = text.trimmed();
    for (QChar& c : latin) {
        const char16_t u = c.unicode();
        if (u >= 0x0660 && u <= 0x0669)
            c = QChar(u'0' + (u - 0x0660));
        else if (u >= 0x06F0 && u <= 0x06F9)
            c = QChar(u'0' + (u - 0x06F0));
    }
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,2})/([0-9]{1,2})/([0-9]{4})$"));
    const QRegularExpressionMatch m = pattern.match(latin);
    if (!m.hasMatch())
        return {};
    return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
}

DateEdit::DateEdit(QWidget* parent) : DateEdit(vwin::nowLocal().date(), parent) {}

DateEdit::DateEdit(const QDate& date, QWidget* parent) : QDateEdit(date, parent)
{
    // Qt turns the sections of a right-to-left date box around (2025/03/05);
    // the program's dates read day first, as they do inside Arabic text.
    setLayoutDirection(Qt::LeftToRight);
    setDisplayFormat(dateFormat());
    setCalendarPopup(true);
}

} // namespace vui
