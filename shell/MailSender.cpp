#include "shell/MailSender.h"

#include "platform/clock/Clock.h"
#include "platform/db/Db.h"
#include "platform/mail/Mail.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "shell/LogThread.h"
#include "shell/MF.h"
#include "shell/core/Text.h"

#include <QCoreApplication>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

std::mutex flightCs;
std::condition_variable flightDone;
int inFlight = 0;
// Set when the program closes: mails in flight give up at once, so that
// closing never waits on a slow server.
std::atomic<bool> closing{false};

void watchProgramEnd()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (auto* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, [] {
                closing = true;
                TSender::WaitForAll(5000);
                closing = false;
            });
    });
}

template <class E>
E positionIn(int position, int count)
{
    return E(position >= 0 && position < count ? position : 0);
}

vmail::Tls tlsOf(TUseTLS mode)
{
    switch (mode) {
    case utNoTLSSupport: return vmail::Tls::None;
    case utUseImplicitTLS: return vmail::Tls::Implicit;
    case utUseRequireTLS: return vmail::Tls::Required;
    case utUseExplicitTLS: return vmail::Tls::Explicit;
    }
    return vmail::Tls::None;
}

// SSL 2 and 3 are long withdrawn (the TLS library refuses them): those
// choices, and "SSLv23" (whatever both sides know), negotiate the best
// version the server offers.
vmail::TlsVersion versionOf(TSSLVersion v)
{
    switch (v) {
    case sslvTLSv1: return vmail::TlsVersion::TLSv1;
    case sslvTLSv1_1: return vmail::TlsVersion::TLSv1_1;
    case sslvTLSv1_2: return vmail::TlsVersion::TLSv1_2;
    default: return vmail::TlsVersion::Any;
    }
}

vmail::Priority priorityOf(TMessagePriority p) { return vmail::Priority(int(p) + 1); }

} // namespace

const QString TSender::StartSend = QStringLiteral("Start Send");
const QString TSender::ConnectOK = QStringLiteral("Connect OK");
const QString TSender::MessageCreatedOK = QStringLiteral("Message Created OK");
const QString TSender::MessageSentOK = QStringLiteral("Message Sent OK");
const QString TSender::AuthenticationFailed = QStringLiteral("Authentication failed!");

TAuthType AuthTypeAt(int position) { return positionIn<TAuthType>(position, 3); }
TUseTLS UseTLSAt(int position) { return positionIn<TUseTLS>(position, 4); }
TSSLVersion SSLVersionAt(int position) { return positionIn<TSSLVersion>(position, 6); }

TEmailRec OperatorMailRecord(const TMF& mf)
{
    TEmailRec r;
    r.Server = mf.wserver;
    bool ok = false;
    const int port = mf.wport.trimmed().toInt(&ok);
    r.Port = ok && port >= 1 && port <= 65535 ? quint16(port) : 0;
    r.User = mf.wuser;
    r.Password = mf.wpassword;
    r.AuthType = AuthTypeAt(mf.wAuthType);
    r.UseTLS = UseTLSAt(mf.WUseTLS);
    r.SSLVersion = SSLVersionAt(mf.wSSLVersion);
    r.From = mf.wName.trimmed().isEmpty() ? mf.wuser : mf.wName + QStringLiteral(" <") + mf.wuser + QLatin1Char('>');
    r.UserSign = mf.GenUserSign;
    return r;
}

ReminderDatabase ReminderDatabase::ofMainWindow()
{
    ReminderDatabase d;
    const vdb::Connection& c = mainContext().company();
    d.server = c.server;
    d.port = c.port;
    d.user = c.userName;
    d.password = c.password;
    d.database = c.database;
    return d;
}

void DoReminder(vdb::Connection& company, const QString& agencyid, const QString& rtype, const QDateTime& Xdate,
                const QString& usersign, const QString& status, const QString& receiverx, const QString& rvia)
{
    QDateTime minute = Xdate;
    minute.setTime(QTime(Xdate.time().hour(), Xdate.time().minute()));
    vdb::Query q(company);
    q.add(QStringLiteral("insert into reminder (agencyid, rtype, rvia, receiverx, status, usersign, xdate)"));
    q.add(QStringLiteral("values (:x1, :x2, :x3, :x4, :x5, :x6, :x7)"));
    // The customer's number in the one form every table keeps it in.
    q.bind(QStringLiteral("x1"), vtext::partyNumber(agencyid));
    q.bind(QStringLiteral("x2"), rtype);
    q.bind(QStringLiteral("x3"), rvia);
    q.bind(QStringLiteral("x4"), receiverx);
    q.bind(QStringLiteral("x5"), status);
    q.bind(QStringLiteral("x6"), usersign);
    q.bind(QStringLiteral("x7"), minute);
    q.exec();
}

TSender::TSender(const TEmailRec& AEmail, const ReminderDatabase& database) : FEmail(AEmail), database_(database) {}

void TSender::SendEmail(const TEmailRec& AEmail, QObject* receiver, TCallBack ACallBack)
{
    SendEmail(AEmail, receiver, std::move(ACallBack), ReminderDatabase::ofMainWindow());
}

void TSender::SendEmail(const TEmailRec& AEmail, QObject* receiver, TCallBack ACallBack,
                        const ReminderDatabase& database)
{
    SendEmail(AEmail, receiver, std::move(ACallBack), TDoneCallBack(), database);
}

void TSender::SendEmail(const TEmailRec& AEmail, QObject* receiver, TCallBack ACallBack, TDoneCallBack done,
                        const ReminderDatabase& database)
{
    watchProgramEnd();
    auto* sender = new TSender(AEmail, database);
    // Queued: the thread never waits for the main thread, and the texts of
    // one sender arrive in the order they were sent. A receiver that is
    // destroyed takes its connection with it, so no text reaches a closed form.
    if (receiver && ACallBack)
        connect(sender, &TSender::Status, receiver,
                [cb = std::move(ACallBack)](TSender* s, const QString& m) { vui::runGuarded([&] { cb(s, m); }); },
                Qt::QueuedConnection);
    // Queued after the status texts, so the form hears the end last. The
    // server may answer long after the form was closed: a mail that did not
    // go is then told through the main window, never passed over in silence.
    // One given up because the program closes is told to no one.
    connect(sender, &TSender::Done, QCoreApplication::instance(),
            [form = QPointer<QObject>(receiver), cb = std::move(done)](bool sent, const QString& message,
                                                                        bool cancelled) {
                vui::runGuarded([&] {
                    if (form && cb)
                        cb(TSendResult{sent, message});
                    else if (!form && !sent && !cancelled)
                        vui::messageDlg(message, vui::MsgType::Error, vui::mbOK);
                });
            },
            Qt::QueuedConnection);
    connect(sender, &QThread::finished, sender, &QObject::deleteLater);
    {
        std::lock_guard<std::mutex> lock(flightCs);
        ++inFlight;
    }
    sender->start();
}

bool TSender::WaitForAll(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(flightCs);
    return flightDone.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return inFlight == 0; });
}

int TSender::InFlight()
{
    std::lock_guard<std::mutex> lock(flightCs);
    return inFlight;
}

void TSender::Report(const QString& text)
{
    FLastMessage = text;
    emit Status(this, FLastMessage);
}

void TSender::WriteReminder(const QString& status)
{
    if (!database_.valid())
        return;
    // The thread's own connection: the main thread's company connection may
    // be in use at this very moment.
    try {
        vdb::Connection c;
        c.server = database_.server;
        c.port = database_.port;
        c.userName = database_.user;
        c.password = database_.password;
        c.database = database_.database;
        c.open();
        DoReminder(c, FEmail.Agencyid, FEmail.RType, vclock::nowLocal(), FEmail.UserSign, status, FEmail.To_,
                   QStringLiteral("Email"));
    } catch (const std::exception& e) {
        WriteLog(QStringLiteral("Mail to %1: the reminder row (%2) was not written: %3")
                     .arg(FEmail.To_, status, QString::fromUtf8(e.what())));
    }
}

void TSender::run()
{
    struct LeaveFlight {
        ~LeaveFlight()
        {
            std::lock_guard<std::mutex> lock(flightCs);
            --inFlight;
            flightDone.notify_all();
        }
    } leaveFlight;

    Report(StartSend);
    if (isInterruptionRequested())
        return;

    vmail::Server server;
    server.host = FEmail.Server.trimmed();
    server.port = FEmail.Port;
    if (FEmail.AuthType != satNone) {
        server.user = FEmail.User;
        server.password = FEmail.Password;
    }
    server.tls = tlsOf(FEmail.UseTLS);
    server.tlsVersion = versionOf(FEmail.SSLVersion);
    server.cancel = &closing;

    // The message is made before the server is called, so that a mail that
    // cannot be made (an attachment that cannot be read, no recipient)
    // costs no connection; its texts still come in the usual order.
    vmail::Message m;
    QByteArray data;
    QStringList recipients;
    try {
        m.from = vmail::parseSender(FEmail.From);
        m.to = vmail::parseAddressList(FEmail.To_);
        m.cc = vmail::parseAddressList(FEmail.CC);
        m.bcc = vmail::parseAddressList(FEmail.BCC);
        m.subject = FEmail.Subject;
        m.body = FEmail.Body;
        m.html = FEmail.isHTML;
        m.charset = FEmail.CharSet;
        m.priority = priorityOf(FEmail.Priority);
        m.date = vclock::nowLocal();
        for (const QString& path : FEmail.Attachments) {
            try {
                m.attachments << vmail::attachmentFromFile(path);
            } catch (const vmail::MailError& e) {
                Failed(e, QStringLiteral("تعذر قراءة الملف المرفق ") + path);
                return;
            }
        }
        for (const QList<vmail::Address>* list : {&m.to, &m.cc, &m.bcc})
            for (const vmail::Address& a : *list)
                if (!recipients.contains(a.address, Qt::CaseInsensitive))
                    recipients << a.address;
        if (recipients.isEmpty())
            throw vmail::MailError(vmail::Stage::Build, QStringLiteral("No recipient address"));
        data = vmail::buildMessage(m);
    } catch (const vmail::MailError& e) {
        Failed(e);
        return;
    } catch (const std::exception& e) {
        Failed(vmail::MailError(vmail::Stage::Build, QString::fromUtf8(e.what())));
        return;
    }

    try {
        vmail::sendRaw(server, m.from.address, recipients, data, [this] {
            Report(ConnectOK);
            Report(MessageCreatedOK);
        });
    } catch (const vmail::MailError& e) {
        Failed(e);
        return;
    } catch (const std::exception& e) {
        Failed(vmail::MailError(vmail::Stage::Send, QString::fromUtf8(e.what())));
        return;
    }
    WriteReminder(QStringLiteral("OK"));
    Report(MessageSentOK);
    emit Done(true, QString(), false);
}

QString TSender::failureText(const vmail::MailError& e) const
{
    QString why;
    switch (e.refused()) {
    case vmail::Refused::Greeting: why = QStringLiteral("رفض خادم البريد الاتصال"); break;
    case vmail::Refused::Login: why = QStringLiteral("رفض خادم البريد اسم المستخدم أو كلمة المرور"); break;
    case vmail::Refused::Sender: why = QStringLiteral("رفض خادم البريد عنوان المرسل ") + FEmail.From.trimmed(); break;
    case vmail::Refused::Recipient: {
        // "RCPT TO:<client@x.ly>": the address the server would not take.
        const QString c = e.command();
        const qsizetype open = c.indexOf(QLatin1Char('<')), close = c.lastIndexOf(QLatin1Char('>'));
        why = QStringLiteral("رفض خادم البريد عنوان المستلم ")
              + (open >= 0 && close > open ? c.mid(open + 1, close - open - 1) : FEmail.To_.trimmed());
        break;
    }
    case vmail::Refused::Message: why = QStringLiteral("رفض خادم البريد الرسالة"); break;
    case vmail::Refused::Unknown:
        switch (e.stage()) {
        case vmail::Stage::Build: why = QStringLiteral("تعذر تجهيز الرسالة: عنوان المرسل أو المستلم غير صحيح"); break;
        case vmail::Stage::Connect:
            why = QStringLiteral("تعذر الاتصال بخادم البريد ") + FEmail.Server.trimmed() + QLatin1Char(':')
                  + QString::number(FEmail.Port);
            break;
        case vmail::Stage::Authenticate: why = QStringLiteral("تعذر تسجيل الدخول الى خادم البريد"); break;
        case vmail::Stage::Send: why = QStringLiteral("انقطع الاتصال بخادم البريد قبل أن يقبل الرسالة"); break;
        case vmail::Stage::Cancelled: why = QStringLiteral("توقف الارسال لاغلاق البرنامج"); break;
        }
        break;
    }
    return why;
}

void TSender::Failed(const vmail::MailError& e, const QString& why)
{
    // The status texts keep their English wording for the form's memo; the
    // clerk is told in Arabic, and the log keeps what the server answered.
    Report(e.stage() == vmail::Stage::Authenticate && e.loginRefused() ? AuthenticationFailed : e.text());
    WriteLog(QStringLiteral("Mail to %1 not sent: %2 (last command: %3; server reply: %4)")
                 .arg(FEmail.To_, e.text(), e.command().isEmpty() ? QStringLiteral("none") : e.command(),
                      e.reply().isEmpty() ? QStringLiteral("none") : e.reply()));
    // A mail given up because the program closes was never refused: no row
    // is written on a database the program is leaving.
    if (e.stage() != vmail::Stage::Cancelled)
        WriteReminder(QStringLiteral("Fail"));
    emit Done(false, QStringLiteral("لم يتم ارسال البريد الى ") + FEmail.To_.trimmed() + QLatin1Char('\n')
                         + (why.isEmpty() ? failureText(e) : why),
              e.stage() == vmail::Stage::Cancelled);
}
