#include "shell/LogThread.h"

#include "platform/win/Win.h"

#include <QByteArray>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QtGlobal>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace {

// A function rather than a QString object: the name is needed by messages
// logged while static objects are being destroyed.
QString defaultLogFileName() { return QStringLiteral("./VantoroLog.txt"); }

class LogFileError : public std::runtime_error {
public:
    LogFileError(const QString& file, int err)
        : std::runtime_error((file + QStringLiteral(": ") +
                              QString::fromStdString(std::system_category().message(err)))
                                 .toStdString())
    {
    }
};

// "YYYYMMDD HH:NN:SS.ZZZ ===> message" and the line break. Formatted by hand
// rather than through QLocale, so that nothing here depends on locale data
// that may already be gone while the process exits.
QByteArray formatLine(const QDateTime& when, const QString& msg)
{
    const QDate d = when.date();
    const QTime t = when.time();
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d %02d:%02d:%02d.%03d ===> ", d.year(),
                  d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
    QByteArray line(stamp);
    line += msg.toUtf8();
    line += '\n';
    return line;
}

bool writeAll(std::FILE* f, const QByteArray& bytes)
{
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f) == size_t(bytes.size());
}

std::FILE* openForAppend(const QString& name)
{
    // Append mode creates a missing file and never truncates an existing
    // one; close-on-exec keeps the log out of the dump and mail programs
    // that the program starts.
    // Only the operator's own account reads it: it tells who did what and
    // when. A log an earlier version left readable to all is closed too.
    const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    ::fchmod(fd, 0600);
    std::FILE* f = ::fdopen(fd, "a");
    if (!f)
        ::close(fd);
    return f;
}

void shutdownAtExit() { ShutdownLog(); }

} // namespace

// ---------------------------------------------------------------- TLogThread

TLogThread::TLogThread(QString aLogFileName, TMsgBuffer& aBuffer)
    : fLogFileName(aLogFileName.isEmpty() ? defaultLogFileName() : std::move(aLogFileName)),
      fBuffer(aBuffer),
      fThread(&TLogThread::Execute, this)
{
}

TLogThread::~TLogThread()
{
    if (fThread.joinable()) {
        {
            std::lock_guard<std::mutex> lk(fBuffer.fCs);
            if (fBuffer.fState == TMsgBuffer::WriterState::Running)
                fBuffer.fState = TMsgBuffer::WriterState::Stopping;
            fBuffer.fSignalled = true;
        }
        fBuffer.fEvent.notify_all();
        WaitFor();
    }
}

void TLogThread::WaitFor()
{
    if (fThread.joinable() && fThread.get_id() != std::this_thread::get_id())
        fThread.join();
}

void TLogThread::Execute()
{
    using State = TMsgBuffer::WriterState;
    try {
        std::unique_lock<std::mutex> lk(fBuffer.fCs);
        for (;;) {
            ++fBuffer.fPassesStarted;
            lk.unlock();

            int lines = 0;
            while (lines < TMsgBuffer::MaxLinesPerPass) {
                std::optional<TMsgItem> item = fBuffer.Pop();
                if (!item)
                    break;
                WriteLine(item->fMsg);
                ++lines;
            }
            if (lines > 0) {
                // Once per pass, so that the file is current between bursts
                // without paying for a flush per line.
                FlushFile();
            } else if (IsFileOpen() &&
                       fOpenedAt.msecsTo(vwin::nowLocal()) > TMsgBuffer::IdleClose.count()) {
                // Measured from the opening, not from the last line: after a
                // busy spell the file is let go at the first quiet moment, so
                // that other programs can move or delete it.
                CloseFile(false);
            }

            lk.lock();
            ++fBuffer.fPassesDone;
            if (fBuffer.fQueue.empty())
                fBuffer.fLastDrainedPass = fBuffer.fPassesDone;
            fBuffer.fChanged.notify_all();
            if (fBuffer.fState == State::Stopping && fBuffer.fQueue.empty()) {
                // Decided under the lock, so that a message pushed from now
                // on is written by its caller and none is left behind.
                fBuffer.fState = State::Stopped;
                break;
            }
            // A queue left over by a full pass goes on at once instead of
            // waiting for the next message.
            fBuffer.fEvent.wait_for(lk, TMsgBuffer::WriterWait, [this] {
                return fBuffer.fSignalled || fBuffer.fState == State::Stopping ||
                       !fBuffer.fQueue.empty();
            });
            fBuffer.fSignalled = false;
        }
    } catch (const std::exception& e) {
        CloseFile(true);
        fBuffer.WriterFailed(QString::fromStdString(e.what()));
        return;
    } catch (...) {
        CloseFile(true);
        fBuffer.WriterFailed(QStringLiteral("unknown error"));
        return;
    }
    // Everything was flushed at the end of the last pass; a failing close
    // loses nothing, but is worth a word.
    CloseFile(true);
}

void TLogThread::WriteLine(const QString& msg)
{
    if (!IsFileOpen()) {
        fLogFile = openForAppend(fLogFileName);
        if (!fLogFile)
            throw LogFileError(fLogFileName, errno);
        fOpenedAt = vwin::nowLocal();
        fStatus.fetch_or(StatusFileOpen);
    }
    // Read after the opening, which can take its time on a slow share.
    if (!writeAll(fLogFile, formatLine(vwin::nowLocal(), msg)))
        throw LogFileError(fLogFileName, errno);
}

void TLogThread::FlushFile()
{
    if (fLogFile && std::fflush(fLogFile) != 0)
        throw LogFileError(fLogFileName, errno);
}

void TLogThread::CloseFile(bool quiet)
{
    if (!fLogFile)
        return;
    const int rc = std::fclose(fLogFile);
    const int err = errno;
    fLogFile = nullptr;
    fStatus.fetch_and(~StatusFileOpen);
    if (rc != 0) {
        if (!quiet)
            throw LogFileError(fLogFileName, err);
        qWarning("Closing the log file %s failed: %s", qPrintable(fLogFileName),
                 std::system_category().message(err).c_str());
    }
}

// ---------------------------------------------------------------- TMsgBuffer

TMsgBuffer::TMsgBuffer(QString aLogFileName) : fLogFileName(std::move(aLogFileName)) {}

TMsgBuffer::~TMsgBuffer() { Shutdown(); }

bool TMsgBuffer::Push(TMsgItem aItem)
{
    std::unique_lock<std::mutex> lk(fCs);
    if (WriterAlive() && fQueue.size() > size_t(Limit)) {
        // Only while a writer is there to make room: a failed or stopped
        // writer never drains the queue, and waiting for it would hang the
        // caller for good.
        ++fWaitingProducers;
        while (WriterAlive() && fQueue.size() > size_t(Limit))
            fChanged.wait_for(lk, ProducerBackOff);
        --fWaitingProducers;
    }
    switch (fState) {
    case WriterState::NotStarted:
        // Under the lock, so that simultaneous first messages start one writer.
        StartWriter();
        if (fState == WriterState::Failed) {
            ++fDropped;
            const QString error = fLastError;
            // Outside the lock: a message handler may well log.
            lk.unlock();
            qWarning("The log writer could not start (%s); log messages are dropped",
                     qPrintable(error));
            return false;
        }
        break;
    case WriterState::Running:
    case WriterState::Stopping:
        break;
    case WriterState::Stopped:
        WriteDirect(aItem.fMsg);
        return true;
    case WriterState::Failed:
        ++fDropped;
        return false;
    }
    fQueue.push_back(std::move(aItem));
    fSignalled = true;
    fEvent.notify_one();
    return true;
}

std::optional<TMsgItem> TMsgBuffer::Pop()
{
    std::lock_guard<std::mutex> lk(fCs);
    if (fQueue.empty())
        return std::nullopt;
    std::optional<TMsgItem> item(std::move(fQueue.front()));
    fQueue.pop_front();
    if (fWaitingProducers > 0)
        fChanged.notify_all();
    return item;
}

int TMsgBuffer::Count() const
{
    std::lock_guard<std::mutex> lk(fCs);
    return int(fQueue.size());
}

void TMsgBuffer::StartWriter()
{
    try {
        if (fShutdownAtExit) {
            // The exit handler runs before the destructors of everything made
            // before it is registered. Reading the clock first makes the
            // time-zone data that the writer needs one of those.
            (void)vwin::nowLocal();
            std::atexit(shutdownAtExit);
        }
        fLogThread = std::make_unique<TLogThread>(fLogFileName, *this);
        ++fWritersStarted;
        fState = WriterState::Running;
    } catch (const std::exception& e) {
        fState = WriterState::Failed;
        fLastError = QString::fromStdString(e.what());
    }
}

void TMsgBuffer::WriterFailed(const QString& error)
{
    {
        std::lock_guard<std::mutex> lk(fCs);
        fState = WriterState::Failed;
        fLastError = error;
        // Nobody will take these any more; keeping them would only grow.
        fDropped += std::int64_t(fQueue.size());
        fQueue.clear();
    }
    fChanged.notify_all();
    qWarning("The log file cannot be written (%s); later log messages are dropped",
             qPrintable(error));
}

void TMsgBuffer::WriteDirect(const QString& msg)
{
    // Runs under fCs, which keeps the lines of simultaneous callers whole
    // and in order.
    std::FILE* f = openForAppend(fLogFileName.isEmpty() ? defaultLogFileName() : fLogFileName);
    if (!f) {
        ++fDropped;
        return;
    }
    const bool written = writeAll(f, formatLine(vwin::nowLocal(), msg));
    if (std::fclose(f) != 0 || !written)
        ++fDropped;
}

void TMsgBuffer::Shutdown()
{
    std::lock_guard<std::mutex> serial(fShutdownCs);
    TLogThread* writer = nullptr;
    {
        std::lock_guard<std::mutex> lk(fCs);
        if (fState == WriterState::NotStarted)
            fState = WriterState::Stopped;
        else if (fState == WriterState::Running)
            fState = WriterState::Stopping;
        fSignalled = true;
        writer = fLogThread.get();
    }
    fEvent.notify_all();
    if (writer)
        writer->WaitFor();
}

bool TMsgBuffer::WaitDrained(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lk(fCs);
    if (WriterAlive()) {
        const std::uint64_t target = fPassesStarted + 1;
        fSignalled = true;
        fEvent.notify_all();
        if (!fChanged.wait_for(lk, timeout,
                               [&] { return !WriterAlive() || fLastDrainedPass >= target; }))
            return false;
    }
    return fState != WriterState::Failed;
}

TMsgBuffer::WriterState TMsgBuffer::State() const
{
    std::lock_guard<std::mutex> lk(fCs);
    return fState;
}

TLogThread* TMsgBuffer::LogThread() const
{
    std::lock_guard<std::mutex> lk(fCs);
    return fLogThread.get();
}

int TMsgBuffer::WritersStarted() const
{
    std::lock_guard<std::mutex> lk(fCs);
    return fWritersStarted;
}

int TMsgBuffer::WaitingProducers() const
{
    std::lock_guard<std::mutex> lk(fCs);
    return fWaitingProducers;
}

bool TMsgBuffer::IsFileOpen() const
{
    std::lock_guard<std::mutex> lk(fCs);
    return fLogThread && fLogThread->IsFileOpen();
}

QString TMsgBuffer::LastError() const
{
    std::lock_guard<std::mutex> lk(fCs);
    return fLastError;
}

std::int64_t TMsgBuffer::Dropped() const
{
    std::lock_guard<std::mutex> lk(fCs);
    return fDropped;
}

// ---------------------------------------------------------------- the program's log

TMsgBuffer& MsgBuffer()
{
    // Made on first use and never freed: a log message from a static
    // constructor or destructor anywhere in the program must find it alive.
    static TMsgBuffer* const buffer = [] {
        auto* b = new TMsgBuffer;
        b->fShutdownAtExit = true;
        return b;
    }();
    return *buffer;
}

TLogThread* LogThread() { return MsgBuffer().LogThread(); }

void WriteLog(const QString& msg)
{
    try {
        MsgBuffer().Push(TMsgItem(msg));
    } catch (...) {
        // Logging must never be the reason an operation fails.
    }
}

void ShutdownLog() { MsgBuffer().Shutdown(); }
