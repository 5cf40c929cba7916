#include "Guard.h"

#include "Dialogs.h"

#include <QWidget>
#include <QtGlobal>

namespace vui {

namespace {

ErrorLogger& logger()
{
    static ErrorLogger writer;
    return writer;
}

} // namespace

void setErrorLogger(ErrorLogger writer) { logger() = std::move(writer); }

void logLine(const QString& line)
{
    if (logger())
        logger()(line);
    else
        qWarning("%s", qUtf8Printable(line));
}

QString describe(const QObject* owner)
{
    if (!owner)
        return {};
    // The form names the handler better than the button it sits on.
    if (owner->isWidgetType()) {
        const QWidget* window = static_cast<const QWidget*>(owner)->window();
        if (window && window != owner && !window->objectName().isEmpty())
            return window->objectName() + QLatin1Char('.') + owner->objectName();
    }
    return owner->objectName().isEmpty() ? QString::fromLatin1(owner->metaObject()->className())
                                         : owner->objectName();
}

void reportError(const QString& text, const QString& where)
{
    const QString line = where.isEmpty() ? QStringLiteral("Unhandled error: %1").arg(text)
                                         : QStringLiteral("Unhandled error in %1: %2").arg(where, text);
    // The log first: should the box itself fail, the line is there.
    if (logger())
        logger()(line);
    else
        qWarning("%s", qUtf8Printable(line));
    messageDlg(text, MsgType::Error, mbOK);
}

void reportError(const std::exception& e, const QString& where)
{
    reportError(QString::fromUtf8(e.what()), where);
}

} // namespace vui
