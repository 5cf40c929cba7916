/*
 * Creates the single QApplication of the process and prepares the environment it reads while
 * starting. offscreenScreen, when used, must run first: it writes a screen description and names
 * it in QT_QPA_PLATFORM, a value that ensureApp then leaves alone. encodedPicture is independent
 * of both.
 */
#include "QtApp.h"

#include "platform/ui/Application.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <stdexcept>

namespace vtest {

QApplication& ensureApp()
{
    // The cast gives null both when no application exists and when one without widgets does; the
    // next check tells the two apart, since Qt allows one instance only.
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *existing;
    if (QCoreApplication::instance())
        throw std::logic_error("a QCoreApplication without widgets already exists");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps the reference to argc for the application's life.
    static int argc = 1;
    // A writable static array, because argv takes non-const pointers and Qt may read them for as
    // long as the application lives.
    static char name[] = "vantoro-test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: widgets of the binary's static objects may outlive main().
    auto* app = new QApplication(argc, argv);
    vui::initApplication(*app, QStringLiteral("Vantoro"));
    return *app;
}

bool offscreenScreen(QSize size)
{
    // An unset variable or one starting with "offscreen" goes on to the file; "xcb", for example,
    // returns here with nothing changed.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("offscreen"))
        return true;
    if (QCoreApplication::instance())
        throw std::logic_error("the screen is set before the application is made");
    // The platform reads its screens from a file named in its options.
    static QTemporaryDir folder;
    // The folder is static because the file is read later, when the application is constructed.
    const QString path = folder.filePath(QStringLiteral("screen.json"));
    QFile file(path);
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the offscreen screen's settings");
    // Equal DPI values and a ratio of 1 mean no scaling, so a width of 1366 stays 1366 pixels for
    // the widgets.
    const QJsonObject screen{{QStringLiteral("name"), QStringLiteral("test")},
                             {QStringLiteral("x"), 0},
                             {QStringLiteral("y"), 0},
                             {QStringLiteral("width"), size.width()},
                             {QStringLiteral("height"), size.height()},
                             {QStringLiteral("logicalDpi"), 96},
                             {QStringLiteral("logicalBaseDpi"), 96},
                             {QStringLiteral("dpr"), 1}};
    file.write(QJsonDocument(QJsonObject{{QStringLiteral("screens"), QJsonArray{screen}}}).toJson());
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
    return true;
}

QByteArray encodedPicture(const char* format, const QColor& color, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    // A format Qt cannot write leaves the array empty rather than raising an error.
    image.save(&buffer, format);
    return out;
}

} // namespace vtest
