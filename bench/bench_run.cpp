// bench_run: a run over 64 simulated cameras in-process, to separate what
// the run itself costs per camera from the cameras' own service time.
//
// The baseline is the simulator's service time as a bare client sees it:
// the same two requests per camera (settings query, card information) sent
// over a plain socket, with nothing parsed. The run's overhead per camera is
// (run - baseline) / 64, measured on cameras without authentication so that
// both make the same number of exchanges. Digest cameras are timed too,
// for the cost of the challenge round.

#include "core/camera/CardCodes.h"
#include "core/log/LogCodes.h"
#include "core/log/OperationLog.h"
#include "core/res/StringTable.h"
#include "core/run/OperationRun.h"
#include "tools/camsim/Simulator.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <span>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kCameras = 64;

class BenchHost final : public RunHost, public LogView
{
public:
    BenchHost(std::vector<CameraEntry> entries, const StringTable& strings)
        : m_entries(std::move(entries)), m_log(strings, *this)
    {}

    std::span<const CameraEntry> GetEntries() const override { return m_entries; }
    Operation GetRunOperation() const override { return Operation::AcquireInformation; }
    OperationLog& GetLog() override { return m_log; }
    void FinishRun() override { m_log.Pending().Clear(); }

    void ResetForRun() override
    {
        m_rows = 0;
        m_informationRows = 0;
    }
    void AddRow(const LogRow& row) override
    {
        ++m_rows;
        if (IsInformationCode(row.code))
            ++m_informationRows;
    }
    void SetCounter(const std::string&) override {}

    int m_rows = 0;
    int m_informationRows = 0;

private:
    std::vector<CameraEntry> m_entries;
    OperationLog m_log;
};

// One GET over a fresh connection, read to the end; false on any failure.
bool BareGet(uint16_t port, const char* path)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (ok) {
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        const std::string request = std::string("GET ") + path +
                                    " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                    "\r\nAccept: */*\r\nConnection: close\r\n\r\n";
        ok = send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
        char buffer[4096];
        ssize_t got = 0;
        std::size_t total = 0;
        while (ok && (got = recv(fd, buffer, sizeof buffer, 0)) > 0)
            total += static_cast<std::size_t>(got);
        ok = ok && got == 0 && total > 0;
    }
    close(fd);
    return ok;
}

std::vector<camsim::CameraConfig> Fleet(int delayMs, camsim::Auth auth)
{
    std::vector<camsim::CameraConfig> fleet;
    for (int i = 0; i < kCameras; ++i) {
        camsim::CameraConfig camera;
        camera.name = "cam" + std::to_string(i);
        camera.auth = auth;
        camera.cardState = camsim::CardState::kMounted;
        camera.delayMs = delayMs;
        fleet.push_back(camera);
    }
    return fleet;
}

// Milliseconds of the bare requests over a fresh fleet.
double TimeBaseline(int delayMs, bool& allGood)
{
    camsim::Simulator simulator(Fleet(delayMs, camsim::Auth::None));
    if (!simulator.Start()) {
        allGood = false;
        return 0;
    }
    const auto cameras = simulator.Cameras();
    allGood = true;
    const auto start = std::chrono::steady_clock::now();
    for (const auto& camera : cameras) {
        allGood = BareGet(camera.port, "/admin/-set-?el=*") && allGood;
        allGood = BareGet(camera.port, "/cgi-bin/cardctrl?i=1") && allGood;
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Milliseconds of one run over a fresh 64-camera fleet answering after delayMs.
double TimeRun(int delayMs, camsim::Auth auth, bool& allGood)
{
    camsim::Simulator simulator(Fleet(delayMs, auth));
    std::string error;
    if (!simulator.Start(&error)) {
        std::fprintf(stderr, "bench_run: %s\n", error.c_str());
        allGood = false;
        return 0;
    }
    std::vector<CameraEntry> entries;
    for (const auto& camera : simulator.Cameras())
        entries.push_back({camera.address, camera.port, camera.account, camera.password});

    BenchHost host(entries, StringTable::ForLanguage(1033));
    const auto start = std::chrono::steady_clock::now();
    RunOperation(host);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    allGood = host.m_rows == kCameras + 2 && host.m_informationRows == kCameras;
    return ms;
}

const char* AuthText(camsim::Auth auth)
{
    return auth == camsim::Auth::Digest ? "digest" : auth == camsim::Auth::Basic ? "basic" : "none";
}

template <typename Function>
double Median(Function measure, bool& allGood)
{
    measure(allGood);  // warm-up: resolver, curl, pages
    std::vector<double> ms;
    for (int round = 0; round < 5; ++round) {
        bool good = false;
        ms.push_back(measure(good));
        allGood = allGood && good;
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

}  // namespace

int main()
{
    std::printf("median of 5 runs over %d cameras\n", kCameras);
    std::printf("%-6s %-26s %10s %14s %20s\n", "delay", "what", "total ms", "per camera ms", "overhead/camera ms");
    for (const int delayMs : {0, 10}) {
        bool baselineGood = true;
        const double baseline = Median([&](bool& good) { return TimeBaseline(delayMs, good); }, baselineGood);
        std::printf("%3d ms %-26s %10.1f %14.2f %20s%s\n", delayMs, "bare socket (service time)", baseline,
                    baseline / kCameras, "-", baselineGood ? "" : "  (failed requests: invalid)");
        for (const camsim::Auth auth : {camsim::Auth::None, camsim::Auth::Digest}) {
            bool runGood = true;
            const double run = Median([&](bool& good) { return TimeRun(delayMs, auth, good); }, runGood);
            const std::string what = std::string("RunOperation, ") + AuthText(auth);
            std::printf("%3d ms %-26s %10.1f %14.2f %20.2f%s\n", delayMs, what.c_str(), run, run / kCameras,
                        (run - baseline) / kCameras, runGood ? "" : "  (not every camera answered: invalid)");
        }
    }
    return 0;
}
