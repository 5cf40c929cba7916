#include "Application.h"

#include "Guard.h"
#include "Internal.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QDialog>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QTranslator>
#include <QLocale>
#include <QPointer>

namespace vui {

namespace {
bool terminated_ = false;
int loopDepth_ = 0;
const QString arabicFont = QStringLiteral("Noto Sans Arabic");
} // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        reportError(e, describe(receiver));
    } catch (...) {
        reportError(QStringLiteral("Unknown error"), describe(receiver));
    }
    // The event counts as handled: delivering it again would only fail again.
    return true;
}

namespace {
QString programTitle_;

// A wheel turned over a form moves the form, never the value of a box the
// clerk is not in. Qt lets a list or a date box take the focus from a wheel
// passing over it and then step its value: a clerk scrolling down the form
// would change the currency, the payment or the customer under the pointer
// without seeing it. So no widget takes the focus from the wheel (a box is
// entered by a click or Tab), and a wheel over a list, date or number box
// without the focus goes on to what is around it, which scrolls. In the box
// the clerk has entered the wheel steps its value, as he asks.
class WheelGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
            // Every widget is polished before it is first shown, whoever made it.
            if (auto* w = qobject_cast<QWidget*>(watched); w && w->focusPolicy() == Qt::WheelFocus)
                w->setFocusPolicy(Qt::StrongFocus);
            break;
        case QEvent::Wheel:
            if (auto* box = qobject_cast<QWidget*>(watched); box && stepsByWheel(box) && !box->hasFocus()) {
                // Not taken: Qt hands it on to the widget around the box.
                event->ignore();
                return true;
            }
            break;
        default: break;
        }
        return false;
    }

private:
    static bool stepsByWheel(const QWidget* w)
    {
        return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
    }
};
} // namespace

QString applicationTitle() { return programTitle_; }

void loadQtTranslations(QCoreApplication& app, const QLocale& locale)
{
    // Qt's own dialogs and standard buttons ("نعم", "لا") speak the program's
    // language when its translations are installed (qtbase_ar.qm).
    auto* qt = new QTranslator(&app);
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(qt);
    else
        delete qt;
}

QIcon programIcon()
{
    // Drawn here rather than shipped as a file: every window, message box
    // and embedded form takes it from the application, so none shows the
    // toolkit's own.
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient fill(0, 0, 0, size);
        fill.setColorAt(0, QColor(0x1f, 0x8a, 0x9e));
        fill.setColorAt(1, QColor(0x0d, 0x3b, 0x66));
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(0.5, 0.5, size - 1.0, size - 1.0), size * 0.2, size * 0.2);
        QPainterPath v;
        v.moveTo(size * 0.27, size * 0.27);
        v.lineTo(size * 0.5, size * 0.74);
        v.lineTo(size * 0.73, size * 0.27);
        p.setPen(QPen(Qt::white, size * 0.13, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(v);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void initApplication(QApplication& app, const QString& title)
{
    // The program's title names its message boxes; it is not the display
    // name, which the desktop would append to every window's caption.
    programTitle_ = title;
    loadQtTranslations(app, QLocale(QLocale::Arabic));
    app.setLayoutDirection(Qt::RightToLeft);
    app.setWindowIcon(programIcon());

    QFont font = app.font();
    if (QFontDatabase::families().contains(arabicFont)) {
        // The Arabic face has no Latin letters; English text takes the next family.
        const QString latin = font.family();
        font.setFamilies({arabicFont, latin});
    }
    app.setFont(font);

    // Dates as day/month/year with Latin digits and a decimal point, as the
    // agencies' Windows workstations were set up.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));

    // Once for the application, so that every box of every form, however it
    // was made, is covered.
    const QString guard = QStringLiteral("vui_wheelGuard");
    if (!app.findChild<QObject*>(guard, Qt::FindDirectChildrenOnly)) {
        auto* wheel = new WheelGuard(&app);
        wheel->setObjectName(guard);
        app.installEventFilter(wheel);
    }
}

void terminate()
{
    terminated_ = true;
    detail::closeModalForms();

    // Boxes and file dialogs run their own loops; they close like the forms.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        QPointer<QDialog> dialog = qobject_cast<QDialog*>(w);
        if (dialog && dialog->isVisible() && dialog->isModal())
            dialog->reject();
    }

    if (loopDepth_ > 0)
        QCoreApplication::exit(0);
}

bool terminated() { return terminated_; }

void resetTerminated() { terminated_ = false; }

int exec()
{
    if (terminated_)
        return 0;
    ++loopDepth_;
    const int rc = QApplication::exec();
    --loopDepth_;
    return rc;
}

bool messageLoopRunning() { return loopDepth_ > 0; }

} // namespace vui
