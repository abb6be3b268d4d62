// What each camera situation is logged as, for each operation, with a
// healthy camera behind it in the same run: a failing camera never stops the
// run and never changes the next camera's entry.
#include "core/camera/HttpTimeouts.h"
#include "core/log/OperationLog.h"
#include "core/platform/Platform.h"
#include "core/res/StringTable.h"
#include "core/run/OperationRun.h"
#include "tests/run/SimulatedFleet.h"
#include "tests/support/English.h"
#include "tests/support/RecordingRunHost.h"
#include "tests/support/Wine.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using camsim::Auth;
using camsim::CameraConfig;
using camsim::Fault;
using camsim::FaultScope;
using fenrow::test::English;
using fenrow::test::HealthyCamera;
using fenrow::test::RecordingRunHost;
using fenrow::test::SimulatedFleet;

// Two different loopback addresses let the host column tell the faulty camera's row from the
// healthy camera's row in the same run.
constexpr char kFaultyAddress[] = "127.0.0.21";
constexpr char kHealthyAddress[] = "127.0.0.22";

// One row of the matrix. The name labels the test and its printout, configure changes a healthy
// camera, and codes gives the expected log code for each operation index.
struct Situation
{
    const char* name;
    // Runs on a copy of HealthyCamera's config before the fleet starts. It changes only the fields
    // the situation needs and keeps the rest healthy.
    std::function<void(CameraConfig&)> configure;
    // Log code by operation: unmount, mount, acquire information.
    std::array<int, 3> codes;
};

// gtest calls this to print a failing parameter. Printing the name keeps it from dumping the
// struct's bytes, which include a std::function.
void PrintTo(const Situation& s, std::ostream* os)
{
    *os << s.name;
}

// Builds a configurator that sets a fault and the request it applies to. Both values are captured
// by value, so the returned lambda keeps them after this call returns.
std::function<void(CameraConfig&)> WithFault(Fault fault, FaultScope scope)
{
    return [fault, scope](CameraConfig& c) {
        c.fault = fault;
        c.faultScope = scope;
    };
}

// Situations start from HealthyCamera: a supported model with a mounted
// card behind Digest authentication.
// clang-format off
const Situation kSituations[] = {
    {"Mounted", [](CameraConfig& c) { c.cardState = camsim::CardState::kMounted; }, {8, 9, 5}},
    {"NotMounted", [](CameraConfig& c) { c.cardState = camsim::CardState::kInserted; }, {8, 9, 6}},
    {"NoCard", [](CameraConfig& c) { c.cardState = camsim::CardState::kNone; }, {416, 416, 7}},
    {"CardInUse", [](CameraConfig& c) { c.cardInUse = true; }, {415, 415, 5}},
    {"ControlResult5", [](CameraConfig& c) { c.mountResultOverride = 5; }, {403, 403, 5}},
    {"ControlResult103", [](CameraConfig& c) { c.mountResultOverride = 103; }, {416, 416, 5}},
    {"BasicAuthentication", [](CameraConfig& c) { c.auth = Auth::Basic; }, {8, 9, 5}},
    {"NoAuthentication", [](CameraConfig& c) { c.auth = Auth::None; }, {8, 9, 5}},
    {"LineFeedsOnly", [](CameraConfig& c) { c.lfOnly = true; }, {8, 9, 5}},
    {"SlowButInTime", [](CameraConfig& c) { c.delayMs = 300; }, {8, 9, 5}},
    {"WrongPassword", [](CameraConfig& c) { c.cameraFilePassword = "wrong"; }, {302, 302, 302}},
    {"WrongPasswordBasic",
     [](CameraConfig& c) {
         // Basic authentication with a wrong password is logged as 302 for every operation, the
         // same as the Digest case above it.
         c.auth = Auth::Basic;
         c.cameraFilePassword = "wrong";
     },
     {302, 302, 302}},
    {"SettingsStatus401", WithFault(Fault::Status401, FaultScope::SettingsQuery), {302, 302, 302}},
    {"CardRequest401", WithFault(Fault::Status401, FaultScope::CardRequest), {301, 301, 301}},
    {"SingleUseNonces", [](CameraConfig& c) { c.nonceUse = camsim::NonceUse::SingleUse; }, {8, 9, 5}},
    {"StaleNonces", [](CameraConfig& c) { c.nonceUse = camsim::NonceUse::Stale; }, {302, 302, 302}},
    {"UnsupportedModel", [](CameraConfig& c) { c.model = "OCL-X999"; }, {201, 201, 201}},
    {"ModelCaseDiffers", [](CameraConfig& c) { c.model = "ocl-d110"; }, {201, 201, 201}},
    {"Refused", WithFault(Fault::Refuse, FaultScope::All), {301, 301, 301}},
    {"Silent", WithFault(Fault::Silent, FaultScope::All), {301, 301, 301}},
    {"SilentCardRequest", WithFault(Fault::Silent, FaultScope::CardRequest), {301, 301, 301}},
    {"CardRequest500", WithFault(Fault::Status500, FaultScope::CardRequest), {8, 9, 7}},
    {"Settings500", WithFault(Fault::Status500, FaultScope::SettingsQuery), {301, 301, 301}},
    {"Status404", WithFault(Fault::Status404, FaultScope::All), {301, 301, 301}},
    {"CardRequest404", WithFault(Fault::Status404, FaultScope::CardRequest), {301, 301, 301}},
    {"Status503", WithFault(Fault::Status503, FaultScope::All), {301, 301, 301}},
    {"CardRequest503", WithFault(Fault::Status503, FaultScope::CardRequest), {301, 301, 301}},
    {"ResetBeforeReply", WithFault(Fault::ResetBeforeReply, FaultScope::All), {301, 301, 301}},
    {"CardRequestReset", WithFault(Fault::ResetBeforeReply, FaultScope::CardRequest), {301, 301, 301}},
    {"ResetDuringSettings", WithFault(Fault::ResetDuringBody, FaultScope::SettingsQuery), {301, 301, 301}},
    {"ResetDuringCardReply", WithFault(Fault::ResetDuringBody, FaultScope::CardRequest), {301, 301, 301}},
    {"MalformedStatusLine", WithFault(Fault::MalformedStatusLine, FaultScope::All), {301, 301, 301}},
    // The settings read keeps what arrived before the close, as the model
    // line did; a card reply must be complete.
    {"ShortSettingsBody", WithFault(Fault::ShortBody, FaultScope::SettingsQuery), {8, 9, 5}},
    {"ShortCardReply", WithFault(Fault::ShortBody, FaultScope::CardRequest), {301, 301, 301}},
    // Without a length the settings reply reads as empty, which has no status line.
    {"SettingsWithoutLength", WithFault(Fault::NoContentLength, FaultScope::SettingsQuery), {301, 301, 301}},
    {"CardReplyWithoutLength", WithFault(Fault::NoContentLength, FaultScope::CardRequest), {301, 301, 301}},
    {"EmptySettings", WithFault(Fault::EmptyBody, FaultScope::SettingsQuery), {301, 301, 301}},
    {"EmptyCardReply", WithFault(Fault::EmptyBody, FaultScope::CardRequest), {301, 301, 301}},
    {"SettingsStatus1", [](CameraConfig& c) { c.settingsStatus = 1; }, {301, 301, 301}},
    {"SettingsNotAStatusReply", [](CameraConfig& c) { c.settingsBody = "Hello\r\nValra00=OCL-D110\r\n"; },
     {301, 301, 301}},
    // The settings read keeps the first 101,376 bytes; the model line is
    // among them, so the camera is worked on as usual.
    {"OversizedSettings",
     [](CameraConfig& c) {
         // 4 * 1024 * 1024 is 4,194,304 bytes, far more than the 101,376 bytes the settings read
         // keeps. Only the kept part is looked at, so the camera still logs 8, 9 or 5.
         c.fault = Fault::OversizedBody;
         c.faultScope = FaultScope::SettingsQuery;
         c.oversizedBytes = 4u * 1024 * 1024;
     },
     {8, 9, 5}},
    {"OversizedCardReply",
     [](CameraConfig& c) {
         // The same oversize on the card reply is logged as 301 for each operation, because a card
         // reply must be complete.
         c.fault = Fault::OversizedBody;
         c.faultScope = FaultScope::CardRequest;
         c.oversizedBytes = 4u * 1024 * 1024;
     },
     {301, 301, 301}},
};
// clang-format on

std::string ExpectedMessage(int code, int operation)
{
    // Maps a log code to the English text the run writes for it. Codes 7 and 416 share one
    // message. Any code not listed gives "?", so an unexpected code fails the message check
    // instead of matching by chance.
    switch (code) {
    case 5:
        return "Mounted.";
    case 6:
        return "Not Mounted.";
    case 7:
    case 416:
        return "Memory Card Not Inserted.";
    case 8:
        return "Unmounting completed successfully.";
    case 9:
        return "Mounting completed successfully.";
    case 201:
        return "The specified camera is not supported with this tool.";
    case 301:
        return "Failed to connect to the camera.";
    case 302:
        return "User authentication failed.";
    case 403:
        // Index 0 is unmount, 1 is mount and 2 is acquire information, the same order as
        // Situation::codes.
        return operation == 0   ? "Unmount failed."
               : operation == 1 ? "Mount failed."
                                : "Information acquisition failed.";
    case 415:
        return "The memory card is in use.";
    default:
        return "?";
    }
}

int ExpectedIcon(int code)
{
    // Codes 5 through 9 carry the information icon and every other code carries the error icon.
    // For example, 8 gives information and 301 gives error.
    return code >= 5 && code <= 9 ? LogIcon::kInformation : LogIcon::kError;
}

// Each case pairs one situation with one operation index, 0 to 2.
class RunFaultMatrix : public ::testing::TestWithParam<std::tuple<Situation, int>>
{
protected:
    // SetUp and TearDown wrap every case. Lowered time-outs make Silent cases end quickly, and the
    // reset keeps them from reaching later suites.
    void SetUp() override
    {
        // A silent camera holds the run only until these expire.
        SetHttpTimeoutsForTesting(HttpTimeouts{1500, 0, 1500});
    }
    void TearDown() override { ResetHttpTimeoutsForTesting(); }
};

TEST_P(RunFaultMatrix, LoggedCodeAndTheRunGoesOn)
{
    const Situation& situation = std::get<0>(GetParam());
    const int operation = std::get<1>(GetParam());

    // The situation is applied after the healthy baseline. The skip check below reads the fault
    // that configure has just set.
    CameraConfig faulty = HealthyCamera("faulty", kFaultyAddress);
    situation.configure(faulty);
    // Under Wine a part of a body cut off by a reset reads as a short but
    // orderly reply.
    if (faulty.fault == Fault::ResetDuringBody && fenrow::test::RunsUnderWine())
        GTEST_SKIP() << fenrow::test::kWineHidesResets;
    // The faulty camera is listed first and the healthy camera second, so their entries are
    // rows[1] and rows[2].
    SimulatedFleet fleet({faulty, HealthyCamera("healthy", kHealthyAddress)});
    ASSERT_TRUE(fleet.Started()) << fleet.Error();

    RecordingRunHost host(English());
    host.entries = fleet.Entries();
    // The integer parameter becomes the Operation value, which relies on Operation using the same
    // 0 to 2 order.
    host.operation = static_cast<Operation>(operation);
    RunOperation(host);

    const int expected = situation.codes[operation];
    // The healthy camera's code for each operation matches the Mounted situation's codes. For
    // example, operation 1 gives 9.
    const int healthyCode = std::array<int, 3>{8, 9, 5}[operation];
    const auto rows = host.View().Rows();
    // The four rows are the start entry (1), the faulty camera, the healthy camera and the end
    // entry (2). Asserting the count first keeps the indexing below in range.
    ASSERT_EQ(4u, rows.size());
    // The healthy code in third place shows that the faulty camera neither stopped the run nor
    // changed the next camera's entry.
    EXPECT_EQ((std::vector<int>{1, expected, healthyCode, 2}), host.View().Codes());
    EXPECT_EQ(kFaultyAddress, rows[1].host);
    // The message and icon are checked only for the faulty row, since the healthy row's code is
    // already fixed by the vector above.
    EXPECT_EQ(ExpectedMessage(expected, operation), rows[1].message);
    EXPECT_EQ(ExpectedIcon(expected), rows[1].icon);
    EXPECT_EQ(kHealthyAddress, rows[2].host);
    // The run finishes exactly once, whatever fault the first camera had.
    EXPECT_EQ(1, host.FinishCount());
}

// Produces names such as "Silent_Mount". These stay unique and valid because every situation name
// is distinct and made of identifier characters.
std::string MatrixName(const ::testing::TestParamInfo<std::tuple<Situation, int>>& info)
{
    static const char* const kOperations[] = {"Unmount", "Mount", "Information"};
    return std::string(std::get<0>(info.param).name) + "_" + kOperations[std::get<1>(info.param)];
}

// Combine takes the cross product: 42 situations times 3 operations gives 126 cases, each named by
// MatrixName.
INSTANTIATE_TEST_SUITE_P(Situations, RunFaultMatrix,
                         ::testing::Combine(::testing::ValuesIn(kSituations), ::testing::Values(0, 1, 2)), MatrixName);

}  // namespace
