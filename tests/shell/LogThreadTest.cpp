/*
 * Exercises the background log writer: producers push messages into a TMsgBuffer, the first push
 * starts one writer thread, and that thread stamps the lines and appends them to a file. The tests
 * steer it from outside through a clock override that sets the time on the lines and the moment an
 * idle file is closed, and through a named pipe in place of the file that holds the writer at its
 * open or its first flush. WaitDrained or Shutdown comes before a file or pipe is read, because
 * the writing happens on another thread. The last tests use the program's own log, once in this
 * process and once in a child process that leaves through exit().
 */
#include "shell/LogThread.h"

#include "platform/win/Win.h"
#include "support/Printing.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <future>
#include <latch>
#include <ostream>
#include <memory>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The exit test at the end copies these entries into the environment of the child it starts.
extern char** environ;

using namespace std::chrono_literals;
using State = TMsgBuffer::WriterState;

namespace {

// A fixed wall-clock moment, in local time as the log shows it.
QDateTime localAt(int y, int mo, int d, int h, int mi, int s, int ms)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// Times in the tests are offsets from this moment: T0 plus 1234 ms, for instance, is stamped
// 09:05:04.276.
const QDateTime T0 = localAt(2025, 3, 7, 9, 5, 3, 42);

// The override takes UTC while the log shows local time, so the expected stamps hold in whatever
// time zone the tests run.
void setClock(const QDateTime& local) { vwin::setClockOverride(local.toUTC()); }

// A file that cannot be opened reads as empty, so a missing log shows up as a failed comparison of
// its lines.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The newline that ends the last line leaves an empty piece after the split, which is dropped:
// "a\nb\n" gives two lines, not three. Empty lines elsewhere are kept, and empty input gives an
// empty list.
QStringList linesOf(const QByteArray& bytes)
{
    QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList fileLines(const QString& path) { return linesOf(readFile(path)); }

// Cuts at the first arrow, whose six characters include both spaces, so an arrow inside the
// message itself survives. A line without an arrow gives an empty string.
QString messageOf(const QString& line)
{
    const qsizetype at = line.indexOf(QStringLiteral(" ===> "));
    return at < 0 ? QString() : line.mid(at + 6);
}

// Keeps one entry for each line, malformed ones included as empty strings, so that sizes and
// positions can be compared with what was queued.
QStringList messagesOf(const QStringList& lines)
{
    QStringList out;
    for (const QString& l : lines)
        out << messageOf(l);
    return out;
}

QString numbered(const QString& prefix, int i) { return prefix + QLatin1Char(' ') + QString::number(i); }

// The range is half open: from 0 to 100 gives the numbers 0 to 99, the same ones pushNumbered
// queues for these arguments.
QStringList numberedRange(const QString& prefix, int from, int to)
{
    QStringList out;
    for (int i = from; i < to; ++i)
        out << numbered(prefix, i);
    return out;
}

// The messages with the given prefix, in file order: each producer's lines
// must come out in the order it queued them, whatever the interleaving.
QStringList only(const QStringList& messages, const QString& prefix)
{
    // The space after the prefix belongs to the match, so "p1" does not pick up the lines of a
    // producer named "p10".
    QStringList out;
    for (const QString& m : messages)
        if (m.startsWith(prefix + QLatin1Char(' ')))
            out << m;
    return out;
}

// Polls about once a millisecond. The condition is tested before the clock is looked at, so it
// gets at least one try however short the limit.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 3s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Work on another thread that a test can give up on: a producer stuck for
// good must fail the test, not hang the run. A stuck thread still refers to
// the test's buffer, so the run ends there rather than going on with it.
class Worker {
public:
    // The promise is fulfilled as the last step of the thread, so a ready future means the work
    // has returned. The thread's closure shares ownership of the promise and keeps it alive after
    // this constructor has ended.
    explicit Worker(std::function<void()> work)
    {
        auto finished = std::make_shared<std::promise<void>>();
        done_ = finished->get_future();
        thread_ = std::thread([work = std::move(work), finished] {
            work();
            finished->set_value();
        });
    }
    // Joining a stuck thread would hang, so the state is looked at first, without waiting. _Exit
    // skips the exit handlers and static destructors, which could themselves wait on the stuck
    // thread; the output is therefore flushed by hand before it.
    ~Worker()
    {
        if (done_.wait_for(0s) != std::future_status::ready) {
            std::fprintf(stderr, "A worker thread is stuck; ending the run.\n");
            std::fflush(nullptr);
            std::_Exit(1);
        }
        thread_.join();
    }
    // Waiting does not use the future up, so this can be called again and the destructor can still
    // ask afterwards.
    bool finishesWithin(std::chrono::milliseconds limit)
    {
        return done_.wait_for(limit) == std::future_status::ready;
    }

private:
    std::future<void> done_;
    std::thread thread_;
};

// Runs on the caller's thread and is held up with it when the queue is full. Tests that expect
// this call it from a Worker.
void pushNumbered(TMsgBuffer& buf, const QString& prefix, int from, int to)
{
    for (int i = from; i < to; ++i)
        buf.Push(TMsgItem(numbered(prefix, i)));
}

// A log file that is a named pipe, so that the test decides how far the
// writer gets: without a reader its open waits (after it has taken the first
// message); with a full pipe its first flush waits; a reader that goes away
// makes its writes fail.
class PipeLogFile {
public:
    // The pipe must exist before the first message is pushed; otherwise the writer makes an
    // ordinary file of that name and mkfifo fails. Declare the buffer before the pipe, so that the
    // pipe is destroyed first, while the buffer it shuts down still exists.
    PipeLogFile(TMsgBuffer& buf, const QString& path) : buf_(buf), path_(QFile::encodeName(path))
    {
        created_ = ::mkfifo(path_.constData(), 0600) == 0;
    }
    // Shutdown waits for the writer, and the writer may be waiting on the pipe, so reading has to
    // start before Shutdown and go on until it returns. After hangUp this opens the read end
    // again.
    ~PipeLogFile()
    {
        // The writer must never be left waiting on the pipe.
        startReading();
        buf_.Shutdown();
        stopReading();
        if (rfd_ >= 0)
            ::close(rfd_);
    }
    bool created() const { return created_; }

    // The read end is opened first because a non-blocking open for writing fails on a pipe nobody
    // reads. The filler stays in the pipe after the write end is closed, since the read end is
    // still open, and prefill_ counts it so that lines() can cut it off.
    void fill()
    {
        openReadEnd();
        const int w = ::open(path_.constData(), O_WRONLY | O_NONBLOCK);
        if (w < 0)
            return;
        std::vector<char> block(4096, 'x');
        for (ssize_t n; (n = ::write(w, block.data(), block.size())) > 0;)
            prefill_ += n;
        // A non-blocking write of a small block goes in whole or not at all, so a pipe with less
        // than 4096 bytes free refuses the block. Single bytes take up whatever room is left.
        for (ssize_t n; (n = ::write(w, block.data(), 1)) > 0;)
            prefill_ += n;
        ::close(w);
    }
    // Opening the read end releases a writer that waits in its open; the thread then keeps the
    // pipe from filling up. A second call while the thread exists does nothing, which lets the
    // destructor call this after a test has done so.
    void startReading()
    {
        if (reader_.joinable())
            return;
        openReadEnd();
        reader_ = std::thread([this] {
            while (!stop_.load()) {
                // The timeout of 10 ms brings the loop back to look at stop_ even when nothing
                // arrives.
                pollfd p{rfd_, POLLIN, 0};
                if (::poll(&p, 1, 10) > 0)
                    readAvailable();
                else
                    std::this_thread::sleep_for(1ms);
            }
        });
    }
    // With the last read end gone, a write to the pipe fails, including one that is already
    // waiting. Call it while no reader thread runs, because rfd_ is shared with that thread
    // without a lock. The -1 keeps the descriptor from being closed twice.
    void hangUp()
    {
        if (rfd_ >= 0)
            ::close(rfd_);
        rfd_ = -1;
    }
    // What the writer wrote; call once the buffer has been shut down.
    QStringList lines()
    {
        // The reader is joined before data_ is touched, so one thread at a time uses it. The read
        // that follows collects what was still in the pipe when the thread stopped.
        stopReading();
        readAvailable();
        return linesOf(data_.mid(prefill_));
    }

private:
    // Non-blocking, so that the open returns although no writer has come yet. An end that is
    // already open is kept.
    void openReadEnd()
    {
        if (rfd_ < 0)
            rfd_ = ::open(path_.constData(), O_RDONLY | O_NONBLOCK);
    }
    // Reads until the pipe is empty or has no writer left; both end the loop without an error.
    void readAvailable()
    {
        char chunk[65536];
        for (ssize_t n; rfd_ >= 0 && (n = ::read(rfd_, chunk, sizeof chunk)) > 0;)
            data_.append(chunk, n);
    }
    // stop_ is not set back, so a reader started after this ends without reading. Stop only when
    // the writer no longer needs the pipe drained.
    void stopReading()
    {
        stop_.store(true);
        if (reader_.joinable())
            reader_.join();
    }

    TMsgBuffer& buf_;
    QByteArray path_;
    bool created_ = false;
    // -1 while the read end is closed, which openReadEnd, readAvailable and the destructor test
    // for.
    int rfd_ = -1;
    // Bytes of filler at the front of the pipe, ahead of the first byte the log writer puts there.
    qsizetype prefill_ = 0;
    QByteArray data_;
    std::atomic<bool> stop_{false};
    std::thread reader_;
};

// Gives each test a fresh temporary folder and a clock standing at T0. The folder is a member, so
// it is removed after the buffers local to the test body are gone.
class LogWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A reader that goes away must fail a write, not end the process.
        std::signal(SIGPIPE, SIG_IGN);
        ASSERT_TRUE(dir_.isValid());
        setClock(T0);
    }
    // Without this the fixed moment would carry over into tests that run later in the same
    // process.
    void TearDown() override { vwin::clearClockOverride(); }

    QString path(const QString& name = QStringLiteral("VantoroLog.txt")) const
    {
        return dir_.filePath(name);
    }

    QTemporaryDir dir_;
};

// ---------------------------------------------------------------- start

TEST_F(LogWriterTest, SimultaneousFirstMessagesStartExactlyOneWriter)
{
    // Making the buffer starts no thread; the writer comes with the first message.
    TMsgBuffer buf(path());
    EXPECT_EQ(buf.State(), State::NotStarted);
    EXPECT_EQ(buf.LogThread(), nullptr);

    constexpr int threads = 8, each = 100;
    std::latch go(threads);
    std::vector<std::thread> producers;
    for (int t = 0; t < threads; ++t)
        producers.emplace_back([&, t] {
            // Holds the producers until all eight have arrived, so that their first pushes fall as
            // close together as possible and compete to start the writer.
            go.arrive_and_wait();
            pushNumbered(buf, QStringLiteral("t%1").arg(t), 0, each);
        });
    for (auto& p : producers)
        p.join();

    TLogThread* writer = buf.LogThread();
    ASSERT_NE(writer, nullptr);
    buf.Push(TMsgItem(QStringLiteral("one more")));
    EXPECT_EQ(buf.LogThread(), writer);
    // The pointer shows that a later push keeps the same writer; the count would also reveal a
    // second one started and lost during the race.
    EXPECT_EQ(buf.WritersStarted(), 1);

    ASSERT_TRUE(buf.WaitDrained(3s));
    const QStringList messages = messagesOf(fileLines(path()));
    // 8 producers with 100 messages each and the one extra make 801 lines. The order between
    // producers is left open; within one producer it is checked below.
    ASSERT_EQ(messages.size(), threads * each + 1);
    for (int t = 0; t < threads; ++t) {
        const QString prefix = QStringLiteral("t%1").arg(t);
        EXPECT_EQ(only(messages, prefix), numberedRange(prefix, 0, each)) << prefix.toStdString();
    }
}

// ---------------------------------------------------------------- lines

TEST_F(LogWriterTest, LineIsTimeArrowAndMessage)
{
    struct Case {
        const char* name;
        QDateTime at;
        QString message;
        QByteArray expected;
    };
    const Case cases[] = {
        {"plain", localAt(2025, 3, 7, 9, 5, 3, 42), QStringLiteral("Vantoro Application Start"),
         "20250307 09:05:03.042 ===> Vantoro Application Start\n"},
        {"every field padded", localAt(2024, 1, 2, 0, 0, 0, 0), QString(),
         "20240102 00:00:00.000 ===> \n"},
        {"end of year, Arabic as UTF-8", localAt(2025, 12, 31, 23, 59, 59, 999),
         QString::fromUtf8("لا يوجد بيانات للشركة"),
         QByteArray("20251231 23:59:59.999 ===> ") + QByteArray("لا يوجد بيانات للشركة") + "\n"},
        {"the arrow inside the message is kept",
         localAt(2025, 6, 15, 13, 0, 7, 500), QStringLiteral("a ===> b"),
         "20250615 13:00:07.500 ===> a ===> b\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the push, since a line carries the time at which it is written. The whole
        // file is then compared byte for byte, which covers the UTF-8 encoding, the newline and
        // the space left after the arrow by an empty message.
        setClock(c.at);
        // A file for each case, because the log appends and earlier lines would spoil the
        // comparison.
        const QString file = path(QStringLiteral("case%1.txt").arg(n++));
        TMsgBuffer buf(file);
        buf.Push(TMsgItem(c.message));
        ASSERT_TRUE(buf.WaitDrained(2s));
        EXPECT_EQ(readFile(file), c.expected);
    }
}

TEST_F(LogWriterTest, LinesKeepQueueOrderAndTheTimeTheyAreWritten)
{
    TMsgBuffer buf(path());
    PipeLogFile pipe(buf, path());
    ASSERT_TRUE(pipe.created());

    // All three are queued in the same millisecond; the writer takes the
    // first and then waits to open the file.
    for (const char* m : {"first", "second", "third"})
        buf.Push(TMsgItem(QString::fromLatin1(m)));
    // Three messages queued and two left means the writer holds the first and has not yet stamped
    // it.
    ASSERT_TRUE(waitUntil([&] { return buf.Count() == 2; }));

    // 09:05:03.042 plus 1.234 s is 09:05:04.276. All three lines must show it, even the first,
    // which was taken before the clock moved.
    setClock(T0.addMSecs(1234));
    pipe.startReading();
    ASSERT_TRUE(buf.WaitDrained(3s));
    buf.Shutdown();

    EXPECT_EQ(pipe.lines(), (QStringList{QStringLiteral("20250307 09:05:04.276 ===> first"),
                                         QStringLiteral("20250307 09:05:04.276 ===> second"),
                                         QStringLiteral("20250307 09:05:04.276 ===> third")}));
}

TEST_F(LogWriterTest, ExistingFileIsAppendedTo)
{
    {
        // The inner block closes this file, and so flushes it, before the writer opens the same
        // path.
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("20250306 17:00:00.000 ===> from an earlier run\n");
    }
    TMsgBuffer buf(path());
    buf.Push(TMsgItem(QStringLiteral("a")));
    buf.Push(TMsgItem(QStringLiteral("b")));
    ASSERT_TRUE(buf.WaitDrained(2s));

    EXPECT_EQ(messagesOf(fileLines(path())),
              (QStringList{QStringLiteral("from an earlier run"), QStringLiteral("a"),
                           QStringLiteral("b")}));
}

TEST_F(LogWriterTest, TheLogIsReadableByItsOwnerAlone)
{
    // A new file, and one an earlier version left readable to everyone.
    {
        QFile f(path(QStringLiteral("old.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("20250306 17:00:00.000 ===> from an earlier run\n");
    }
    ASSERT_TRUE(QFile::setPermissions(path(QStringLiteral("old.txt")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    for (const QString& name : {QStringLiteral("VantoroLog.txt"), QStringLiteral("old.txt")}) {
        TMsgBuffer buf(path(name));
        buf.Push(TMsgItem(QStringLiteral("a")));
        ASSERT_TRUE(buf.WaitDrained(2s));
        const QFile::Permissions p = QFile::permissions(path(name));
        EXPECT_TRUE(p.testFlag(QFile::ReadOwner) && p.testFlag(QFile::WriteOwner)) << name.toStdString();
        // The mask is non-zero if a single one of these bits is set, so one leftover permission
        // fails the check, both for a new file and for one that was opened up beforehand.
        EXPECT_FALSE(p & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther))
            << name.toStdString();
        EXPECT_EQ(messagesOf(fileLines(path(name))).last(), QStringLiteral("a"));
    }
}

TEST_F(LogWriterTest, BurstIsWrittenCompletelyAndInOrder)
{
    TMsgBuffer buf(path());
    pushNumbered(buf, QStringLiteral("burst"), 0, 1500);
    ASSERT_TRUE(buf.WaitDrained(3s));

    const QStringList lines = fileLines(path());
    EXPECT_EQ(messagesOf(lines), numberedRange(QStringLiteral("burst"), 0, 1500));
    // The clock stands still, so all 1500 lines share one stamp. The assertion ends the test at
    // the first wrong line instead of reporting hundreds.
    for (const QString& l : lines)
        ASSERT_TRUE(l.startsWith(QStringLiteral("20250307 09:05:03.042 ===> "))) << l.toStdString();
}

// ---------------------------------------------------------------- idle close

TEST_F(LogWriterTest, FileIsClosedMoreThanTenSecondsAfterItWasOpened)
{
    struct Case {
        const char* name;
        std::vector<qint64> linesAt;  // ms after the opening
        // Also in milliseconds after the opening, like linesAt.
        qint64 idleAt;
        bool open;
    };
    // The ten seconds count from the opening, not from the last line: in the last case the file is
    // closed at 10500 although a line was written at 9000, only 1500 ms before. The first two
    // cases pin the limit, with 10000 still open and 10001 closed.
    const Case cases[] = {
        {"exactly 10 s after opening it stays open", {}, 10000, true},
        {"just over 10 s after opening it is closed", {}, 10001, false},
        {"lines within the 10 s keep it open", {6000, 9000}, 9999, true},
        {"later lines do not put the closing off", {6000, 9000}, 10500, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setClock(T0);
        const QString file = path(QStringLiteral("idle%1.txt").arg(n++));
        TMsgBuffer buf(file);
        buf.Push(TMsgItem(QStringLiteral("opens")));
        ASSERT_TRUE(buf.WaitDrained(2s));
        ASSERT_TRUE(buf.IsFileOpen());

        // These times lie below the limit, so the file has to be still open after each of the
        // lines.
        for (qint64 at : c.linesAt) {
            setClock(T0.addMSecs(at));
            buf.Push(TMsgItem(QString::number(at)));
            ASSERT_TRUE(buf.WaitDrained(2s));
            ASSERT_TRUE(buf.IsFileOpen());
        }
        setClock(T0.addMSecs(c.idleAt));
        ASSERT_TRUE(buf.WaitDrained(2s));  // one pass without lines
        EXPECT_EQ(buf.IsFileOpen(), c.open);
        EXPECT_EQ(fileLines(file).size(), qsizetype(1 + c.linesAt.size()));
    }
}

TEST_F(LogWriterTest, ClosedFileIsReopenedOrMadeAgainByTheNextMessage)
{
    struct Case {
        const char* name;
        // What happens to the file on disk between its closing and the next message.
        std::function<void(const QString&)> meanwhile;
        QStringList expected;  // messages in the log file afterwards
    };
    const QString after = QStringLiteral("after");
    const QString before = QStringLiteral("before");
    const Case cases[] = {
        {"left alone: appended", [](const QString&) {}, {before, after}},
        {"deleted: made again", [](const QString& f) { QFile::remove(f); }, {after}},
        {"renamed away: a new one is made",
         [](const QString& f) { QFile::rename(f, f + QStringLiteral(".old")); }, {after}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setClock(T0);
        const QString file = path(QStringLiteral("reopen%1.txt").arg(n++));
        TMsgBuffer buf(file);
        buf.Push(TMsgItem(before));
        ASSERT_TRUE(buf.WaitDrained(2s));
        // Eleven seconds is past the limit of ten, so the next pass of the writer, which the wait
        // brings about, closes the file.
        setClock(T0.addSecs(11));
        ASSERT_TRUE(buf.WaitDrained(2s));
        ASSERT_FALSE(buf.IsFileOpen());

        // This has to happen while the file is closed. An open descriptor would go on writing to
        // the deleted or renamed file, and the reopening would not be tested.
        c.meanwhile(file);
        buf.Push(TMsgItem(after));
        ASSERT_TRUE(buf.WaitDrained(2s));
        EXPECT_TRUE(buf.IsFileOpen());
        EXPECT_EQ(messagesOf(fileLines(file)), c.expected);
        // True in the rename case alone. The old file must have kept its line and not have
        // received the new one.
        if (QFile::exists(file + QStringLiteral(".old"))) {
            EXPECT_EQ(messagesOf(fileLines(file + QStringLiteral(".old"))), QStringList{before});
        }
    }
}

// ---------------------------------------------------------------- back-pressure

TEST_F(LogWriterTest, FullQueueHoldsProducersUntilTheWriterTakesSome)
{
    TMsgBuffer buf(path());
    PipeLogFile pipe(buf, path());
    ASSERT_TRUE(pipe.created());

    // The writer takes the first message and waits on the file; the queue
    // then fills up to the limit and accepts one more.
    buf.Push(TMsgItem(numbered(QStringLiteral("main"), 0)));
    // Once the first message is out of the queue, the count below is exact and the pushes that
    // follow fit without holding up the test's own thread.
    ASSERT_TRUE(waitUntil([&] { return buf.Count() == 0; }));
    pushNumbered(buf, QStringLiteral("main"), 1, TMsgBuffer::Limit + 2);
    // Messages 1 to Limit + 1 are queued: a push still goes through when the queue holds exactly
    // Limit, and the next one would wait.
    EXPECT_EQ(buf.Count(), TMsgBuffer::Limit + 1);

    // A deque, because a Worker can be neither copied nor moved, and growing a deque at its end
    // leaves the existing elements in place.
    std::deque<Worker> producers;
    for (const char* name : {"p1", "p2"})
        producers.emplace_back([&buf, name] { pushNumbered(buf, QString::fromLatin1(name), 0, 100); });
    ASSERT_TRUE(waitUntil([&] { return buf.WaitingProducers() == 2; }));
    EXPECT_EQ(buf.Count(), TMsgBuffer::Limit + 1);

    pipe.startReading();
    for (Worker& p : producers)
        ASSERT_TRUE(p.finishesWithin(5s));
    ASSERT_TRUE(buf.WaitDrained(3s));
    buf.Shutdown();

    const QStringList messages = messagesOf(pipe.lines());
    // Limit + 2 messages from the test's thread, numbered from 0, and 100 from each of the two
    // producers. The first group comes out ahead because it was queued before a producer got in.
    EXPECT_EQ(messages.size(), TMsgBuffer::Limit + 2 + 200);
    EXPECT_EQ(messages.mid(0, TMsgBuffer::Limit + 2),
              numberedRange(QStringLiteral("main"), 0, TMsgBuffer::Limit + 2));
    EXPECT_EQ(only(messages, QStringLiteral("p1")), numberedRange(QStringLiteral("p1"), 0, 100));
    EXPECT_EQ(only(messages, QStringLiteral("p2")), numberedRange(QStringLiteral("p2"), 0, 100));
}

// ---------------------------------------------------------------- shutdown

TEST_F(LogWriterTest, ShutdownWritesEverythingStillQueued)
{
    TMsgBuffer buf(path());
    PipeLogFile pipe(buf, path());
    ASSERT_TRUE(pipe.created());

    // Pushed on the test's own thread while the writer is held at the pipe, so the number must
    // stay within Limit + 2 or the test would wait for itself.
    pushNumbered(buf, QStringLiteral("q"), 0, 3000);
    // Shutdown waits for the writer, which waits for a reader that is started further down, so it
    // needs a thread of its own.
    Worker shutdown([&] { buf.Shutdown(); });
    // Reading starts only after the stop has been asked for, which proves that the queued messages
    // are written after that request.
    ASSERT_TRUE(waitUntil([&] { return buf.State() == State::Stopping; }));
    pipe.startReading();
    ASSERT_TRUE(shutdown.finishesWithin(5s));

    EXPECT_EQ(buf.State(), State::Stopped);
    EXPECT_FALSE(buf.IsFileOpen());
    EXPECT_EQ(messagesOf(pipe.lines()), numberedRange(QStringLiteral("q"), 0, 3000));
}

TEST_F(LogWriterTest, MessagesAfterShutdownAreWrittenAtOnce)
{
    TMsgBuffer buf(path());
    buf.Push(TMsgItem(QStringLiteral("before")));
    buf.Shutdown();
    buf.Shutdown();  // a second call finds nothing to do

    // The file is read without a wait because this push writes the line itself before it returns.
    // No second writer is started, and the file is closed again afterwards.
    EXPECT_TRUE(buf.Push(TMsgItem(QStringLiteral("after"))));
    EXPECT_EQ(messagesOf(fileLines(path())),
              (QStringList{QStringLiteral("before"), QStringLiteral("after")}));
    EXPECT_EQ(buf.WritersStarted(), 1);
    EXPECT_FALSE(buf.IsFileOpen());
}

// ---------------------------------------------------------------- failures

TEST_F(LogWriterTest, UnwritableFileStopsTheWriterButNeverTheProducers)
{
    struct Case {
        const char* name;
        QString file;
        std::function<bool(const QString&)> prepare;
    };
    // The first two cases fail when the file is opened. The third opens, since /dev/full accepts
    // that, and fails when data is written.
    const Case cases[] = {
        {"the file name is a folder", path(QStringLiteral("folder/VantoroLog.txt")),
         [](const QString& f) { return QDir().mkpath(f); }},
        {"the folder does not exist", path(QStringLiteral("missing/VantoroLog.txt")),
         [](const QString&) { return true; }},
        {"the device is full", path(QStringLiteral("full/VantoroLog.txt")),
         [](const QString& f) {
             return QDir().mkpath(QFileInfo(f).path()) && QFile::link(QStringLiteral("/dev/full"), f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.prepare(c.file));
        TMsgBuffer buf(c.file);
        // The message is accepted; the failure comes to light later on the writer's thread, and
        // WaitDrained reports it by returning false.
        EXPECT_TRUE(buf.Push(TMsgItem(QStringLiteral("first"))));
        EXPECT_FALSE(buf.WaitDrained(2s));
        EXPECT_EQ(buf.State(), State::Failed);
        EXPECT_TRUE(buf.LastError().contains(QStringLiteral("VantoroLog.txt")))
            << buf.LastError().toStdString();

        // Far past the limit: nobody drains the queue any more.
        Worker producer([&buf] { pushNumbered(buf, QStringLiteral("m"), 0, 3 * TMsgBuffer::Limit); });
        ASSERT_TRUE(producer.finishesWithin(5s));
        EXPECT_EQ(buf.Count(), 0);
        // A lower bound, which leaves open whether "first" is counted among the dropped as well.
        EXPECT_GE(buf.Dropped(), 3 * TMsgBuffer::Limit);
        Worker shutdown([&buf] { buf.Shutdown(); });
        EXPECT_TRUE(shutdown.finishesWithin(2s));
    }
}

TEST_F(LogWriterTest, WriterFailingWhileProducersWaitReleasesThem)
{
    TMsgBuffer buf(path());
    PipeLogFile pipe(buf, path());
    ASSERT_TRUE(pipe.created());
    pipe.fill();  // the writer opens the file and then hangs on its first flush

    // Together the three push 6 * Limit messages, far more than the queue takes, so each of them
    // ends up waiting.
    std::deque<Worker> producers;
    for (const char* name : {"p1", "p2", "p3"})
        producers.emplace_back(
            [&buf, name] { pushNumbered(buf, QString::fromLatin1(name), 0, 2 * TMsgBuffer::Limit); });
    // An open file shows that the writer got past its open and is held at the flush, so the
    // failure to come is one of writing.
    ASSERT_TRUE(waitUntil([&] { return buf.IsFileOpen() && buf.WaitingProducers() == 3; }));

    // The waiting flush now fails. The writer's failure has to wake the producers, who drop what
    // they cannot queue and run to their end.
    pipe.hangUp();
    for (Worker& p : producers)
        ASSERT_TRUE(p.finishesWithin(5s));
    EXPECT_EQ(buf.State(), State::Failed);
    EXPECT_FALSE(buf.LastError().isEmpty());
    EXPECT_GT(buf.Dropped(), 0);
    EXPECT_EQ(buf.Count(), 0);
}

// ---------------------------------------------------------------- the program's log

// Puts the process in a folder for the length of a test.
class CurrentDir {
public:
    // The old folder is read in the initializer, before the change. The destructor goes back to it
    // however often change() was called, and so leaves the temporary folder before that is
    // removed.
    explicit CurrentDir(const QString& dir) : saved_(QDir::currentPath()) { QDir::setCurrent(dir); }
    ~CurrentDir() { QDir::setCurrent(saved_); }
    void change(const QString& dir) { QDir::setCurrent(dir); }

private:
    QString saved_;
};

// The only test of this binary that uses the program's own log.
TEST_F(LogWriterTest, ProgramLogFollowsTheCurrentFolderAndShutsDown)
{
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("a")));
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("b")));
    const QString inA = path(QStringLiteral("a/VantoroLog.txt"));
    const QString inB = path(QStringLiteral("b/VantoroLog.txt"));
    CurrentDir cwd(path(QStringLiteral("a")));

    // The program's log belongs to the whole process, so the checks below hold only if nothing has
    // been written to it before.
    ASSERT_EQ(LogThread(), nullptr) << "another test used the program's log";
    WriteLog(QStringLiteral("one"));
    TLogThread* writer = LogThread();
    ASSERT_NE(writer, nullptr);
    WriteLog(QStringLiteral("two"));
    EXPECT_EQ(LogThread(), writer);
    EXPECT_EQ(MsgBuffer().WritersStarted(), 1);
    ASSERT_TRUE(MsgBuffer().WaitDrained(2s));
    EXPECT_TRUE(writer->IsFileOpen());

    // Once closed, the file is looked up again in whatever folder is
    // current when the next line comes.
    setClock(T0.addSecs(11));
    ASSERT_TRUE(MsgBuffer().WaitDrained(2s));
    ASSERT_FALSE(writer->IsFileOpen());
    cwd.change(path(QStringLiteral("b")));
    // ShutdownLog follows without a wait, so it has to write whatever part of these 2000 lines is
    // still queued.
    pushNumbered(MsgBuffer(), QStringLiteral("b"), 0, 2000);
    ShutdownLog();

    EXPECT_EQ(MsgBuffer().State(), State::Stopped);
    // The writer object outlives the shutdown; the pointer taken at the start is still used here.
    EXPECT_FALSE(writer->IsFileOpen());
    EXPECT_EQ(messagesOf(fileLines(inA)), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    EXPECT_EQ(messagesOf(fileLines(inB)), numberedRange(QStringLiteral("b"), 0, 2000));

    WriteLog(QStringLiteral("after shutdown"));
    // Index 2000 is the line after b 0 to b 1999. value() gives an empty string when the line is
    // absent, so the check fails instead of reading past the end.
    EXPECT_EQ(messagesOf(fileLines(inB)).value(2000), QStringLiteral("after shutdown"));
    ShutdownLog();
}

// Writes to the program's log and leaves through exit() without calling
// ShutdownLog; the parent below reads what reached the file.
struct LogsWhenDestroyed {
    // Points to a string literal, which is still valid while static objects are being destroyed.
    const char* text;
    ~LogsWhenDestroyed() { WriteLog(QString::fromLatin1(text)); }
};

// Static objects are destroyed in the reverse order of their construction. "late", made after the
// first WriteLog, goes first, while the log still runs; "early", made before it, goes after the
// log has been shut down. Moving either declaration changes which case it covers.
[[noreturn]] void exitingChild()
{
    static LogsWhenDestroyed early{"destroyed after the log was shut down"};
    for (int i = 0; i < 3000; ++i)
        WriteLog(numbered(QStringLiteral("queued"), i));
    static LogsWhenDestroyed late{"destroyed while the writer was running"};
    std::exit(0);
}

TEST(ProgramLogAtExit, QueuedMessagesAreWrittenWhenTheProcessExits)
{
    // The test runs its own binary again with this variable set, and that second process turns off
    // here, before it makes a temporary folder that exit() would leave behind.
    if (qEnvironmentVariableIsSet("VANTORO_LOGTEST_EXIT_CHILD"))
        exitingChild();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The strings and arrays the child needs are built before the fork, so that between fork and
    // exec it makes only plain system calls.
    const QByteArray folder = QFile::encodeName(dir.path());
    QByteArray exe(4096, '\0');
    // readlink adds no terminating zero and returns the length, to which the buffer is then cut.
    const ssize_t len = ::readlink("/proc/self/exe", exe.data(), exe.size() - 1);
    ASSERT_GT(len, 0);
    exe.truncate(len);
    // Must repeat this test's own name. If it matched nothing, the child would run no test and
    // leave no log.
    QByteArray filter("--gtest_filter=ProgramLogAtExit.QueuedMessagesAreWrittenWhenTheProcessExits");
    std::vector<char*> argv{exe.data(), filter.data(), nullptr};
    QByteArray marker("VANTORO_LOGTEST_EXIT_CHILD=1");
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e)
        envp.push_back(*e);
    envp.push_back(marker.data());
    envp.push_back(nullptr);

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Silences the child, whose test output would otherwise mix with the parent's.
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        // The log goes to the current folder, so the child moves there before it starts the
        // binary. If either step fails, _exit leaves with 127 without running the exit handlers
        // copied from the parent.
        if (::chdir(folder.constData()) == 0)
            ::execve(exe.constData(), argv.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    // Asks without blocking, so that a child that hangs on its way out fails the test after ten
    // seconds. It is then killed and waited for, so that no process is left behind.
    const bool ended = waitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 10s);
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(ended);
    // The exit code below has a meaning only if the child ended by itself and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // 3002 lines in all: the queued ones, then "late", then "early", in the order of destruction.
    QStringList expected = numberedRange(QStringLiteral("queued"), 0, 3000);
    expected << QStringLiteral("destroyed while the writer was running")
             << QStringLiteral("destroyed after the log was shut down");
    EXPECT_EQ(messagesOf(fileLines(dir.filePath(QStringLiteral("VantoroLog.txt")))), expected);
}

} // namespace
