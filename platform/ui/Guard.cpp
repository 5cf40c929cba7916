#include "Guard.h"

#include "Dialogs.h"

#include "platform/db/Db.h"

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

namespace {

// What the operator is shown for `e`: a database error that carries the
// server's own text is told in Arabic with its code; the log keeps the
// server's text.
QString clerkText(const std::exception& e)
{
    const QString text = QString::fromUtf8(e.what());
    const auto* db = dynamic_cast<const vdb::DbError*>(&e);
    if (!db)
        return text;
    // The database layer's own messages (a lost connection, a save that
    // could not be made) are written for the operator in Arabic; the
    // server's own texts are English and technical, and stay in the log.
    const QString message = db->message().trimmed();
    if (!message.isEmpty() && message.at(0).script() == QChar::Script_Arabic)
        return db->message();
    return QStringLiteral("حدث خطأ في قاعدة البيانات ولم تكتمل العملية (رمز الخطأ %1)").arg(db->code());
}

} // namespace

void reportError(const std::exception& e, const QString& where)
{
    const QString shown = clerkText(e);
    const QString text = QString::fromUtf8(e.what());
    if (shown == text) {
        reportError(text, where);
        return;
    }
    logLine(where.isEmpty() ? QStringLiteral("Unhandled error: %1").arg(text)
                            : QStringLiteral("Unhandled error in %1: %2").arg(where, text));
    messageDlg(shown, MsgType::Error, mbOK);
}

void reportError(const QString& lead, const std::exception& e, const QString& where)
{
    const QString text = QString::fromUtf8(e.what());
    logLine(where.isEmpty() ? QStringLiteral("Error: %1").arg(text) : QStringLiteral("Error in %1: %2").arg(where, text));
    messageDlg(lead + QLatin1Char('\n') + clerkText(e), MsgType::Error, mbOK);
}

} // namespace vui
