// Mail passwords at rest: sealed under the key of the installation's
// database password, opened only under it; a password stored as typed (or,
// an operator's own, scrambled) by an earlier release is sealed in place
// without being lost.
#include "shell/core/MailSecrets.h"
#include "shell/core/Text.h"
#include "support/Printing.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

namespace {

TEST(MailSecrets, ASealedPasswordOpensUnderItsOwnKeyAlone)
{
    vdb::Connection installation;
    installation.password = QStringLiteral("db-password-1");
    vdb::Connection otherInstallation;
    otherInstallation.password = QStringLiteral("db-password-2");

    for (const QString& typed : {QStringLiteral("p"), QStringLiteral("كلمة سر طويلة 50 حرفاً ¤ with ascii too 12345"),
                                 QStringLiteral("vtxseal1:looks-sealed"), QString(50, QChar(0x10FF))}) {
        SCOPED_TRACE(typed.toStdString());
        const QString sealed = mailsecrets::seal(installation, typed);
        EXPECT_TRUE(mailsecrets::isSealed(sealed));
        if (typed.size() > 4) {  // a letter or two may well stand in the base64
            EXPECT_FALSE(sealed.contains(typed));
        }
        // What the widened columns hold.
        EXPECT_LE(sealed.size(), 400);
        // A fresh nonce each time: the same password is never the same text.
        EXPECT_NE(mailsecrets::seal(installation, typed), sealed);
        EXPECT_EQ(mailsecrets::open(installation, sealed), std::optional<QString>(typed));
        EXPECT_EQ(mailsecrets::open(otherInstallation, sealed), std::nullopt);
    }
    // A password stored as typed reads as it stands; an empty one stays so.
    EXPECT_EQ(mailsecrets::open(installation, QStringLiteral("as-typed")), std::optional<QString>("as-typed"));
    EXPECT_EQ(mailsecrets::seal(installation, QString()), QString());
    // A damaged sealed value opens to nothing.
    QString damaged = mailsecrets::seal(installation, QStringLiteral("secret"));
    const qsizetype middle = damaged.size() / 2;  // a whole byte of the box, never the padding's spare bits
    damaged[middle] = damaged[middle] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    EXPECT_EQ(mailsecrets::open(installation, damaged), std::nullopt);
    EXPECT_EQ(mailsecrets::open(installation, QStringLiteral("vtxseal1:")), std::nullopt);
}

TEST(MailSecrets, PasswordsStoredAsTypedAreSealedInPlaceWithoutLosingAny)
{
    vtest::TempDatabase ops(vtest::TempDatabase::Operators, QStringLiteral("mailseal"));
    vdb::Connection c;
    vtest::configure(c, ops.name());
    c.execute(QStringLiteral("INSERT INTO emailsrv (userid, usersign, xpassword) VALUES ('0001', 'AA', 'Clear-1'), "
                             "('0002', 'BB', ''), ('0003', 'CC', NULL)"));
    c.execute(QStringLiteral("INSERT INTO emailreadersrv (xmail, ximap, xport, xpassword) "
                             "VALUES ('t@x', 'imap.x', '993', 'Clear-2')"));
    const QString alreadySealed = mailsecrets::seal(c, QStringLiteral("Sealed-3"));
    vdb::Query add(c);
    add.add(QStringLiteral("INSERT INTO emailsrv (userid, usersign, xpassword) VALUES ('0004', 'DD', :p)"));
    add.bind(QStringLiteral("p"), alreadySealed);
    add.exec();

    EXPECT_EQ(mailsecrets::clearStored(c), 2);
    EXPECT_EQ(mailsecrets::sealStored(c), 2);
    EXPECT_EQ(mailsecrets::clearStored(c), 0);
    EXPECT_EQ(mailsecrets::sealStored(c), 0);
    const auto stored = [&](const QString& sql) {
        vdb::Query q(c);
        q.add(sql);
        q.open();
        return q.field(0).asString();
    };
    EXPECT_EQ(mailsecrets::open(c, stored(QStringLiteral("select xpassword from emailsrv where userid = '0001'"))),
              std::optional<QString>("Clear-1"));
    EXPECT_EQ(mailsecrets::open(c, stored(QStringLiteral("select xpassword from emailreadersrv"))),
              std::optional<QString>("Clear-2"));
    EXPECT_EQ(stored(QStringLiteral("select xpassword from emailsrv where userid = '0004'")), alreadySealed);
    EXPECT_EQ(stored(QStringLiteral("select coalesce(xpassword, 'null') from emailsrv where userid = '0003'")),
              QStringLiteral("null"));

    // A database without the mail tables (a "qorv" company) has none to seal.
    vtest::TempDatabase company(vtest::TempDatabase::Empty, QStringLiteral("mailsealco"));
    vdb::Connection co;
    vtest::configure(co, company.name());
    EXPECT_EQ(mailsecrets::sealStored(co), 0);
}

TEST(MailSecrets, OperatorsOwnScrambledPasswordsAreSealedOnceAndStillOpen)
{
    vtest::TempDatabase ops(vtest::TempDatabase::Operators, QStringLiteral("mailsealown"));
    vdb::Connection c;
    vtest::configure(c, ops.name());
    const auto scrambled = [](const QString& typed) { return vtext::ScrambleText(typed, vtext::ScrambleSeed); };
    const QString arabic = QString::fromUtf8("كلمة-سر-البريد");
    const QString alreadySealed = mailsecrets::seal(c, QStringLiteral("Sealed-4"));
    struct Row {
        const char* userid;
        QString stored;  // as an earlier release (or this one) left it
        QString typed;   // what the operator's mail is to get
    };
    const QList<Row> rows{{"0001", scrambled(QStringLiteral("Own-Mail-1")), QStringLiteral("Own-Mail-1")},
                          {"0002", scrambled(arabic), arabic},
                          {"0003", QString(), QString()},
                          {"0004", alreadySealed, QStringLiteral("Sealed-4")}};
    for (const Row& r : rows) {
        vdb::Query q(c);
        q.add(QStringLiteral("INSERT INTO login (userid, usersign, emailpass) VALUES (:u, :s, :p)"));
        q.bind(QStringLiteral("u"), QString::fromLatin1(r.userid));
        q.bind(QStringLiteral("s"), QStringLiteral("S") + QLatin1Char(r.userid[3]));
        q.bind(QStringLiteral("p"), r.stored);
        q.exec();
    }
    c.execute(QStringLiteral("INSERT INTO login (userid, usersign, emailpass) VALUES ('0005', 'S5', NULL)"));
    const auto stored = [&](const char* userid) {
        vdb::Query q(c);
        q.add(QStringLiteral("select coalesce(emailpass, 'null') from login where userid = :u"));
        q.bind(QStringLiteral("u"), QString::fromLatin1(userid));
        q.open();
        return q.field(0).asString();
    };

    // Read before the conversion, a scrambled value gives the password typed.
    for (const Row& r : rows)
        EXPECT_EQ(mailsecrets::openScrambled(c, stored(r.userid)), std::optional<QString>(r.typed)) << r.userid;

    EXPECT_EQ(mailsecrets::clearStored(c), 2);
    EXPECT_EQ(mailsecrets::sealStored(c), 2);
    EXPECT_EQ(mailsecrets::clearStored(c), 0);
    EXPECT_EQ(mailsecrets::sealStored(c), 0);
    const QString sealedOnce = stored("0001");
    EXPECT_EQ(mailsecrets::sealStored(c), 0);
    EXPECT_EQ(stored("0001"), sealedOnce) << "converted a second time";
    for (const Row& r : rows) {
        const QString now = stored(r.userid);
        if (!r.typed.isEmpty()) {
            EXPECT_TRUE(mailsecrets::isSealed(now)) << r.userid;
            EXPECT_NE(now, r.typed);
        }
        EXPECT_EQ(mailsecrets::openScrambled(c, now), std::optional<QString>(r.typed)) << r.userid;
    }
    EXPECT_EQ(stored("0004"), alreadySealed);
    EXPECT_EQ(stored("0005"), QStringLiteral("null"));
}

TEST(MailSecrets, ATypedPasswordIsHeldToWhatAClerkMayTypeWhichItsSealedFormFits)
{
    vtest::TempDatabase ops(vtest::TempDatabase::Operators, QStringLiteral("mailsealwide"));
    vdb::Connection c;
    vtest::configure(c, ops.name());
    // The widest a clerk may type: characters of three bytes (and of four,
    // two to a character), each sealed into every column that holds one.
    const QString widest(mailsecrets::kTypedPasswordMax, QChar(0x20AC));
    const QString pairs = QString::fromUtf8("😀").repeated(mailsecrets::kTypedPasswordMax / 2);
    ASSERT_EQ(pairs.size(), mailsecrets::kTypedPasswordMax);
    for (const QString& typed : {widest, pairs}) {
        EXPECT_FALSE(mailsecrets::typedTooLong(typed, QStringLiteral("Box"), QStringLiteral("b")).has_value());
        const QString sealed = mailsecrets::seal(c, typed);
        for (const char* column : {"login.emailpass", "emailsrv.xpassword", "emailreadersrv.xpassword"}) {
            const QStringList where = QString::fromLatin1(column).split(QLatin1Char('.'));
            vdb::Query q(c);
            q.add(QStringLiteral("select CHARACTER_MAXIMUM_LENGTH from information_schema.COLUMNS where "
                                 "TABLE_SCHEMA = database() and TABLE_NAME = :t and COLUMN_NAME = :c"));
            q.bind(QStringLiteral("t"), where[0]);
            q.bind(QStringLiteral("c"), where[1]);
            q.open();
            ASSERT_FALSE(q.eof()) << column;
            EXPECT_LE(sealed.size(), q.field(0).asInteger()) << column;
        }
    }

    const std::optional<core::Outcome<>> refused =
        mailsecrets::typedTooLong(widest + QLatin1Char('x'), QString::fromUtf8("كلمة المرور البريد"),
                                  QStringLiteral("E5"));
    ASSERT_TRUE(refused.has_value());
    EXPECT_TRUE(refused->refused());
    EXPECT_EQ(refused->message, QString::fromUtf8("كلمة المرور البريد اطول من 50 حرفاً"));
    EXPECT_EQ(refused->focus, QStringLiteral("E5"));
    EXPECT_EQ(refused->severity, core::Severity::Error);
}

} // namespace
