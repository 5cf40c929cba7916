// Mail in the background: a form fills a TEmailRec (normally from the
// operator's mail settings) and hands it to TSender::SendEmail, which sends
// it on a thread of its own and returns at once. The thread reports its
// progress as short status texts to a method of the form, on the main
// thread, and records a delivered or undeliverable mail as a row of
// `reminder` over a database connection of its own.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>

namespace vdb {
class Connection;
}
namespace vmail {
class MailError;
}

class TMF;

// Positions of the lists kept in `emailsrv` (xAuthType, xUseTLS, xSSLVersion).
enum TAuthType { satNone, satDefault, satSASL };
enum TUseTLS { utNoTLSSupport, utUseImplicitTLS, utUseRequireTLS, utUseExplicitTLS };
enum TSSLVersion { sslvSSLv2, sslvSSLv23, sslvSSLv3, sslvTLSv1, sslvTLSv1_1, sslvTLSv1_2 };
enum TMessagePriority { mpHighest, mpHigh, mpNormal, mpLow, mpLowest };

// A stored position outside its list reads as the list's first entry.
TAuthType AuthTypeAt(int position);
TUseTLS UseTLSAt(int position);
TSSLVersion SSLVersionAt(int position);

struct TEmailRec {
    QString Server;
    quint16 Port = 25;
    QString User;
    QString Password;
    TAuthType AuthType = satNone;
    TUseTLS UseTLS = utNoTLSSupport;
    TSSLVersion SSLVersion = sslvTLSv1;
    QString From;      // sender address, optionally "Name <address>"
    QString To_;       // recipients separated by ";" or ","
    QString CC;
    QString BCC;
    QString Subject;
    TMessagePriority Priority = mpNormal;
    QString CharSet = QStringLiteral("utf-8");
    // File paths; the record holds its own copy, so the caller's list may
    // change or go as soon as SendEmail returns.
    QStringList Attachments;
    QString Body;
    bool isHTML = false;
    // Copied into the `reminder` row.
    QString Agencyid;
    QString UserSign;
    QString RType;
};

// The operator's mail account (loaded at login into the main window's mail
// fields) as a record to be completed with the message.
TEmailRec OperatorMailRecord(const TMF& mf);

// Where the thread writes the `reminder` row: the company database on a
// connection that the thread opens for itself.
struct ReminderDatabase {
    QString server;
    int port = 3306;
    QString user;
    QString password;
    QString database;
    bool valid() const { return !database.isEmpty(); }
    // The main window's company connection (nothing when there is no main window).
    static ReminderDatabase ofMainWindow();
};

// How one mail ended: sent only when the server accepted it; otherwise the
// text that tells the clerk, in Arabic, which mail failed and what the
// server or the network refused (the server's own reply goes to the log).
struct TSendResult {
    bool sent = false;
    QString message;
};

class TSender : public QThread {
    Q_OBJECT
public:
    using TCallBack = std::function<void(TSender* Sender, const QString& AMessage)>;
    using TDoneCallBack = std::function<void(const TSendResult& result)>;

    // Sends the mail on a new thread, which frees itself when done. The
    // status texts reach `ACallBack` on the main thread, in order, as long
    // as `receiver` lives: the texts of a form closed meanwhile are dropped.
    // The `reminder` row goes to the main window's company database.
    static void SendEmail(const TEmailRec& AEmail, QObject* receiver, TCallBack ACallBack);
    static void SendEmail(const TEmailRec& AEmail, QObject* receiver, TCallBack ACallBack,
                          const ReminderDatabase& database);
    // The same, and `done` once the mail has gone or failed (on the main
    // thread, after the last status text, as long as `receiver` lives). A
    // mail that fails after its form is gone is told in an error box.
    static void SendEmail(const TEmailRec& AEmail, QObject* receiver, TCallBack ACallBack, TDoneCallBack done,
                          const ReminderDatabase& database = ReminderDatabase::ofMainWindow());
    template <class T>
    static void SendEmail(const TEmailRec& AEmail, T* form, void (T::*method)(TSender*, const QString&))
    {
        SendEmail(AEmail, form, [form, method](TSender* s, const QString& m) { (form->*method)(s, m); });
    }

    // Waits until every mail in flight is done (its texts are then queued
    // for the main thread); false on time-out. The tests wait here; a
    // program that ends waits here so that no mail is cut off.
    static bool WaitForAll(int timeoutMs);
    static int InFlight();

    // The status texts that are not error texts.
    static const QString StartSend, ConnectOK, MessageCreatedOK, MessageSentOK, AuthenticationFailed;

signals:
    void Status(TSender* Sender, const QString& AMessage);
    void Done(bool sent, const QString& message, bool cancelled);

protected:
    void run() override;  // Execute

private:
    TSender(const TEmailRec& AEmail, const ReminderDatabase& database);
    void Report(const QString& text);
    void WriteReminder(const QString& status);
    // A mail that did not go: its status text, the log line with the
    // server's reply, the "Fail" row and the clerk's message.
    void Failed(const vmail::MailError& error, const QString& why = QString());
    // What failed, in the clerk's words.
    QString failureText(const vmail::MailError& error) const;

    TEmailRec FEmail;
    QString FLastMessage;
    ReminderDatabase database_;
};

// The `reminder` row of one mail, on the given company connection; `xdate`
// is kept to the minute.
void DoReminder(vdb::Connection& company, const QString& agencyid, const QString& rtype, const QDateTime& Xdate,
                const QString& usersign, const QString& status, const QString& receiverx, const QString& rvia);
