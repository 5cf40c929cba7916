// Mail passwords at rest: sealed under the key of the installation's
// database password, opened only under it; a password stored as typed by an
// earlier release is sealed in place without being lost.
#include "shell/core/MailSecrets.h"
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

} // namespace
