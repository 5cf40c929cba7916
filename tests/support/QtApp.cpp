#include "QtApp.h"

#include "platform/ui/Application.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>

#include <stdexcept>

namespace vtest {

QApplication& ensureApp()
{
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *existing;
    if (QCoreApplication::instance())
        throw std::logic_error("a QCoreApplication without widgets already exists");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps the reference to argc for the application's life.
    static int argc = 1;
    static char name[] = "vantoro-test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: widgets of the binary's static objects may outlive main().
    auto* app = new QApplication(argc, argv);
    vui::initApplication(*app, QStringLiteral("Vantoro"));
    return *app;
}

QByteArray encodedPicture(const char* format, const QColor& color, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return out;
}

} // namespace vtest
