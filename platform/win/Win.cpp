/*
 * Answers workstation questions in Linux terms: where a Windows path lives, what time it is, what
 * the machine is called, whether the internet is reached, which keyboard layout was asked for,
 * where the ini file is and who may read a file. The functions mostly stand alone; mapPath builds
 * on root, and the clock calls pass straight to vclock. Two file-level variables hold state
 * between calls: the internet override, which wins over any probing, and the last layout
 * requested.
 */
#include "platform/win/Win.h"

#include "platform/clock/Clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostInfo>
#include <QLocale>
#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QStandardPaths>
#include <QSysInfo>
#include <QWidget>

#include <atomic>

namespace vwin {

namespace {
// Empty means no override, and isInternetConnected then asks the system.
std::optional<bool> internetOverride;
// Kept as an int in an atomic, so a reader on another thread needs no lock.
std::atomic<int> layout{int(KeyboardLayout::English)};
} // namespace

QString root()
{
    // Read on each call, so a changed variable counts from the next mapPath on.
    const QString env = qEnvironmentVariable("VANTORO_ROOT");
    if (!env.isEmpty())
        return QDir::cleanPath(env);
    return QDir::homePath() + QStringLiteral("/.local/share/vantoro");
}

QString mapPath(const QString& windowsPath)
{
    QString p = windowsPath;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (p.size() >= 2 && p[1] == QLatin1Char(':') && p[0].isLetter()) {
        const QString drive = p.left(1).toLower();
        // "D:x.txt" has no slash after its colon: rest is "x.txt", gets one, and the result is
        // root/d/x.txt. Only the drive letter is lowered; the rest keeps its case, which matters
        // on Linux file systems.
        QString rest = p.mid(2);
        if (!rest.startsWith(QLatin1Char('/')))
            rest.prepend(QLatin1Char('/'));
        return root() + QLatin1Char('/') + drive + rest;
    }
    return p;
}

// The clock lives in the Core-only clock library; these forward to it.
QDateTime nowUtc() { return vclock::nowUtc(); }
QDateTime nowLocal() { return vclock::nowLocal(); }
qint64 tickCount() { return vclock::tickCount(); }
void setClockOverride(const QDateTime& utc) { vclock::setOverride(utc); }
void advanceClock(qint64 msecs) { vclock::advance(msecs); }
void clearClockOverride() { vclock::clearOverride(); }

QString computerName()
{
    QString n = QSysInfo::machineHostName();
    if (n.isEmpty())
        n = QHostInfo::localHostName();
    return n.left(256);
}

bool isInternetConnected()
{
    if (internetOverride)
        return *internetOverride;
    // The system's own verdict first (NetworkManager or the GLib network
    // monitor): online means the internet is reached. Without a backend, or
    // one that does not know, the interfaces decide.
    if (QCoreApplication::instance()) {
        // The instance is null until a backend has been loaded; later calls reuse it.
        if (!QNetworkInformation::instance())
            QNetworkInformation::loadDefaultBackend();
        if (const QNetworkInformation* n = QNetworkInformation::instance()) {
            const auto reach = n->reachability();
            // Only Unknown falls through to the interfaces. Disconnected, Local and Site answer
            // false at once, even when an interface has an address.
            if (reach != QNetworkInformation::Reachability::Unknown)
                return reach == QNetworkInformation::Reachability::Online;
        }
    }
    // Connected by any means: an interface that is up and running, other
    // than loopback, with an address.
    const auto ifaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& i : ifaces) {
        const auto f = i.flags();
        if (!(f & QNetworkInterface::IsUp) || !(f & QNetworkInterface::IsRunning) ||
            (f & QNetworkInterface::IsLoopBack))
            continue;
        if (!i.addressEntries().isEmpty())
            return true;
    }
    return false;
}

void setInternetOverride(std::optional<bool> connected) { internetOverride = connected; }

void setKeyboardLayout(KeyboardLayout l, QWidget* box)
{
    layout = int(l);
    // The layout above is recorded even without a box.
    if (box) {
        const QLocale loc = l == KeyboardLayout::Arabic ? QLocale(QLocale::Arabic, QLocale::SaudiArabia)
                                                         : QLocale(QLocale::English, QLocale::UnitedStates);
        box->setLocale(loc);
        box->setInputMethodHints(l == KeyboardLayout::English ? Qt::ImhPreferLatin : Qt::ImhNone);
    }
}

KeyboardLayout currentKeyboardLayout() { return KeyboardLayout(layout.load()); }

QString keyboardLayoutId(KeyboardLayout l)
{
    return l == KeyboardLayout::Arabic ? QStringLiteral("00000401") : QStringLiteral("00000409");
}

QString programIniPath()
{
    QString path = QCoreApplication::applicationFilePath();
    if (path.isEmpty())
        path = QDir::currentPath() + QStringLiteral("/AccKRM");
    const QFileInfo fi(path);
    // Only the last suffix goes: "/opt/a.b.exe" gives "/opt/a.b.ini".
    if (!fi.suffix().isEmpty())
        return fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".ini");
    return path + QStringLiteral(".ini");
}

bool ownerOnly(const QString& path)
{
    const QFileInfo fi(path);
    const auto others = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                        QFileDevice::WriteOther;
    // Mode 0600 passes and 0640 fails on the group's read bit; a missing file answers false.
    return fi.exists() && !(fi.permissions() & others);
}

} // namespace vwin
