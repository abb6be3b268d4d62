// A camera named by a host name that no name server ever answers: its own
// transfer fails after its connect time-outs, and meanwhile every other
// transfer on the same loop goes on as if it were not there; a give-up ends
// it at once. The program's name server takes every query and answers none
// (PrivateNetworkMain.cpp), and fails a look-up only after longer than the
// time-outs set here, so that a loop that waited for the look-up's thread
// would stand still for seconds.

#include "core/camera/HttpClient.h"
#include "core/camera/HttpTimeouts.h"
#include "core/camera/TransferLoop.h"
#include "core/platform/Task.h"
#include "tests/camera/SimulatorFixture.h"
#include "tests/support/PrivateNetwork.h"

#include <chrono>
#include <stop_token>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Reserved for tests: never a real host, and no file of the machine names it.
constexpr const char* kSilentName = "camera.silent.test";

milliseconds Since(Clock::time_point start)
{
    return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
}

// One settings query to entry's camera, timed.
struct TimedRequest
{
    HttpCode code = HttpCode::NoRequest;
    milliseconds took{0};
};

Task<TimedRequest> AskOnce(TransferLoop& loop, CameraEntry entry, std::stop_token giveUp = {})
{
    HttpClient client(std::move(giveUp));
    TimedRequest timed;
    (void)client.Connect(entry.host, entry.port);
    (void)client.OpenRequest("/admin/-set-?el=*");
    const auto start = Clock::now();
    timed.code = co_await client.SendRequestOn(loop);
    timed.took = Since(start);
    (void)client.Close();
    co_return timed;
}

Task<std::vector<TimedRequest>> AskInTurn(TransferLoop& loop, CameraEntry entry, int times)
{
    std::vector<TimedRequest> asked;
    for (int i = 0; i < times; ++i) {
        const TimedRequest timed = co_await AskOnce(loop, entry);
        asked.push_back(timed);
    }
    co_return asked;
}

Task<bool> GiveUpAfter(TransferLoop& loop, milliseconds delay, std::stop_source& giveUp)
{
    co_await loop.Pause(delay);
    co_return giveUp.request_stop();
}

template <typename T>
T RunToEndBeside(TransferLoop& loop, Task<T>& task, Task<TimedRequest>& beside)
{
    task.Start();
    beside.Start();
    while (!task.Done() || !beside.Done())
        loop.RunOnce();
    return task.TakeResult();
}

using SilentNameServer = SimulatorTest;

TEST_F(SilentNameServer, HoldsUpNoOtherTransferOnTheLoop)
{
    ASSERT_EQ(PrivateNetworkProblem(), "");
    // Two connect attempts of a second each: the silent name's transfer ends
    // twice while the other camera is asked, each time long before the
    // resolver gives its look-up up.
    SetHttpTimeoutsForTesting({1000, 1, 3000});
    camsim::CameraConfig config = Camera(camsim::Auth::None);
    config.delayMs = 200;
    ASSERT_TRUE(Start(config));

    TransferLoop loop;
    CameraEntry silent;
    silent.host = kSilentName;
    silent.port = 80;
    const auto start = Clock::now();
    Task<TimedRequest> named = AskOnce(loop, silent);
    Task<std::vector<TimedRequest>> healthy = AskInTurn(loop, m_entry, 14);
    const std::vector<TimedRequest> asked = RunToEndBeside(loop, healthy, named);
    const TimedRequest silentOutcome = named.TakeResult();

    ASSERT_EQ(asked.size(), 14u);
    for (std::size_t i = 0; i < asked.size(); ++i) {
        EXPECT_EQ(asked[i].code, HttpCode::Ok) << i;
        EXPECT_LT(asked[i].took.count(), 200 + 600) << "request " << i << " waited for the silent name's look-up";
    }
    // The asking outlasted both of the silent name's attempts.
    EXPECT_GE(Since(start).count(), 2000);
    EXPECT_EQ(silentOutcome.code, HttpCode::SendFailed);
    EXPECT_GE(silentOutcome.took.count(), 2 * 1000 - 100);
    EXPECT_LT(silentOutcome.took.count(), 2 * 1000 + 700);
}

TEST_F(SilentNameServer, AGiveUpEndsTheLookUpAtOnce)
{
    ASSERT_EQ(PrivateNetworkProblem(), "");
    // The time-outs of a real run: without the give-up the camera would take
    // a minute.
    ResetHttpTimeoutsForTesting();
    TransferLoop loop;
    CameraEntry silent;
    silent.host = kSilentName;
    silent.port = 80;
    std::stop_source giveUp;
    Task<TimedRequest> named = AskOnce(loop, silent, giveUp.get_token());
    Task<bool> stopper = GiveUpAfter(loop, milliseconds(300), giveUp);
    EXPECT_TRUE(RunToEndBeside(loop, stopper, named));
    const TimedRequest outcome = named.TakeResult();

    EXPECT_EQ(outcome.code, HttpCode::SendFailed);
    EXPECT_LT(outcome.took.count(), 300 + 300) << "the give-up waited for the look-up";
    EXPECT_EQ(loop.Pending(), 0);
}

}  // namespace
