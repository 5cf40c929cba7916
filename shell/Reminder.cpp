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

namespace {

// A contact's mail and the `emails` row that claims it for the day.
struct ClaimedMail {
    qint64 sn = 0;
    QStringList recipients;
};

void forgetClaims(vdb::Connection& operators, const QList<ClaimedMail>& mails)
{
    QStringList keys;
    for (const ClaimedMail& m : mails)
        keys << QString::number(m.sn);
    if (!keys.isEmpty())
        operators.execute(QStringLiteral("delete from emails where sn in (%1)").arg(keys.join(QLatin1Char(','))));
}

} // namespace

Outcome Run(vdb::Connection& operators, const QDate& day, const std::function<void(const QStringList&)>& send)
{
    // The day is claimed before any mail goes, in one short transaction:
    // the contacts' rows locked, the day's rows looked for, and one row
    // written per contact to be mailed. A second workstation starting the
    // same day waits for the contacts' rows and then finds the day's; no
    // lock is held while the mail goes out.
    Outcome outcome = Outcome::Sent;
    QList<ClaimedMail> claimed;
    vdb::runInTransaction(operators, [&] {
        outcome = Outcome::Sent;
        claimed.clear();
        vdb::Query contacts(operators);
        contacts.add(QStringLiteral("Select name, ename, title ,email1, email2, email3, mobile1, mobile2, remarks"));
        contacts.add(QStringLiteral("from ownerinfo order by id for update"));
        contacts.open();
        QList<QStringList> recipientsOf;
        for (; !contacts.eof(); contacts.next())
            recipientsOf << ContactRecipients(contacts.field(QStringLiteral("email1")).asString(),
                                              contacts.field(QStringLiteral("email2")).asString(),
                                              contacts.field(QStringLiteral("email3")).asString());
        contacts.close();

        // Read as committed now, not as the transaction first saw the table.
        vdb::Query sent(operators);
        sent.add(QStringLiteral("Select xdate from emails where xdate = :x1 lock in share mode"));
        sent.bind(QStringLiteral("x1"), day);
        sent.open();
        if (!sent.eof()) {
            outcome = Outcome::AlreadySent;
            return;
        }
        sent.close();
        if (recipientsOf.isEmpty()) {
            outcome = Outcome::NoContacts;
            return;
        }
        const QString now = vclock::nowLocal().toString(QStringLiteral("HH:mm:ss"));
        for (const QStringList& recipients : recipientsOf) {
            // A contact without an address gets nothing, and never another
            // contact's addresses.
            if (recipients.isEmpty())
                continue;
            vdb::Query row(operators);
            row.add(QStringLiteral("insert into emails (xdate, xemail, xtime) values (:x1, :x2, :x3)"));
            row.bind(QStringLiteral("x1"), day);
            row.bind(QStringLiteral("x2"), recipients.join(QLatin1Char(',')));
            row.bind(QStringLiteral("x3"), now);
            row.exec();
            claimed.append({qint64(row.lastInsertId()), recipients});
        }
    });
    if (outcome != Outcome::Sent)
        return outcome;

    for (qsizetype i = 0; i < claimed.size(); ++i) {
        try {
            send(claimed[i].recipients);
        } catch (...) {
            // The rows say which mails went: none for the contact whose
            // mail failed, nor for those after it, which are not mailed.
            // The mail's own error is the one reported.
            try {
                forgetClaims(operators, claimed.mid(i));
            } catch (...) {
            }
            throw;
        }
        vdb::Query row(operators);
        row.add(QStringLiteral("update emails set xtime = :x3 where sn = :sn"));
        row.bind(QStringLiteral("x3"), vclock::nowLocal().toString(QStringLiteral("HH:mm:ss")));
        row.bind(QStringLiteral("sn"), claimed[i].sn);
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
