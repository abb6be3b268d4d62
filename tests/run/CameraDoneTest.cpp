// What a run tells its host of each camera after its entry: every camera
// once, in list order, right after its row, whether one camera at a time
// or several at once, with the figures behind the row and whether the
// camera answered the settings query.
#include "core/log/OperationLog.h"
#include "core/res/StringTable.h"
#include "core/run/OperationRun.h"
#include "tests/run/SimulatedFleet.h"
#include "tests/support/English.h"
#include "tests/support/RecordingRunHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using camsim::CameraConfig;
using camsim::Fault;
using camsim::FaultScope;
using fenrow::test::English;
using fenrow::test::HealthyCamera;
using fenrow::test::RecordingRunHost;
using fenrow::test::SimulatedFleet;

// Records each CameraDone with the number of rows the view had by then.
class OutcomeRecordingHost : public RecordingRunHost
{
public:
    using RecordingRunHost::RecordingRunHost;

    struct Call
    {
        std::size_t index;
        CameraOutcome outcome;
        std::size_t rowsBefore;
    };

    void CameraDone(std::size_t index, const CameraOutcome& outcome) override
    {
        calls.push_back({index, outcome, View().Rows().size()});
    }

    std::vector<Call> calls;
};

class CameraDoneTest : public ::testing::TestWithParam<int>
{
};

TEST_P(CameraDoneTest, ComesAfterEachEntryInListOrderWithTheFigures)
{
    CameraConfig mounted = HealthyCamera("mounted", "127.0.4.10");
    mounted.capacityKiB = 2048;
    mounted.usedKiB = 1024;
    CameraConfig refused = HealthyCamera("refused", "127.0.4.11");
    refused.fault = Fault::Refuse;
    CameraConfig cardRequest404 = HealthyCamera("card-404", "127.0.4.12");
    cardRequest404.fault = Fault::Status404;
    cardRequest404.faultScope = FaultScope::CardRequest;
    CameraConfig unsupported = HealthyCamera("unsupported", "127.0.4.13");
    unsupported.model = "OCL-X999";
    CameraConfig wrongPassword = HealthyCamera("wrong-password", "127.0.4.14");
    wrongPassword.cameraFilePassword = "wrong";
    SimulatedFleet fleet({mounted, refused, cardRequest404, unsupported, wrongPassword});
    ASSERT_TRUE(fleet.Started()) << fleet.Error();

    OutcomeRecordingHost host(English());
    host.entries = fleet.Entries();
    host.operation = Operation::AcquireInformation;
    RunOptions options;
    options.jobs = GetParam();
    RunOperation(host, options);

    ASSERT_EQ(5u, host.calls.size());
    for (std::size_t k = 0; k < host.calls.size(); ++k) {
        EXPECT_EQ(k, host.calls[k].index);
        // 001 and the camera's own row come before it.
        EXPECT_EQ(k + 2, host.calls[k].rowsBefore) << k;
    }
    const CameraOutcome& card = host.calls[0].outcome;
    EXPECT_EQ(CameraOutcome::Kind::CardInfo, card.kind);
    EXPECT_EQ(CardState::Mounted, card.state);
    EXPECT_EQ(2048, card.capacity);
    EXPECT_EQ(1024, card.used);
    EXPECT_EQ(10110, card.modes);
    EXPECT_TRUE(card.settingsAnswered);

    // 301 twice, told apart: never answered, and answered but the card
    // request failed.
    EXPECT_EQ(LogCode::ConnectFailed, host.calls[1].outcome.error);
    EXPECT_FALSE(host.calls[1].outcome.settingsAnswered);
    EXPECT_EQ(LogCode::ConnectFailed, host.calls[2].outcome.error);
    EXPECT_TRUE(host.calls[2].outcome.settingsAnswered);
    EXPECT_EQ(LogCode::NotSupported, host.calls[3].outcome.error);
    EXPECT_TRUE(host.calls[3].outcome.settingsAnswered);
    EXPECT_EQ(LogCode::AuthFailed, host.calls[4].outcome.error);
    EXPECT_FALSE(host.calls[4].outcome.settingsAnswered);
}

INSTANTIATE_TEST_SUITE_P(Jobs, CameraDoneTest, ::testing::Values(1, 3), [](const ::testing::TestParamInfo<int>& info) {
    return info.param == 1 ? std::string("OneAtATime") : std::string("ThreeAtOnce");
});

}  // namespace
