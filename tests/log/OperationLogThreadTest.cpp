// A debug build holds the log's builders to the run's thread, as
// OperationLog.h says they are; a release build does not look.
#include "core/log/OperationLog.h"
#include "tests/support/English.h"
#include "tests/support/RecordingLogView.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using fenrow::test::English;
using fenrow::test::RecordingLogView;

TEST(OperationLogThread, TheRunsThreadMayBuildEntries)
{
    RecordingLogView view;
    OperationLog log(English(), view);
    std::thread run([&] {
        log.ResetForRun();
        log.AddRunEntry(LogCode::Started, "");
        log.SetCounter(1, 1);
    });
    run.join();
    EXPECT_EQ((std::vector<int>{1}), view.Codes());
}

TEST(OperationLogThread, AnotherThreadStopsADebugBuild)
{
#ifdef NDEBUG
    GTEST_SKIP() << "a release build does not check threads";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            RecordingLogView view;
            OperationLog log(English(), view);
            std::thread run([&] { log.ResetForRun(); });
            run.join();
            log.AddRunEntry(LogCode::Started, "");
        },
        "");
#endif
}

}  // namespace
