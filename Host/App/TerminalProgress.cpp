/*
 * Keeps a progress line on a terminal from a background thread. Start() records each TCP socket's
 * byte count and launches Run(), which holds FLock except while it waits. Run() samples the
 * sockets until SetTotal() switches the text to record counts. All output goes through Draw()
 * under FLock, so printed lines and redraws never interleave, and the destructor calls Stop() to
 * end the thread first.
 */
#include "Host/App/TerminalProgress.h"

#include "Host/App/Wording.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <linux/tcp.h> // the kernel's tcp_info, with the received byte count
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace RefHost {

namespace {

// How often the sockets are read while the report downloads.
constexpr auto SampleInterval = std::chrono::milliseconds(10);
// The least and the most time between two drawings of the line.
constexpr auto LeastRedraw = std::chrono::milliseconds(50);
constexpr auto MostRedraw = std::chrono::milliseconds(200);

// 1234567 as "1,234,567".
std::string Grouped(long value) {
    std::string digits = std::to_string(value);
    // Commas go in from the right: "1234567" has 7 digits, so they go in at 4 and then at 1,
    // giving "1,234,567".
    for (auto at = static_cast<long>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

} // namespace

std::map<std::uint64_t, std::uint64_t> TcpBytesReceived() {
    std::map<std::uint64_t, std::uint64_t> received;
    std::error_code error;
    // With the error_code form, a directory that cannot be read ends the loop at once, and the
    // result is an empty map.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        int fd = -1;
        struct stat status {};
        if (std::sscanf(entry.path().filename().c_str(), "%d", &fd) != 1 ||
            fstat(fd, &status) != 0 || !S_ISSOCK(status.st_mode))
            continue;
        // Not a TCP socket (or closed meanwhile): the query fails and the socket counts
        // nothing.
        tcp_info info{};
        socklen_t size = sizeof info;
        // An older kernel fills a shorter tcp_info, so the returned size must reach past
        // tcpi_bytes_received before that field is read.
        if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 &&
            size >= offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received)
            received[status.st_ino] = info.tcpi_bytes_received;
    }
    return received;
}

std::string DataSize(std::uint64_t bytes) {
    char text[32];
    // Below what rounds to 1000 KB; from there in MB.
    if (bytes < 999500)
        std::snprintf(text, sizeof text, "%llu KB",
                      static_cast<unsigned long long>((bytes + 500) / 1000));
    else
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return text;
}

TTerminalProgress::TTerminalProgress(std::ostream& terminal) : FTerminal(terminal) {}

TTerminalProgress::~TTerminalProgress() {
    Stop();
}

void TTerminalProgress::Start() {
    std::scoped_lock lock(FLock);
    if (FRunning)
        return;
    FRunning = true;
    FTotal = 0;
    FDone = 0;
    // Bytes received before Start() are left out: FReceived begins equal to this baseline, so
    // sockets that already existed show zero growth.
    FReceivedAtStart = TcpBytesReceived();
    FReceived = FReceivedAtStart;
    FShown.clear();
    FThread = std::jthread([this](std::stop_token stop) { Run(std::move(stop)); });
}

void TTerminalProgress::SetTotal(long records) {
    std::scoped_lock lock(FLock);
    // Only the first nonzero total since Start() counts, and the time it arrives starts the rate.
    if (FTotal == 0) {
        FTotal = records;
        FTotalKnown = TClock::now();
    }
}

void TTerminalProgress::SetDone(long records) {
    std::scoped_lock lock(FLock);
    FDone = records;
}

void TTerminalProgress::Print(const std::string& line) {
    std::scoped_lock lock(FLock);
    Draw(line + "\n");
}

void TTerminalProgress::Stop() {
    // Joined without FLock, which Run() needs to get out of its wait; holding the lock here would
    // deadlock the join.
    if (FThread.joinable()) {
        FThread.request_stop();
        FWake.notify_all();
        FThread.join();
    }
    std::scoped_lock lock(FLock);
    if (FRunning)
        FTerminal << "\r\033[K" << std::flush;
    FRunning = false;
}

void TTerminalProgress::Run(std::stop_token stop) {
    std::unique_lock lock(FLock);
    while (!stop.stop_requested()) {
        if (FTotal == 0)
            Sample();
        const auto now = TClock::now();
        if (now - FDrawn >= MostRedraw || (now - FDrawn >= LeastRedraw && LiveText() != FShown))
            Draw("");
        FWake.wait_for(lock, stop, FTotal == 0 ? SampleInterval : LeastRedraw,
                       [] { return false; });
    }
}

void TTerminalProgress::Sample() {
    for (const auto& [socket, bytes] : TcpBytesReceived())
        FReceived[socket] = std::max(FReceived[socket], bytes);
}

std::string TTerminalProgress::LiveText() const {
    if (FTotal == 0) {
        std::uint64_t received = 0;
        for (const auto& [socket, bytes] : FReceived) {
            const auto before = FReceivedAtStart.find(socket);
            // A socket that is new since Start() counts from zero: one that grew from 1000 to 5000
            // bytes plus a new one at 2000 gives 6000, shown as "6 KB".
            received += bytes - (before == FReceivedAtStart.end() ? 0 : before->second);
        }
        return "downloading the report: " + DataSize(received) + " received";
    }
    const double seconds = std::chrono::duration<double>(TClock::now() - FTotalKnown).count();
    // Clamped so the percentage never goes above 100; integer division truncates, so 3 of 7 gives
    // 42 %.
    const long done = std::min(FDone, FTotal);
    std::string text = "reconciling: " + Grouped(done) + " of " + Grouped(FTotal) + " " +
                       Noun(FTotal, "record") + " (" + std::to_string(done * 100 / FTotal) + " %)";
    // No rate in the first half second, where a tiny divisor gives wild figures; 1500 records
    // after 2 s show as 750 records/s.
    if (seconds >= 0.5)
        text +=
            ", " + Grouped(static_cast<long>(static_cast<double>(done) / seconds)) + " records/s";
    return text;
}

void TTerminalProgress::Draw(const std::string& line) {
    // \r and ESC [K go back to the start of the line and erase it, so the new text replaces the
    // old one without a newline.
    FTerminal << "\r\033[K" << line;
    if (FRunning) {
        FShown = LiveText();
        FTerminal << FShown;
        FDrawn = TClock::now();
    }
    FTerminal << std::flush;
}

} // namespace RefHost
