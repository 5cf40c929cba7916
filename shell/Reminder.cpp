#include "shell/Reminder.h"

#include "platform/clock/Clock.h"
#include "platform/db/Db.h"
#include "platform/ui/Dialogs.h"
#include "platform/win/Win.h"
#include "shell/MF.h"
#include "shell/MailSender.h"
#include "shell/Mailer.h"

#include <QSettings>

#include <stdexcept>

namespace reminder {

namespace {

vmail::Tls tlsAt(int position)
{
    switch (UseTLSAt(position)) {
    case utNoTLSSupport: return vmail::Tls::None;
    case utUseImplicitTLS: return vmail::Tls::Implicit;
    case utUseRequireTLS: return vmail::Tls::Required;
    case utUseExplicitTLS: return vmail::Tls::Explicit;
    }
    return vmail::Tls::None;
}

Account requireAccount()
{
    const Account a = ReminderAccount();
    if (!a.configured())
        throw std::runtime_error("The reminder mail account is not set: the program's ini file needs "
                                 "[Reminder] Server and Sender");
    return a;
}

} // namespace

Account ReminderAccount()
{
    QSettings ini(vwin::programIniPath(), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Reminder"));
    Account a;
    a.server = ini.value(QStringLiteral("Server")).toString().trimmed();
    bool ok = false;
    const int port = ini.value(QStringLiteral("Port")).toString().trimmed().toInt(&ok);
    a.port = ok ? port : 25;
    a.user = ini.value(QStringLiteral("User")).toString().trimmed();
    a.password = TMF::IniPassword(QStringLiteral("Reminder"));
    a.sender = ini.value(QStringLiteral("Sender")).toString().trimmed();
    if (a.sender.isEmpty())
        a.sender = a.user;
    // Settings that say nothing about TLS get it required: the account's
    // password never goes out in clear unless the settings ask for that.
    a.tls = tlsAt(ini.value(QStringLiteral("UseTLS"), int(utUseRequireTLS)).toInt());
    return a;
}

QStringList ContactRecipients(const QString& email1, const QString& email2, const QString& email3)
{
    QStringList out;
    for (const QString& e : {email1, email2, email3})
        if (!e.trimmed().isEmpty())
            out << e.trimmed();
    return out;
}

Outcome Run(vdb::Connection& operators, const QDate& day, const std::function<void(const QStringList&)>& send)
{
    vdb::Query sent(operators);
    sent.add(QStringLiteral("Select xdate from emails where xdate = :x1"));
    sent.bind(QStringLiteral("x1"), day);
    sent.open();
    if (!sent.eof())
        return Outcome::AlreadySent;

    vdb::Query contacts(operators);
    contacts.add(QStringLiteral("Select name, ename, title ,email1, email2, email3, mobile1, mobile2, remarks"));
    contacts.add(QStringLiteral("from ownerinfo order by id"));
    contacts.open();
    if (contacts.eof())
        return Outcome::NoContacts;
    for (; !contacts.eof(); contacts.next()) {
        const QStringList recipients = ContactRecipients(contacts.field(QStringLiteral("email1")).asString(),
                                                         contacts.field(QStringLiteral("email2")).asString(),
                                                         contacts.field(QStringLiteral("email3")).asString());
        // A contact without an address gets nothing, and never another
        // contact's addresses.
        if (recipients.isEmpty())
            continue;
        send(recipients);
        vdb::Query row(operators);
        row.add(QStringLiteral("insert into emails (xdate, xemail, xtime) values (:x1, :x2, :x3)"));
        row.bind(QStringLiteral("x1"), day);
        row.bind(QStringLiteral("x2"), recipients.join(QLatin1Char(',')));
        row.bind(QStringLiteral("x3"), vclock::nowLocal().toString(QStringLiteral("HH:mm:ss")));
        row.exec();
    }
    return Outcome::Sent;
}

} // namespace reminder

void SendReminder(const QString& ReceiverEmail, const QString& xtitle, const QString& xbody)
{
    Q_UNUSED(ReceiverEmail);
    const reminder::Outcome outcome =
        reminder::Run(operatorsConnection(), mainWindow().ServerDate.date(), [&](const QStringList& recipients) {
            const reminder::Account a = reminder::requireAccount();
            TMailer::SendMail(a.server, a.port, {QString()}, xbody, xtitle, a.sender, recipients, a.user, a.password,
                              a.tls);
        });
    if (outcome == reminder::Outcome::NoContacts)
        vui::messageDlg(QStringLiteral("لا يوجد جهات اتصال"), vui::MsgType::Error, vui::mbOK);
}

void SendDueReminder(const QString& ReceiverEmail, const QString& xtitle, const QString& xbody)
{
    const reminder::Account a = reminder::requireAccount();
    TMailer::SendMail(a.server, a.port, {}, xbody, xtitle, a.sender, {ReceiverEmail}, a.user, a.password, a.tls);
}
