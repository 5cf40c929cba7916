// The owner reminder of the main window: once a day a mail to each of the
// owner's contacts (`ownerinfo`), recorded in `emails`, sent synchronously
// through TMailer from the installation's own reminder account.
#pragma once

#include "platform/mail/Mail.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace vdb {
class Connection;
}

namespace reminder {

// The account the reminders go out from. It belongs to the installation,
// not to the source: the program's ini file, section [Reminder], keys
// Server, Port (25 when not given), User, Password, Sender (the address,
// User when not given) and UseTLS (a position of the TLS list, 0 none).
struct Account {
    QString server;
    int port = 25;
    QString user;
    QString password;
    QString sender;
    vmail::Tls tls = vmail::Tls::None;
    bool configured() const { return !server.trimmed().isEmpty() && !sender.trimmed().isEmpty(); }
};
Account ReminderAccount();

// A contact's own addresses: the e-mail columns that are filled, in order.
QStringList ContactRecipients(const QString& email1, const QString& email2, const QString& email3);

enum class Outcome { AlreadySent, NoContacts, Sent };

// Mails each contact with addresses (through `send`), each recorded by its
// `emails` row; nothing when a row of `day` exists. The rows are written
// and committed before the first mail goes, under the contacts' rows
// locked, so that two workstations starting on the same day send it once;
// no lock is held while mail is sent. An error of `send` stops the run: the
// rows of the contact whose mail failed and of the contacts after it (not
// mailed) are taken back.
Outcome Run(vdb::Connection& operators, const QDate& day, const std::function<void(const QStringList&)>& send);

} // namespace reminder

// Sends the owner reminder with the title and body, once per start-up day
// (the main window's ServerDate). `ReceiverEmail` is not used: the
// recipients are the owner's contacts.
void SendReminder(const QString& ReceiverEmail, const QString& xtitle, const QString& xbody);
// One mail to `ReceiverEmail` from the reminder account.
void SendDueReminder(const QString& ReceiverEmail, const QString& xtitle, const QString& xbody);
