// A run that works on several cameras at once: entries still in list order
// whatever order the cameras answer in, the same entries as a run of one
// camera at a time, as many cameras in flight as jobs asked for, a stop and
// a give-up with cameras in flight, and runs longer than the desktop list.
#include "core/log/OperationLog.h"
#include "core/platform/Platform.h"
#include "core/platform/Process.h"
#include "core/res/StringTable.h"
#include "core/run/OperationRun.h"
#include "tests/run/SimulatedFleet.h"
#include "tests/support/PrintCodes.h"
#include "tests/support/RecordingRunHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using fenrow::test::HealthyCamera;
using fenrow::test::RecordingRunHost;
using fenrow::test::SimulatedFleet;

const StringTable& English()
{
    return StringTable::ForLanguage(fenrow::platform::kLangEnglish);
}

std::string Address(int i)
{
    return "127.0.1." + std::to_string(10 + i);
}

std::string Name(int i)
{
    return "cam" + std::to_string(i);
}

// A row as the log file and the table show it, without its time.
std::string Describe(const LogRow& row)
{
    std::string text = std::to_string(static_cast<int>(row.code)) + " " + row.host + " " + row.message;
    for (const std::string& detail : row.details)
        text += " | " + detail;
    return text;
}

std::vector<std::string> Describe(const std::vector<LogRow>& rows)
{
    std::vector<std::string> texts;
    for (const LogRow& row : rows)
        texts.push_back(Describe(row));
    return texts;
}

RunOptions Jobs(int jobs)
{
    RunOptions options;
    options.jobs = jobs;
    return options;
}

// RunOperation with a deadline of its own, so that a run that hangs fails
// its case by name in seconds instead of holding the whole program until
// ctest's time-out. A hung run still uses the host and the fleet, which the
// case cannot outlive safely, so the program ends right after the failure.
void RunWithinDeadline(RecordingRunHost& host, const RunOptions& options = {}, const RunStopToken& stop = {})
{
    constexpr int kDeadlineSeconds = 30;
    auto run = std::async(std::launch::async, [&] { RunOperation(host, options, stop); });
    if (run.wait_for(std::chrono::seconds(kDeadlineSeconds)) == std::future_status::ready)
        return;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    ADD_FAILURE() << test->test_suite_name() << "." << test->name() << ": the run did not end within "
                  << kDeadlineSeconds << " s";
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
}

// The most cameras in flight at once, as the simulator saw them: a camera
// counts from its first request to its last. The run takes its next camera
// only after the last answer of one before, so this never exceeds the jobs,
// however the threads are scheduled.
int MostCamerasInFlight(const std::vector<camsim::RecordedRequest>& requests)
{
    std::map<std::string, std::size_t> last;
    for (std::size_t k = 0; k < requests.size(); ++k)
        last[requests[k].camera] = k;
    std::set<std::string> inFlight;
    int most = 0;
    for (std::size_t k = 0; k < requests.size(); ++k) {
        inFlight.insert(requests[k].camera);
        most = std::max(most, static_cast<int>(inFlight.size()));
        if (last[requests[k].camera] == k)
            inFlight.erase(requests[k].camera);
    }
    return most;
}

// Healthy cameras with random service delays, so that later cameras often
// answer before earlier ones. The seed is fixed: a failure can be replayed.
std::vector<camsim::CameraConfig> RandomlySlowFleet(int count, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay(0, 60);
    std::vector<camsim::CameraConfig> fleet;
    for (int i = 0; i < count; ++i) {
        auto camera = HealthyCamera(Name(i), Address(i));
        camera.delayMs = delay(random);
        fleet.push_back(camera);
    }
    return fleet;
}

// One camera of every outcome the run tells apart, each a few times.
std::vector<camsim::CameraConfig> MixedFleet()
{
    std::vector<camsim::CameraConfig> fleet;
    for (int i = 0; i < 15; ++i) {
        auto camera = HealthyCamera(Name(i), Address(i));
        camera.delayMs = (i * 7) % 40;
        switch (i % 5) {
        case 1:
            camera.fault = camsim::Fault::Refuse;
            break;
        case 2:
            camera.cameraFilePassword = "wrong";
            break;
        case 3:
            camera.model = "OCL-X999";
            break;
        case 4:
            camera.cardState = 0;
            break;
        default:
            break;
        }
        fleet.push_back(camera);
    }
    return fleet;
}

struct OrderCase
{
    const char* name;
    int cameras;
    int jobs;
    unsigned seed;
};

class EntriesInListOrder : public ::testing::TestWithParam<OrderCase>
{
};

TEST_P(EntriesInListOrder, WhateverOrderTheCamerasAnswerIn)
{
    const OrderCase& test = GetParam();
    SimulatedFleet fleet(RandomlySlowFleet(test.cameras, test.seed));
    ASSERT_TRUE(fleet.Started()) << fleet.Error();
    RecordingRunHost host(English());
    host.entries = fleet.Entries();
    host.operation = Operation::AcquireInformation;

    RunWithinDeadline(host, Jobs(test.jobs));

    std::vector<std::string> expected{"1  Processing started."};
    for (int i = 0; i < test.cameras; ++i)
        expected.push_back("5 " + Address(i) +
                           " Mounted. | 1024 / 7456 | Cannot Save | Can Save | Cannot Save | Cannot Save | Can Save");
    expected.push_back("2  Processing completed.");
    std::vector<std::string> actual;
    for (const LogRow& row : host.View().Rows()) {
        std::string text = std::to_string(static_cast<int>(row.code)) + " " + row.host + " " + row.message;
        if (!row.details[0].empty()) {
            for (const std::string& detail : row.details)
                text += " | " + detail;
        }
        actual.push_back(text);
    }
    EXPECT_EQ(expected, actual);
    EXPECT_EQ(1, host.FinishCount());
    EXPECT_EQ(host.View().Events().size(), host.EventsAtFinish());
    // The counter still steps through the list, one entry after another.
    std::vector<std::string> counters;
    for (int k = 1; k <= test.cameras; ++k)
        counters.push_back(std::to_string(k) + " / " + std::to_string(test.cameras));
    EXPECT_EQ(counters, host.View().Counters());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Fleets,
                         EntriesInListOrder,
                         ::testing::Values(OrderCase{"TwoJobs", 9, 2, 1},
                                           OrderCase{"FourJobs", 16, 4, 2},
                                           OrderCase{"MoreJobsThanCameras", 5, 16, 3},
                                           OrderCase{"SixteenJobs", 40, 16, 4}),
                         [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// Every outcome, logged exactly as a one-at-a-time run logs it.
TEST(ParallelRun, LogsTheSameEntriesAsARunOfOneCameraAtATime)
{
    SimulatedFleet fleet(MixedFleet());
    ASSERT_TRUE(fleet.Started()) << fleet.Error();
    for (const Operation operation : {Operation::Unmount, Operation::Mount, Operation::AcquireInformation}) {
        RecordingRunHost inTurn(English());
        RecordingRunHost parallel(English());
        inTurn.entries = parallel.entries = fleet.Entries();
        inTurn.operation = parallel.operation = operation;

        RunWithinDeadline(inTurn);
        RunWithinDeadline(parallel, Jobs(6));

        const auto expected = Describe(inTurn.View().Rows());
        ASSERT_EQ(expected.size(), 17u);
        EXPECT_EQ(expected, Describe(parallel.View().Rows())) << "operation " << static_cast<int>(operation);
        const std::vector<int> inTurnCodes = inTurn.View().Codes();
        const std::set<int> codes(inTurnCodes.begin(), inTurnCodes.end());
        EXPECT_TRUE(codes.count(201) && codes.count(301) && codes.count(302))
            << "operation " << static_cast<int>(operation);
    }
}

// Cameras that each take a while are worked on at once: the run takes about
// as long as one camera, not as long as all of them.
TEST(ParallelRun, WorksOnTheCamerasAtOnce)
{
    constexpr int kCount = 8;
    std::vector<camsim::CameraConfig> cameras;
    for (int i = 0; i < kCount; ++i) {
        auto camera = HealthyCamera(Name(i), Address(i));
        camera.delayMs = 250;  // two delayed answers per camera: 0.5 s each, 4 s in turn
        cameras.push_back(camera);
    }
    SimulatedFleet fleet(cameras);
    ASSERT_TRUE(fleet.Started()) << fleet.Error();
    RecordingRunHost host(English());
    host.entries = fleet.Entries();

    const auto start = std::chrono::steady_clock::now();
    RunWithinDeadline(host, Jobs(kCount));
    const auto elapsed = std::chrono::steady_clock::now() - start;

    EXPECT_EQ((std::vector<int>{1, 5, 5, 5, 5, 5, 5, 5, 5, 2}), host.View().Codes());
    // Half of the one-at-a-time time leaves room for a loaded machine.
    EXPECT_LT(elapsed, std::chrono::milliseconds(2000));
}

// jobs N works on min(N, cameras) cameras at once, neither fewer nor more.
// The cameras the workers take first answer slowly, so that each of them is
// asked before any of them has answered; the rest answer at once.
struct InFlightCase
{
    const char* name;
    int cameras;
    int jobs;
};

class CamerasInFlight : public ::testing::TestWithParam<InFlightCase>
{
};

TEST_P(CamerasInFlight, AreAsManyAsTheJobsTheCamerasAllow)
{
    const InFlightCase& test = GetParam();
    const int expected = std::min(test.jobs, test.cameras);
    std::vector<camsim::CameraConfig> cameras;
    for (int i = 0; i < test.cameras; ++i) {
        auto camera = HealthyCamera(Name(i), Address(i));
        camera.delayMs = i < expected ? 1000 : 0;
        cameras.push_back(camera);
    }
    SimulatedFleet fleet(cameras);
    ASSERT_TRUE(fleet.Started()) << fleet.Error();
    RecordingRunHost host(English());
    host.entries = fleet.Entries();

    RunWithinDeadline(host, Jobs(test.jobs));

    ASSERT_EQ(static_cast<std::size_t>(test.cameras) + 2, host.View().Codes().size());
    EXPECT_EQ(expected, MostCamerasInFlight(fleet.Simulator().Requests()));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Fleets,
                         CamerasInFlight,
                         ::testing::Values(InFlightCase{"AsManyJobsAsCameras", 8, 8},
                                           InFlightCase{"FewerJobsThanCameras", 8, 3},
                                           InFlightCase{"MoreJobsThanCameras", 4, 16},
                                           InFlightCase{"ManyMoreCamerasThanJobs", 30, 4}),
                         [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(ParallelRun, StopBeforeTheFirstCameraContactsNone)
{
    SimulatedFleet fleet(RandomlySlowFleet(6, 5));
    ASSERT_TRUE(fleet.Started()) << fleet.Error();
    RecordingRunHost host(English());
    host.entries = fleet.Entries();
    RunStop stop;
    stop.Stop();

    RunWithinDeadline(host, Jobs(4), stop.Token());

    EXPECT_EQ((std::vector<int>{1, 3}), host.View().Codes());
    EXPECT_TRUE(fleet.Simulator().Requests().empty());
    EXPECT_EQ(1, host.FinishCount());
}

// Stop while the first entry is logged, with other cameras in flight: no
// camera starts afterwards, every camera that was started is finished and
// logged in list order, then 003.
class StopWithCamerasInFlight : public ::testing::TestWithParam<int>
{
};

TEST_P(StopWithCamerasInFlight, FinishesThemInOrderThenCancels)
{
    constexpr int kCount = 12;
    const int jobs = GetParam();
    std::vector<camsim::CameraConfig> cameras;
    for (int i = 0; i < kCount; ++i) {
        auto camera = HealthyCamera(Name(i), Address(i));
        // The first camera is the quickest, so that the stop comes while
        // the others are still being worked on.
        camera.delayMs = i == 0 ? 0 : 150;
        cameras.push_back(camera);
    }
    SimulatedFleet fleet(cameras);
    ASSERT_TRUE(fleet.Started()) << fleet.Error();
    RecordingRunHost host(English());
    host.entries = fleet.Entries();
    RunStop stop;
    host.View().onCounter = [&](const std::string& text) {
        if (text == "1 / " + std::to_string(kCount))
            stop.Stop();
    };

    RunWithinDeadline(host, Jobs(jobs), stop.Token());

    const auto rows = host.View().Rows();
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows.front().code, LogCode{1});
    EXPECT_EQ(rows.back().code, LogCode{3});
    const int logged = static_cast<int>(rows.size()) - 2;
    // The cameras in flight when Stop came (up to jobs of them) are logged;
    // the rest of the list never starts.
    EXPECT_GE(logged, 1);
    EXPECT_LT(logged, kCount);
    for (int i = 0; i < logged; ++i) {
        EXPECT_EQ(rows[static_cast<std::size_t>(i) + 1].code, LogCode{5}) << "camera " << i + 1;
        EXPECT_EQ(rows[static_cast<std::size_t>(i) + 1].host, Address(i)) << "camera " << i + 1;
    }
    for (int i = 0; i < kCount; ++i) {
        const bool asked = !fleet.Simulator().RequestsOf(Name(i)).empty();
        EXPECT_EQ(asked, i < logged) << "camera " << i + 1;
    }
    EXPECT_EQ(1, host.FinishCount());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Jobs, StopWithCamerasInFlight, ::testing::Values(2, 4, 8));
// clang-format on

// Giving up with as many silent cameras in flight as there are jobs: each
// of them ends as an unreachable camera (301) long before any time-out
// would end it, no camera after them is asked, and the run ends as
// canceled.
class GiveUpWithCamerasInFlight : public ::testing::TestWithParam<int>
{
};

TEST_P(GiveUpWithCamerasInFlight, EndsEachAsUnreachable)
{
    const int jobs = GetParam();
    std::vector<camsim::CameraConfig> cameras;
    for (int i = 0; i < jobs + 3; ++i) {
        auto camera = HealthyCamera(Name(i), Address(i));
        if (i < jobs)
            camera.fault = camsim::Fault::Silent;  // answers the challenge, then nothing
        cameras.push_back(camera);
    }
    SimulatedFleet fleet(cameras);
    ASSERT_TRUE(fleet.Started()) << fleet.Error();
    RecordingRunHost host(English());
    host.entries = fleet.Entries();
    RunStop stop;

    auto run = std::async(std::launch::async, [&] { RunWithinDeadline(host, Jobs(jobs), stop.Token()); });
    // Until every silent camera holds its authenticated request unanswered.
    const auto waited = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto allWaiting = [&] {
        for (int i = 0; i < jobs; ++i) {
            if (fleet.Simulator().RequestsOf(Name(i)).size() < 2)
                return false;
        }
        return true;
    };
    while (!allWaiting() && std::chrono::steady_clock::now() < waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(allWaiting());
    const auto givenUp = std::chrono::steady_clock::now();
    stop.GiveUp();
    run.get();
    const auto took = std::chrono::steady_clock::now() - givenUp;

    std::vector<int> expected(static_cast<std::size_t>(jobs) + 2, 301);
    expected.front() = 1;
    expected.back() = 3;
    EXPECT_EQ(expected, host.View().Codes());
    for (int i = jobs; i < jobs + 3; ++i)
        EXPECT_TRUE(fleet.Simulator().RequestsOf(Name(i)).empty()) << "camera " << i + 1;
    // curl looks about once a second; the default time-out is 20 seconds.
    EXPECT_LT(took, std::chrono::seconds(10));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Jobs, GiveUpWithCamerasInFlight, ::testing::Values(2, 6));
// clang-format on

// Cameras that end without any transfer (a name the client will not
// contact) among cameras that answer slowly or fail: each outcome is logged
// in its own place, as a run of one camera at a time logs it, and the
// cameras that end at once do not hold up or end the others.
TEST(ParallelRun, CamerasThatEndAtOnceKeepTheirPlaceAmongTheOthers)
{
    std::vector<camsim::CameraConfig> cameras = MixedFleet();
    SimulatedFleet fleet(cameras);
    ASSERT_TRUE(fleet.Started()) << fleet.Error();
    std::vector<CameraEntry> entries;
    for (const CameraEntry& entry : fleet.Entries()) {
        CameraEntry unusable = entry;
        unusable.host = "no camera";
        entries.push_back(unusable);
        entries.push_back(entry);
    }
    entries.push_back(entries.front());
    RecordingRunHost inTurn(English());
    RecordingRunHost parallel(English());
    inTurn.entries = parallel.entries = entries;

    RunWithinDeadline(inTurn);
    RunWithinDeadline(parallel, Jobs(4));

    const auto expected = Describe(inTurn.View().Rows());
    ASSERT_EQ(expected.size(), entries.size() + 2);
    EXPECT_EQ(expected, Describe(parallel.View().Rows()));
    const std::vector<int> codes = parallel.View().Codes();
    for (std::size_t k = 1; k < entries.size(); k += 2)
        EXPECT_EQ(codes[k], 301) << "entry " << k;
    EXPECT_EQ(codes.back(), 2);
}

// The command-line tool's run spans several camera files: the run works on
// every entry the host gives, more than the desktop list's 64 included.
TEST(ParallelRun, WorksOnMoreCamerasThanTheListHoldsWhenTheHostHasThem)
{
    camsim::CameraConfig refusing = HealthyCamera("refusing", "127.0.0.1");
    refusing.fault = camsim::Fault::Refuse;
    SimulatedFleet fleet({refusing});
    ASSERT_TRUE(fleet.Started()) << fleet.Error();
    constexpr int kCount = 3 * kMaxCameras + 5;
    RecordingRunHost host(English());
    host.entries.assign(kCount, fleet.Entries().at(0));

    RunWithinDeadline(host, Jobs(16));

    const auto codes = host.View().Codes();
    ASSERT_EQ(codes.size(), static_cast<std::size_t>(kCount) + 2);
    EXPECT_EQ(codes.front(), 1);
    EXPECT_EQ(codes.back(), 2);
    for (std::size_t k = 1; k + 1 < codes.size(); ++k)
        EXPECT_EQ(codes[k], 301) << "camera " << k;
}

// Each job may hold kDescriptorsPerJob descriptors, and kDescriptorsKeptFree
// stay for the run's files: never more jobs than that leaves room for, never
// fewer than one, never more than asked.
TEST(JobsForDescriptors, AreAsManyAsTheFreeDescriptorsAllow)
{
    const struct
    {
        int jobs;
        long freeDescriptors;
        int expected;
    } cases[] = {
        {64, fenrow::platform::kNoDescriptorLimit, 64},
        {64, 1000000, 64},
        {64, kDescriptorsKeptFree + 64 * kDescriptorsPerJob, 64},
        {64, kDescriptorsKeptFree + 64 * kDescriptorsPerJob - 1, 63},
        {64, kDescriptorsKeptFree + 3 * kDescriptorsPerJob, 3},
        {16, kDescriptorsKeptFree + 3 * kDescriptorsPerJob + kDescriptorsPerJob - 1, 3},
        {16, kDescriptorsKeptFree + kDescriptorsPerJob - 1, 1},
        {16, 0, 1},
        {1, 1000, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.jobs << " jobs, " << c.freeDescriptors << " free");
        EXPECT_EQ(JobsForDescriptors(c.jobs, c.freeDescriptors), c.expected);
    }
}

}  // namespace
