// The dump client makes a connection of its own: it must verify the server
// as the program's connections do. A relay hands the program's first
// connection (the dump's catalogue, verified) to the test server and every
// later one to a second private server of another authority, which knows
// the program's account and holds a database of the same name: the dump is
// refused in Arabic and nothing is written.
#include "shell/Dump.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Stands up a private MariaDB server beside the test server and checks that a dump fails when its
// client is led there. The fixture starts that server through the script and stops it after the
// test. A loopback relay counts the connections it accepts, picks the target by that count and
// copies bytes on one thread per connection. The last test needs neither relay nor private server:
// it points the environment at a missing authority file and expects the same kind of error.
const QString kScript = QStringLiteral(VANTORO_SOURCE_DIR "/scripts/db");

int listenOnFreePort(int& port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // Zero-initialising leaves the port at 0, which lets the kernel choose a free one;
    // getsockname() below reads back the choice. On failure the caller's port is left untouched.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s, 8) != 0) {
        ::close(s);
        return -1;
    }
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return s;
}

int connectTo(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

// Passes bytes both ways until either side closes.
void pump(int a, int b)
{
    char buffer[16384];
    // This function owns both descriptors and closes them on every way out.
    pollfd fds[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
    for (;;) {
        // Thirty seconds without traffic, or a poll error, also ends the relay of this pair.
        if (::poll(fds, 2, 30000) <= 0)
            break;
        bool closed = false;
        for (int i = 0; i < 2; ++i) {
            // Hang-ups and errors are followed by a read too, so that its zero or negative result
            // ends the loop.
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            // What is read from one side goes to the other: index 0 writes to 1, index 1 to 0. A
            // short write counts as a closed connection.
            if (n <= 0 || ::write(fds[1 - i].fd, buffer, size_t(n)) != n)
                closed = true;
        }
        if (closed)
            break;
    }
    ::close(a);
    ::close(b);
}

// The relay: the first connection to the genuine server, the others to the
// impostor.
class Relay {
public:
    Relay(int genuine, int impostor) : genuine_(genuine), impostor_(impostor)
    {
        // The port and listener are set before the thread starts, since run() uses the listener at
        // once. If listening fails, no thread starts and port() stays 0, which the test checks.
        listener_ = listenOnFreePort(port_);
        if (listener_ >= 0)
            acceptor_ = std::thread([this] { run(); });
    }
    ~Relay()
    {
        // The order matters: the flag is set first, then the shutdown wakes the thread blocked in
        // accept(). Joining that thread before the loop ensures that pumps_ no longer grows while
        // it is walked.
        stop_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        if (acceptor_.joinable())
            acceptor_.join();
        for (std::thread& t : pumps_)
            t.join();
    }
    int port() const { return port_; }
    int connections() const { return accepted_; }

private:
    void run()
    {
        while (!stop_) {
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0)
                return;
            // The count before the increment decides: the first connection sees 0 and goes to the
            // genuine server, the second sees 1 and goes to the impostor. It rises even if
            // connecting onward then fails.
            const int server = connectTo(accepted_++ == 0 ? genuine_ : impostor_);
            if (server < 0) {
                ::close(client);
                continue;
            }
            pumps_.emplace_back([client, server] { pump(client, server); });
        }
    }

    int genuine_, impostor_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    // Written by the accepting thread and read by the test through connections(), hence atomic.
    std::atomic<int> accepted_{0};
    std::thread acceptor_;
    std::vector<std::thread> pumps_;
};

class DumpAuthorityTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A skip here leaves started_ false, so TearDown() does not run the script.
        if (::geteuid() != 0 || !QFileInfo::exists(QStringLiteral("/usr/sbin/mariadbd"))
            || QProcess::execute(QStringLiteral("id"), {QStringLiteral("mysql")}) != 0)
            GTEST_SKIP() << "a second private server needs root, the mysql user and mariadbd";
        ASSERT_TRUE(base_.isValid());
        int port = 0;
        // The probe only finds a port number; it is closed so that the private server can bind
        // that port itself.
        const int probe = listenOnFreePort(port);
        ::close(probe);
        port_ = port;
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("VANTORO_DB_DIR"), base_.filePath(QStringLiteral("mariadb")));
        env_.insert(QStringLiteral("VANTORO_DB_PORT"), QString::number(port_));
        env_.insert(QStringLiteral("VANTORO_DB_BUFFER_POOL"), QStringLiteral("64M"));
        env_.insert(QStringLiteral("VANTORO_DB_FAST"), QStringLiteral("1"));
        // The environment is a copy of the test run's own, so an inherited value would otherwise
        // reach the script.
        env_.remove(QStringLiteral("VANTORO_DB_TEST"));
        // The impostor knows the program's password (it was handed out
        // before its data folder was made).
        QFile pw(base_.filePath(QStringLiteral("vantoro-db.password")));
        ASSERT_TRUE(pw.open(QIODevice::WriteOnly));
        pw.write(vtest::server().password.toUtf8() + '\n');
        // Closing flushes the password to disk before the script starts.
        pw.close();
        pw.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QString out;
        started_ = script({QStringLiteral("start")}, &out);
        ASSERT_TRUE(started_) << out.toStdString();
    }
    void TearDown() override
    {
        if (started_)
            script({QStringLiteral("stop")});
    }

    bool script(const QStringList& args, QString* output = nullptr, const QByteArray& input = {})
    {
        QProcess p;
        p.setProcessEnvironment(env_);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("bash"), QStringList{kScript} + args);
        if (!input.isEmpty()) {
            p.write(input);
        }
        // Ends the script's standard input once any pending input is written, so a command reading
        // it sees the end instead of waiting.
        p.closeWriteChannel();
        const bool done = p.waitForFinished(180000);
        // Filled on failure as well, with standard error merged in, so that assertions can print
        // the reason.
        if (output)
            *output = QString::fromUtf8(p.readAll());
        return done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // Holds the server's data, the password and the dump. It is removed with the fixture, after
    // TearDown() has stopped the server.
    QTemporaryDir base_{QDir::tempPath() + QStringLiteral("/vt-dumpca.XXXXXX")};
    QProcessEnvironment env_;
    int port_ = 0;
    bool started_ = false;
};

TEST_F(DumpAuthorityTest, ADumpHandedToAServerOfAnotherAuthorityIsRefused)
{
    vtest::TempDatabase db(vtest::TempDatabase::Company, QStringLiteral("dumpca"));
    {
        vdb::Connection c;
        vtest::configure(c, db.name());
        c.execute(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('111', 'genuine', 1)"));
    }
    // The impostor's database of the same name, open to the program's account.
    QString out;
    // The statements go in through standard input; arg() puts the database name in place of every
    // %1.
    ASSERT_TRUE(script({QStringLiteral("sql")}, &out,
                       QStringLiteral("CREATE DATABASE `%1`; CREATE TABLE `%1`.acclist (ano VARCHAR(20), aname "
                                      "VARCHAR(50), acclevel INT); INSERT INTO `%1`.acclist VALUES ('999', "
                                      "'impostor', 1); GRANT ALL ON `%1`.* TO 'vantoro'@'127.0.0.1';")
                           .arg(db.name())
                           .toUtf8()))
        << out.toStdString();

    const QString file = base_.filePath(QStringLiteral("dump.sql"));
    vdb::Connection connection;
    vtest::configure(connection, db.name());

    // Straight to the genuine server the dump is written.
    dump::write(connection, QString(), dump::Kind::Daily, file);
    EXPECT_TRUE(QFile(file).open(QIODevice::ReadOnly));
    // Removed so that finding no file after the refused dump proves something.
    QFile::remove(file);

    // The relay takes the genuine port before the connection is redirected to the relay's own port
    // below.
    Relay relay(connection.port, port_);
    ASSERT_GT(relay.port(), 0);
    connection.server = QStringLiteral("127.0.0.1");
    connection.port = relay.port();
    try {
        dump::write(connection, QString(), dump::Kind::Daily, file);
        ADD_FAILURE() << "the dump was written from the impostor";
    } catch (const dump::DumpError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("رفض اخذ النسخة الاحتياطية")))
            << e.what();
    }
    // At least two connections show that the dump got past the genuine server and reached the
    // impostor; a refusal on the first alone would not test this.
    EXPECT_GE(relay.connections(), 2);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".part")));
}

// Without the authority's file nothing leaves the workstation.
TEST(DumpAuthority, WithoutTheAuthoritysFileTheDumpIsRefused)
{
    vtest::TempDatabase db(vtest::TempDatabase::Company, QStringLiteral("dumpnoca"));
    vdb::Connection connection;
    vtest::configure(connection, db.name());
    // The environment is shared by the whole process, so the old value is kept and put back for
    // the tests that follow.
    const QByteArray saved = qgetenv("VANTORO_DB_CA");
    qputenv("VANTORO_DB_CA", "/nonexistent/vantoro-db-ca.pem");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("dump.sql"));
    try {
        dump::write(connection, QString(), dump::Kind::Daily, file);
        ADD_FAILURE() << "dumped without the authority's file";
    } catch (const dump::DumpError& e) {
        // The message must name the missing path, which ties the refusal to this cause and not to
        // some other failure.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("/nonexistent/vantoro-db-ca.pem")))
            << e.what();
    }
    qputenv("VANTORO_DB_CA", saved);
    EXPECT_FALSE(QFileInfo::exists(file));
}

} // namespace
