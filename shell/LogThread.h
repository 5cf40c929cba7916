// The program's log file "VantoroLog.txt": any thread hands a message to
// WriteLog, which only queues it; one background writer appends the queued
// messages to the file, one time-stamped line each.
#pragma once

#include <QDateTime>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class TMsgBuffer;

// One queued message.
struct TMsgItem {
    explicit TMsgItem(QString aMsg) : fMsg(std::move(aMsg)) {}
    QString fMsg;
};

// The writer. It is made by the buffer on the first message and takes its
// work from that buffer only.
class TLogThread {
public:
    // The thread runs as soon as the object exists. An empty name stands for
    // "VantoroLog.txt" in the process's current directory, looked up again
    // every time the file is opened.
    TLogThread(QString aLogFileName, TMsgBuffer& aBuffer);
    ~TLogThread();
    TLogThread(const TLogThread&) = delete;
    TLogThread& operator=(const TLogThread&) = delete;

    const QString& LogFileName() const { return fLogFileName; }
    bool IsFileOpen() const { return (fStatus.load() & StatusFileOpen) != 0; }
    // Blocks until the thread has ended; the buffer decides when it ends.
    void WaitFor();

private:
    static constexpr int StatusFileOpen = 1;

    void Execute();
    void WriteLine(const QString& msg);
    void FlushFile();
    void CloseFile(bool quiet);

    const QString fLogFileName;
    TMsgBuffer& fBuffer;
    std::FILE* fLogFile = nullptr;
    std::atomic<int> fStatus{0};
    QDateTime fOpenedAt;  // invalid until the first opening: counts as long ago
    std::thread fThread;  // last, so that it starts with every member in place
};

// The message queue shared by the producers and the writer.
class TMsgBuffer {
public:
    static constexpr int Limit = 5000;           // a queue of exactly Limit accepts one more
    static constexpr int MaxLinesPerPass = 1001; // lets the idle check and shutdown in between bursts
    static constexpr std::chrono::milliseconds ProducerBackOff{200};
    static constexpr std::chrono::milliseconds WriterWait{500};
    static constexpr std::chrono::milliseconds IdleClose{10000};

    enum class WriterState {
        NotStarted, // no message yet
        Running,
        Stopping,   // shutdown asked for; the writer is emptying the queue
        Stopped,    // shut down: later messages are written by their caller
        Failed      // the file could not be written: messages are dropped
    };

    // aLogFileName as for TLogThread. The program uses the one buffer of
    // MsgBuffer(); other buffers serve tests and tools.
    explicit TMsgBuffer(QString aLogFileName = {});
    // Same as Shutdown().
    ~TMsgBuffer();
    TMsgBuffer(const TMsgBuffer&) = delete;
    TMsgBuffer& operator=(const TMsgBuffer&) = delete;

    // Queues the message, starting the writer on the first one. Waits while
    // more than Limit messages are queued and a writer is there to take them.
    // After Shutdown() the line is written at once on the caller's thread.
    // Returns false when the message was dropped because the writer failed.
    bool Push(TMsgItem aItem);
    // The oldest queued message, or none.
    std::optional<TMsgItem> Pop();
    int Count() const;

    // Writes everything queued, stops the writer and closes the file.
    // Safe to call more than once and from any thread but the writer's.
    void Shutdown();

    // ---- observation, for diagnostics and tests
    // Waits until every message queued before the call is in the file and the
    // writer has run a pass (with its idle check) that began after the call.
    // False on time-out, or when the writer failed.
    bool WaitDrained(std::chrono::milliseconds timeout);
    WriterState State() const;
    TLogThread* LogThread() const;  // null until the first message; lives as long as the buffer
    int WritersStarted() const;
    int WaitingProducers() const;
    bool IsFileOpen() const;
    QString LastError() const;      // why the writer failed; empty otherwise
    std::int64_t Dropped() const;   // messages lost to that failure

private:
    friend class TLogThread;
    friend TMsgBuffer& MsgBuffer();

    bool WriterAlive() const
    {
        return fState == WriterState::Running || fState == WriterState::Stopping;
    }
    void StartWriter();
    void WriterFailed(const QString& error);
    void WriteDirect(const QString& msg);

    const QString fLogFileName;
    bool fShutdownAtExit = false;

    mutable std::mutex fCs;
    std::condition_variable fEvent;    // wakes the writer: a message or a stop request
    bool fSignalled = false;           // fEvent's "set" state, reset by the writer
    std::condition_variable fChanged;  // wakes producers and WaitDrained: room or a finished pass
    std::deque<TMsgItem> fQueue;
    WriterState fState = WriterState::NotStarted;
    std::uint64_t fPassesStarted = 0;
    std::uint64_t fPassesDone = 0;
    std::uint64_t fLastDrainedPass = 0; // the last pass that left the queue empty
    int fWaitingProducers = 0;
    int fWritersStarted = 0;
    std::int64_t fDropped = 0;
    QString fLastError;
    std::unique_ptr<TLogThread> fLogThread;

    std::mutex fShutdownCs;            // one joiner at a time
};

// The program's log. It is made on first use and never destroyed, so WriteLog
// may be called at any time, from static constructors and destructors too.
TMsgBuffer& MsgBuffer();
// The program's writer; null until the first message.
TLogThread* LogThread();

// Queues one line for the log file; never waits for the disk and never
// reports a failure.
void WriteLog(const QString& msg);

// Writes every queued message, stops the writer and closes the file. The
// program calls it once its message loop has ended; it also runs by itself
// when the process exits. Messages logged afterwards are written directly.
void ShutdownLog();
