// A request that finds no descriptor for its socket: our own shortage, not
// the camera's fault, so the client waits for one (within the connect
// time-out) instead of failing at once as an unreachable camera.

#include "tests/camera/SimulatorFixture.h"
#include "tests/support/Sanitizer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <dirent.h>
#include <future>
#include <sys/resource.h>
#include <thread>

namespace {

// The descriptors this process has open.
rlim_t OpenDescriptors()
{
    rlim_t open = 0;
    DIR* folder = opendir("/proc/self/fd");
    if (!folder)
        return 0;
    while (const dirent* entry = readdir(folder)) {
        if (entry->d_name[0] != '.')
            ++open;
    }
    closedir(folder);
    return open - 1;  // the folder's own
}

class HttpClientDescriptors : public SimulatorTest
{
};

TEST_F(HttpClientDescriptors, ARequestWithoutADescriptorWaitsForOne)
{
    if (fenrow::test::kSanitizers)
        GTEST_SKIP() << fenrow::test::kNoDescriptorShortageUnderSanitizers;
    ASSERT_TRUE(Start(Camera(camsim::Auth::None)));
    rlimit previous = {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &previous), 0);
    const rlim_t open = OpenDescriptors();
    ASSERT_GT(open, 0u);

    // Not one descriptor left while the request starts; one second later,
    // well within the connect time-out, they are back.
    rlimit none = previous;
    none.rlim_cur = open;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    auto get =
        std::async(std::launch::async, [&] { return HttpGet(m_entry, "/cgi-bin/cardctrl?i=1", ReadKind::Body); });
    const bool early = get.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &previous), 0);

    const GetOutcome outcome = get.get();
    EXPECT_FALSE(early) << "the request ended while no descriptor was to be had";
    EXPECT_EQ(outcome.send, HttpCode::Ok);
    EXPECT_EQ(outcome.status, 200u);
    EXPECT_EQ(outcome.body.substr(0, 5), "sdst=");
    EXPECT_EQ(Requests().size(), 1u);
}

}  // namespace
