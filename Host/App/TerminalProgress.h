// TerminalProgress: the live line the verify command shows on a terminal while a run goes on.
//
// Once started, a background thread keeps one line at the bottom of the terminal: while the
// report downloads, the data received so far ("387 KB", from a megabyte on "1.2 MB"); once the
// total of records is known, the records reconciled of that total with their rate. The
// download blocks the host's thread, so only another thread can watch it: it reads what the
// process's TCP sockets have received, every 10 ms while the download goes on, and remembers
// each socket's count, so that a transfer over before the line was drawn, or a socket closed
// since, still counts. The line is redrawn when its text changes, at most every 50 ms, and at
// least every 200 ms. Lines given to Print() appear above the live line. Stop() ends the thread
// and clears the line. Every operation is thread-safe.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

namespace RefHost {

class TTerminalProgress {
public:
    explicit TTerminalProgress(std::ostream& terminal);
    ~TTerminalProgress();
    TTerminalProgress(const TTerminalProgress&) = delete;
    TTerminalProgress& operator=(const TTerminalProgress&) = delete;

    // Starts the live line afresh (the download phase).
    void Start();
    // Switches to the reconciliation of `records` records.
    void SetTotal(long records);
    void SetDone(long records);
    // Prints `line` above the live line.
    void Print(const std::string& line);
    void Stop();

private:
    using TClock = std::chrono::steady_clock;

    void Run(std::stop_token stop);
    // Takes the sockets' counts into FReceived; FLock held.
    void Sample();
    std::string LiveText() const;
    // Writes `line` (may be empty) and redraws the live line; FLock held.
    void Draw(const std::string& line);

    std::ostream& FTerminal;
    std::mutex FLock;
    std::condition_variable_any FWake;
    std::jthread FThread;
    // Guarded by FLock.
    long FTotal = 0;
    long FDone = 0;
    TClock::time_point FTotalKnown;
    // Each TCP socket's bytes received: as Start() found them, and the most seen since.
    std::map<std::uint64_t, std::uint64_t> FReceivedAtStart;
    std::map<std::uint64_t, std::uint64_t> FReceived;
    std::string FShown;
    TClock::time_point FDrawn;
    bool FRunning = false;
};

// The bytes each TCP socket of the process has received so far, by the socket's inode.
std::map<std::uint64_t, std::uint64_t> TcpBytesReceived();

// A count of bytes as the live line shows it: "387 KB" below a megabyte, else "1.2 MB"
// (decimal units).
std::string DataSize(std::uint64_t bytes);

} // namespace RefHost
