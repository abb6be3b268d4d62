// The run over a camera list against simulated cameras on loopback: entries
// in list order, the milestones, the counter, stopping, and the worker.
#include "core/camera/CardCodes.h"
#include "core/log/OperationLog.h"
#include "core/platform/Platform.h"
#include "core/res/StringTable.h"
#include "core/run/OperationRun.h"
#include "tests/run/SimulatedFleet.h"
#include "tests/support/English.h"
#include "tests/support/RecordingRunHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace {

using fenrow::test::English;
using fenrow::test::HealthyCamera;
using fenrow::test::RecordingRunHost;
using fenrow::test::SimulatedFleet;

// Each camera on its own loopback address, so that the host column tells
// the cameras apart.
std::string Address(int i)
{
    return "127.0.0." + std::to_string(11 + i);
}

std::vector<camsim::CameraConfig> HealthyFleet(int count)
{
    std::vector<camsim::CameraConfig> fleet;
    for (int i = 0; i < count; ++i)
        fleet.push_back(HealthyCamera("cam" + std::to_string(i), Address(i)));
    return fleet;
}

std::vector<std::string> Hosts(const std::vector<LogRow>& rows)
{
    std::vector<std::string> hosts;
    for (const LogRow& row : rows)
        hosts.push_back(row.host);
    return hosts;
}

std::vector<std::string> Counters(int upTo, int count)
{
    std::vector<std::string> counters;
    for (int k = 1; k <= upTo; ++k)
        counters.push_back(std::to_string(k) + " / " + std::to_string(count));
    return counters;
}

class RunFlow : public ::testing::Test
{
protected:
    RecordingRunHost m_host{English()};
};

TEST_F(RunFlow, CompleteRunWritesOneEntryPerCameraInListOrder)
{
    SimulatedFleet fleet(HealthyFleet(4));
    ASSERT_TRUE(fleet.Started()) << fleet.Error();
    m_host.entries = fleet.Entries();
    m_host.operation = Operation::AcquireInformation;

    RunOperation(m_host);

    const auto rows = m_host.View().Rows();
    EXPECT_EQ((std::vector<int>{1, 5, 5, 5, 5, 2}), m_host.View().Codes());
    EXPECT_EQ((std::vector<std::string>{"", Address(0), Address(1), Address(2), Address(3), ""}), Hosts(rows));
    EXPECT_EQ(Counters(4, 4), m_host.View().Counters());
    EXPECT_EQ(1, m_host.View().ResetCount());
    // Every camera was asked, one after another in list order.
    std::vector<std::string> askedOrder;
    for (const auto& request : fleet.Simulator().Requests()) {
        if (askedOrder.empty() || askedOrder.back() != request.camera)
            askedOrder.push_back(request.camera);
    }
    EXPECT_EQ((std::vector<std::string>{"cam0", "cam1", "cam2", "cam3"}), askedOrder);
}

TEST_F(RunFlow, FinishRunIsCalledOnceAfterTheLastEntry)
{
    SimulatedFleet fleet(HealthyFleet(2));
    ASSERT_TRUE(fleet.Started()) << fleet.Error();
    m_host.entries = fleet.Entries();
    m_host.operation = Operation::Mount;
    std::string pendingAtFinish;
    m_host.onFinish = [&] { pendingAtFinish = m_host.GetLog().Pending().Snapshot(); };

    RunOperation(m_host);

    EXPECT_EQ(1, m_host.FinishCount());
    EXPECT_EQ(m_host.View().Events().size(), m_host.EventsAtFinish());
    // The host writes the log file from FinishRun: every line is pending by
    // then, the closing one last.
    const std::string closing = "\t\t\tProcessing completed.(002)\r\n";
    ASSERT_GE(pendingAtFinish.size(), closing.size());
    EXPECT_EQ(closing, pendingAtFinish.substr(pendingAtFinish.size() - closing.size()));
    std::size_t lines = 0;
    for (std::size_t at = pendingAtFinish.find("\r\n"); at != std::string::npos;
         at = pendingAtFinish.find("\r\n", at + 2))
        ++lines;
    EXPECT_EQ(4u, lines);
}

TEST_F(RunFlow, TheSameCameraTwiceIsWorkedOnTwice)
{
    SimulatedFleet fleet(HealthyFleet(1));
    ASSERT_TRUE(fleet.Started()) << fleet.Error();
    const CameraEntry entry = fleet.Entries().at(0);
    m_host.entries = {entry, entry};
    m_host.operation = Operation::Unmount;

    RunOperation(m_host);

    EXPECT_EQ((std::vector<int>{1, 8, 8, 2}), m_host.View().Codes());
    EXPECT_EQ((std::vector<std::string>{"", Address(0), Address(0), ""}), Hosts(m_host.View().Rows()));
    int cardRequests = 0;
    for (const auto& request : fleet.Simulator().RequestsOf("cam0"))
        cardRequests += request.authenticated && request.requestLine.find("/cgi-bin/cardctrl?m=0") != std::string::npos;
    EXPECT_EQ(2, cardRequests);
}

TEST_F(RunFlow, StopBeforeTheFirstCameraLogsOnlyStartAndCancel)
{
    SimulatedFleet fleet(HealthyFleet(3));
    ASSERT_TRUE(fleet.Started()) << fleet.Error();
    m_host.entries = fleet.Entries();
    RunStop stop;
    stop.Stop();

    RunOperation(m_host, {}, stop.Token());

    EXPECT_EQ((std::vector<int>{1, 3}), m_host.View().Codes());
    EXPECT_TRUE(m_host.View().Counters().empty());
    EXPECT_TRUE(fleet.Simulator().Requests().empty());
    EXPECT_EQ(1, m_host.FinishCount());
}

// Stop pressed while camera k is in progress: camera k is still logged, then
// the run ends canceled, and the counter keeps k / n.
class StopDuringCamera : public RunFlow, public ::testing::WithParamInterface<int>
{
};

TEST_P(StopDuringCamera, FinishesTheCameraThenCancels)
{
    constexpr int kCount = 4;
    const int k = GetParam();
    SimulatedFleet fleet(HealthyFleet(kCount));
    ASSERT_TRUE(fleet.Started()) << fleet.Error();
    m_host.entries = fleet.Entries();
    m_host.operation = Operation::AcquireInformation;
    const std::string stopAt = std::to_string(k) + " / " + std::to_string(kCount);
    RunStop stop;
    m_host.View().onCounter = [&](const std::string& text) {
        if (text == stopAt)
            stop.Stop();
    };

    RunOperation(m_host, {}, stop.Token());

    std::vector<int> expected{1};
    expected.insert(expected.end(), k, 5);
    expected.push_back(3);
    EXPECT_EQ(expected, m_host.View().Codes());
    EXPECT_EQ(Counters(k, kCount), m_host.View().Counters());
    EXPECT_EQ(1, m_host.FinishCount());
    for (int i = k; i < kCount; ++i)
        EXPECT_TRUE(fleet.Simulator().RequestsOf("cam" + std::to_string(i)).empty()) << "camera " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(Positions, StopDuringCamera, ::testing::Values(1, 2, 4));

TEST(RunWorker, RunsOnAWorkerAndRunsAgainAfterwards)
{
    RecordingRunHost host(English());
    SimulatedFleet fleet(HealthyFleet(2));
    ASSERT_TRUE(fleet.Started()) << fleet.Error();
    host.entries = fleet.Entries();
    host.operation = Operation::AcquireInformation;

    RunWorker worker;
    ASSERT_TRUE(worker.StartRun(host));
    ASSERT_TRUE(host.WaitForFinish(1, 90));
    EXPECT_EQ((std::vector<int>{1, 5, 5, 2}), host.View().Codes());

    host.operation = Operation::Unmount;
    ASSERT_TRUE(worker.StartRun(host));
    ASSERT_TRUE(host.WaitForFinish(2, 90));
    EXPECT_EQ((std::vector<int>{1, 8, 8, 2}), host.View().Codes());
    EXPECT_EQ(2, host.View().ResetCount());
}

TEST(RunWorker, DestructionWaitsForTheRun)
{
    RecordingRunHost host(English());
    SimulatedFleet fleet(HealthyFleet(3));
    ASSERT_TRUE(fleet.Started()) << fleet.Error();
    host.entries = fleet.Entries();
    {
        RunWorker worker;
        ASSERT_TRUE(worker.StartRun(host));
    }
    EXPECT_EQ(1, host.FinishCount());
    EXPECT_EQ((std::vector<int>{1, 5, 5, 5, 2}), host.View().Codes());
}

// The worker of a finished run may still be inside FinishRun, waiting for
// the window thread; starting the next run must not wait for it.
TEST(RunWorker, StartingARunNeverWaitsForAnEarlierWorker)
{
    SimulatedFleet fleet(HealthyFleet(1));
    ASSERT_TRUE(fleet.Started()) << fleet.Error();
    RecordingRunHost first(English());
    RecordingRunHost second(English());
    first.entries = fleet.Entries();
    second.entries = fleet.Entries();
    std::promise<void> inFinish;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    first.onFinish = [&] {
        inFinish.set_value();
        released.wait();
    };

    RunWorker worker;
    ASSERT_TRUE(worker.StartRun(first));
    inFinish.get_future().wait();
    ASSERT_TRUE(worker.StartRun(second));
    ASSERT_TRUE(second.WaitForFinish(1, 90));
    EXPECT_EQ(0, first.FinishCount());
    release.set_value();
    worker.Join();
    EXPECT_EQ(1, first.FinishCount());
    EXPECT_EQ((std::vector<int>{1, 5, 2}), second.View().Codes());
}

TEST(RunStop, StopRequestIsSetReadAndCleared)
{
    RunStop stop;
    EXPECT_FALSE(stop.Token().stop.stop_requested());
    stop.Stop();
    EXPECT_TRUE(stop.Token().stop.stop_requested());
    EXPECT_FALSE(stop.Token().giveUp.stop_requested());
    // The next run has a stop of its own.
    stop = RunStop();
    EXPECT_FALSE(stop.Token().stop.stop_requested());
}

TEST(RunStop, GivingUpStopsToo)
{
    RunStop stop;
    const RunStopToken token = stop.Token();
    stop.GiveUp();
    EXPECT_TRUE(token.stop.stop_requested());
    EXPECT_TRUE(token.giveUp.stop_requested());
}

// Stop pressed in one run leaves the next run of the same worker alone.
TEST(RunWorker, AStopEndsWithItsRun)
{
    RecordingRunHost host(English());
    SimulatedFleet fleet(HealthyFleet(2));
    ASSERT_TRUE(fleet.Started()) << fleet.Error();
    host.entries = fleet.Entries();
    RunWorker worker;
    host.View().onCounter = [&](const std::string& text) {
        if (text == "1 / 2")
            worker.RequestStop();
    };
    ASSERT_TRUE(worker.StartRun(host));
    ASSERT_TRUE(host.WaitForFinish(1, 90));
    EXPECT_EQ((std::vector<int>{1, 5, 3}), host.View().Codes());

    host.View().onCounter = nullptr;
    ASSERT_TRUE(worker.StartRun(host));
    ASSERT_TRUE(host.WaitForFinish(2, 90));
    EXPECT_EQ((std::vector<int>{1, 5, 5, 2}), host.View().Codes());
}

// Giving up a camera that never answers ends its transfer as an unreachable
// camera's (301) long before any time-out would, and the run as canceled.
TEST(RunWorker, GivingUpEndsTheCameraInProgressAsUnreachable)
{
    camsim::CameraConfig silent = HealthyCamera("silent", Address(0));
    silent.fault = camsim::Fault::Silent;
    SimulatedFleet fleet({silent, HealthyCamera("cam1", Address(1))});
    ASSERT_TRUE(fleet.Started()) << fleet.Error();
    RecordingRunHost host(English());
    host.entries = fleet.Entries();

    RunWorker worker;
    ASSERT_TRUE(worker.StartRun(host));
    // Until the silent camera has the request, so the transfer is waiting.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (fleet.Simulator().RequestsOf("silent").empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(fleet.Simulator().RequestsOf("silent").empty());
    const auto givenUp = std::chrono::steady_clock::now();
    worker.GiveUpCamerasInProgress();
    ASSERT_TRUE(host.WaitForFinish(1, 90));
    const auto took = std::chrono::steady_clock::now() - givenUp;

    EXPECT_EQ((std::vector<int>{1, 301, 3}), host.View().Codes());
    EXPECT_TRUE(fleet.Simulator().RequestsOf("cam1").empty());
    // curl looks about once a second; the default time-out is 20 seconds.
    EXPECT_LT(took, std::chrono::seconds(5));
}

// The list never holds more than 64 cameras; a host that keeps more entries
// than it gives (the desktop's array of 64 holds the list's first N) makes
// the run work on those it gives, not the ones behind them.
TEST(RunLimits, AtMostSixtyFourCamerasAreWorkedOn)
{
    class OversizedCountHost : public RecordingRunHost
    {
    public:
        using RecordingRunHost::RecordingRunHost;
        std::span<const CameraEntry> GetEntries() const override { return std::span(entries).first(kMaxCameras); }
    };
    camsim::CameraConfig refusing = HealthyCamera("refusing", "127.0.0.1");
    refusing.fault = camsim::Fault::Refuse;
    SimulatedFleet fleet({refusing});
    ASSERT_TRUE(fleet.Started()) << fleet.Error();

    OversizedCountHost host(English());
    host.entries.assign(kMaxCameras + 1, fleet.Entries().at(0));
    RunOperation(host);

    const std::vector<int> codes = host.View().Codes();
    ASSERT_EQ(static_cast<std::size_t>(kMaxCameras + 2), codes.size());
    EXPECT_EQ(301, codes[kMaxCameras]);
    EXPECT_EQ(2, codes.back());
    EXPECT_EQ("64 / 64", host.View().Counters().back());
}

}  // namespace
