/*
 * Builds and sends one HTML mail in a single blocking call. SendMail turns its arguments into a
 * message and a server record, has HtmlPage make the body, and passes both to vmail::send. It
 * returns 0 before reaching that call when no recipient is left, and 1 only if the call does not
 * throw.
 */
#include "shell/Mailer.h"

#include "platform/clock/Clock.h"
#include "platform/win/Win.h"

#include <QFileInfo>
#include <QSettings>

QString TMailer::HtmlPage(const QString& MessageText, const QString& Subject)
{
    // Escaping comes first: done after the replacements, it would turn the inserted break tags
    // into visible text.
    QString text = MessageText.toHtmlEscaped();
    // The pair goes before the single characters, so "a\r\nb" gets one break; replaced singly, it
    // would get two.
    text.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    text.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    text.replace(QLatin1Char('\r'), QLatin1String("<br>"));
    QSettings ini(vwin::programIniPath(), QSettings::IniFormat);
    const QString link = ini.value(QStringLiteral("Mail/FooterLink")).toString().trimmed();
    QString footer = QStringLiteral("Sent By: Vantoro Back Office - فانتورو");
    if (!link.isEmpty())
        footer = QStringLiteral("<a href=\"%1\">%2</a><br>%3").arg(link.toHtmlEscaped(), link.toHtmlEscaped(), footer);
    // One arg call with all three texts fills the places in a single pass, so a "%3" typed in the
    // message stays as typed.
    return QStringLiteral("<!DOCTYPE html>\n<html dir=\"rtl\" lang=\"ar\">\n<head>\n<meta charset=\"UTF-8\">\n"
                          "<title>%1</title>\n</head>\n<body style=\"background-color:white\" align=\"right\">\n"
                          "<p><font color=\"red\" size=\"4\">%2</font></p>\n"
                          "<p align=\"left\" style=\"color:red\">%3</p>\n</body>\n</html>\n")
        .arg(Subject.toHtmlEscaped(), text, footer);
}

int TMailer::SendMail(const QString& Host, int Port, const QStringList& Attachments, const QString& MessageText,
                      const QString& Subject, const QString& FromAdres, const QStringList& Recipients,
                      const QString& Username, const QString& Password, vmail::Tls tls)
{
    vmail::Message m;
    m.from = vmail::parseSender(FromAdres);
    for (const QString& r : Recipients)
        if (!r.trimmed().isEmpty())
            m.to << vmail::Address{QString(), r.trimmed()};
    // Blank entries were dropped above, so a list of nothing but spaces ends here too.
    if (m.to.isEmpty())
        return 0;
    m.subject = Subject;
    m.body = HtmlPage(MessageText, Subject);
    m.html = true;
    m.charset = QStringLiteral("utf-8");
    m.date = vclock::nowLocal();
    for (const QString& path : Attachments) {
        const QString p = path.trimmed();
        if (!p.isEmpty() && QFileInfo(p).isFile())
            m.attachments << vmail::attachmentFromFile(p);
    }
    vmail::Server server;
    server.host = Host;
    server.port = Port;
    server.user = Username;
    server.password = Password;
    server.tls = tls;
    vmail::send(server, m);
    return 1;
}
