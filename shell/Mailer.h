// One HTML mail sent on the calling thread: the owner reminders of the main
// window use it, not the background sender.
#pragma once

#include "platform/mail/Mail.h"

#include <QString>
#include <QStringList>

class TMailer {
public:
    // Sends MessageText as a right-to-left Arabic HTML page to every
    // recipient; each attachment path is trimmed, and a file that is not
    // there is left out. Returns 1 once the server took the mail and 0 when
    // there was nobody to send to; a connection or sending error is thrown
    // (vmail::MailError) to the caller. `tls` is the account's TLS mode.
    static int SendMail(const QString& Host, int Port, const QStringList& Attachments, const QString& MessageText,
                        const QString& Subject, const QString& FromAdres, const QStringList& Recipients,
                        const QString& Username, const QString& Password, vmail::Tls tls = vmail::Tls::None);

    // The page: the text in red, its line breaks kept, under the subject as
    // title, and a footer naming the program (with a link to the maker's
    // site when the installation names one: ini file, [Mail] FooterLink).
    static QString HtmlPage(const QString& MessageText, const QString& Subject);
};
