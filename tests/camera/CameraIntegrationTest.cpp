/*
 * Runs the camera client code end to end against the camera simulator that the SimulatorTest
 * fixture runs, covering the settings query and the card-control requests. Each test builds a
 * camsim::CameraConfig with the fixture's Camera(auth), changes the fields it needs and calls
 * Start, then talks to the simulator through m_entry. Requests() and Sim() let a test see what the
 * simulator received and what card state it now holds. SettingsQuery tests call Connect, then
 * Query, then CheckStatus or GetReply in that order. Card tests go through the Execute helper
 * below.
 */
#include "tests/camera/SimulatorFixture.h"

#include "core/camera/Camera.h"
#include "core/camera/SettingsQuery.h"
#include "core/camera/SupportedModels.h"
#include "tests/support/PrintCodes.h"

namespace {

using camsim::Auth;
using camsim::Fault;

// The reply of the camera at entry to operation, as the run asks for it.
CardReply Execute(const CameraEntry& entry, Operation operation)
{
    // A new Camera is built for every call, so no connection or state carries over between
    // operations. Tests that restart the simulator between cases rely on this.
    return Camera(entry).Execute(operation);
}

using SettingsQueryOnSimulator = SimulatorTest;

TEST_F(SettingsQueryOnSimulator, ReadsTheWholeReplyAndTheFactoryFindsTheModel)
{
    camsim::CameraConfig config = Camera(Auth::Digest);
    // The simulator reports this text as the model, and the factory check later has to recognise
    // it.
    config.model = "OCL-K220";
    ASSERT_TRUE(Start(config));

    SettingsQuery admin;
    ASSERT_EQ(admin.Connect(m_entry), AdminCode::Ok);
    ASSERT_EQ(admin.Query("*"), HttpCode::Ok);
    // length goes in as the buffer capacity, and GetReply rewrites it to the number of bytes it
    // wrote.
    auto buffer = std::make_unique<char[]>(SettingsQuery::kReplyBufferSize);
    uint32_t length = SettingsQuery::kReplyBufferSize;
    ASSERT_EQ(admin.GetReply(buffer.get(), length), AdminCode::Ok);
    const std::string reply(buffer.get(), length);
    admin.Disconnect();

    // rfind with position 0 returns 0 only when the reply begins with this text. It is a prefix
    // check that the status line comes first and the model line directly after it.
    EXPECT_EQ(reply.rfind("Status=0\r\nValra00=OCL-K220\r\n", 0), 0u) << reply;
    const auto requests = Requests();
    // Two requests reach the simulator, and the second one carries the settings path.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].requestLine, "GET /admin/-set-?el=* HTTP/1.1");

    SettingsMap settings;
    // ParseSettings fills the map from the raw reply text. IsSupportedCamera and the kModelSetting
    // lookup then work only on that map.
    SettingsQuery::ParseSettings(settings, reply);
    ASSERT_TRUE(IsSupportedCamera(settings));
    EXPECT_EQ(settings.at(kModelSetting), "OCL-K220");
}

// The simulator sends reply as the settings body unchanged, and expected is the code that both
// CheckStatus and GetReply must give for it.
struct StatusCase
{
    std::string reply;
    AdminCode expected;
};

// The table shows the reply must start with exactly "Status=" and one digit at byte 0, followed by
// CR, LF or CR LF. Digit 0 is Ok, 1 and 2 have their own codes, and anything else is
// BadStatusLine. The whole reply must be at least 12 bytes: "Status=0\r\nAB" passes, while the
// 11-byte "Status=0\r\nA" and "Status=0\n\n\n" fail.
TEST_F(SettingsQueryOnSimulator, StatusLineDecidesGetReply)
{
    // clang-format off
    const StatusCase cases[] = {
        {"Status=0\r\nValra00=OCL-D110\r\n", AdminCode::Ok},
        {"Status=0\nValra00=OCL-D110\n", AdminCode::Ok},
        {"Status=0\rValra00=OCL-D110\r", AdminCode::Ok},
        {"Status=0\r\nAB", AdminCode::Ok},           // 12 bytes are enough
        {"Status=0\r\nA", AdminCode::BadStatusLine},  // 11 bytes are not
        {"Status=0\n\n\n", AdminCode::BadStatusLine},
        {"Status=1\r\nValra00=x\r\n", AdminCode::StatusDigit1},
        {"Status=2\r\nValra00=x\r\n", AdminCode::StatusDigit2},
        {"Status=3\r\nValra00=x\r\n", AdminCode::BadStatusLine},
        {"Status=A\r\nValra00=x\r\n", AdminCode::BadStatusLine},
        {"Status=00\r\nValra00=x\r\n", AdminCode::BadStatusLine},
        {"status=0\r\nValra00=x\r\n", AdminCode::BadStatusLine},
        {"Status:0\r\nValra00=x\r\n", AdminCode::BadStatusLine},
        {" Status=0\r\nValra00=x\r\n", AdminCode::BadStatusLine},
        {"Valra00=OCL-D110\r\nStatus=0\r\n", AdminCode::BadStatusLine},
    };
    // clang-format on
    for (const StatusCase& c : cases) {
        camsim::CameraConfig config = Camera(Auth::None);
        config.settingsBody = c.reply;
        // Start runs again for every case, so each body is served by a freshly started simulator
        // to a fresh SettingsQuery.
        ASSERT_TRUE(Start(config));
        SettingsQuery admin;
        ASSERT_EQ(admin.Connect(m_entry), AdminCode::Ok);
        ASSERT_EQ(admin.Query("*"), HttpCode::Ok);
        EXPECT_EQ(admin.CheckStatus(), c.expected) << c.reply;
        auto buffer = std::make_unique<char[]>(SettingsQuery::kReplyBufferSize);
        uint32_t length = SettingsQuery::kReplyBufferSize;
        EXPECT_EQ(admin.GetReply(buffer.get(), length), c.expected) << c.reply;
        // On any code other than Ok, GetReply must leave length at 0, so the compared string is
        // empty. On Ok it must be the reply byte for byte.
        EXPECT_EQ(std::string(buffer.get(), length), c.expected == AdminCode::Ok ? c.reply : std::string()) << c.reply;
    }
}

TEST_F(SettingsQueryOnSimulator, BufferOfExactlyTheReplyLengthIsEnough)
{
    camsim::CameraConfig config = Camera(Auth::Basic);
    config.settingsBody = "Status=0\r\nValra00=OCL-D110\r\nLast=Z";
    ASSERT_TRUE(Start(config));
    SettingsQuery admin;
    ASSERT_EQ(admin.Connect(m_entry), AdminCode::Ok);
    ASSERT_EQ(admin.Query("*"), HttpCode::Ok);

    // The body is 34 bytes: "Status=0" (8), CR LF (2), "Valra00=OCL-D110" (16), CR LF (2),
    // "Last=Z" (6). The buffer holds 35 '#' bytes.
    const uint32_t size = static_cast<uint32_t>(config.settingsBody->size());
    std::string buffer(size + 1, '#');
    uint32_t length = size - 1;
    // A capacity of 33, one short, is refused and length is reset to 0. A capacity of exactly 34
    // succeeds and leaves buffer[34] as '#'.
    EXPECT_EQ(admin.GetReply(buffer.data(), length), AdminCode::BufferTooSmall);
    EXPECT_EQ(length, 0u);
    length = size;
    EXPECT_EQ(admin.GetReply(buffer.data(), length), AdminCode::Ok);
    EXPECT_EQ(length, size);
    EXPECT_EQ(buffer.substr(0, size), *config.settingsBody);
    EXPECT_EQ(buffer[size], '#');  // not terminated: nothing written after the reply
}

TEST_F(SettingsQueryOnSimulator, QueryWithoutConnect)
{
    // Without Connect there is nothing to send to. Query reports NoConnection, and GetReply
    // behaves as if no reply exists: BadStatusLine with length 0.
    SettingsQuery admin;
    EXPECT_EQ(admin.Query("*"), HttpCode::NoConnection);
    char buffer[16];
    uint32_t length = sizeof buffer;
    EXPECT_EQ(admin.GetReply(buffer, length), AdminCode::BadStatusLine);
    EXPECT_EQ(length, 0u);
}

// A SettingsQuery that already holds a good reply must drop it when a later Query fails. Otherwise
// GetReply would return stale data.
TEST_F(SettingsQueryOnSimulator, FailedQueryLeavesNoEarlierReplyBehind)
{
    ASSERT_TRUE(Start(Camera(Auth::None)));
    SettingsQuery admin;
    ASSERT_EQ(admin.Connect(m_entry), AdminCode::Ok);
    ASSERT_EQ(admin.Query("*"), HttpCode::Ok);
    ASSERT_EQ(admin.CheckStatus(), AdminCode::Ok);

    camsim::CameraConfig refused = Camera(Auth::None);
    refused.fault = Fault::Refuse;
    ASSERT_TRUE(Start(refused));
    // Connect still returns Ok against a refusing simulator, so the failure only appears at Query,
    // as SendFailed.
    ASSERT_EQ(admin.Connect(m_entry), AdminCode::Ok);
    EXPECT_EQ(admin.Query("*"), HttpCode::SendFailed);
    char buffer[256];
    uint32_t length = sizeof buffer;
    EXPECT_EQ(admin.GetReply(buffer, length), AdminCode::BadStatusLine);
    EXPECT_EQ(length, 0u);
}

using CardControl = SimulatorTest;

TEST_F(CardControl, EachOperationSendsItsPath)
{
    // Values outside the three named operations (3 and -1) send the same mount path as
    // Operation::Mount.
    const std::pair<Operation, const char*> cases[] = {
        {Operation::Unmount, "GET /cgi-bin/cardctrl?m=0 HTTP/1.1"},
        {Operation::Mount, "GET /cgi-bin/cardctrl?m=1 HTTP/1.1"},
        {Operation::AcquireInformation, "GET /cgi-bin/cardctrl?i=1 HTTP/1.1"},
        {Operation{3}, "GET /cgi-bin/cardctrl?m=1 HTTP/1.1"},
        {Operation{-1}, "GET /cgi-bin/cardctrl?m=1 HTTP/1.1"},
    };
    ASSERT_TRUE(Start(Camera(Auth::Digest)));
    for (const auto& [operation, requestLine] : cases) {
        // Clearing the log for each case makes requests[1] belong to this operation and no earlier
        // one.
        Sim().ClearRequests();
        const CardReply reply = Execute(m_entry, operation);
        EXPECT_EQ(reply.execute, ExecuteCode::Answered) << static_cast<int>(operation);
        const auto requests = Requests();
        ASSERT_EQ(requests.size(), 2u) << static_cast<int>(operation);
        EXPECT_EQ(requests[1].requestLine, requestLine);
        EXPECT_TRUE(requests[1].authenticated);
    }
}

TEST_F(CardControl, MountAndUnmountChangeTheCardAndReportTheCameraResult)
{
    camsim::CameraConfig config = Camera(Auth::Digest);
    // The card starts inserted. Mount moves it to kMounted and Unmount moves it back, and both
    // report result 0.
    config.cardState = camsim::CardState::kInserted;
    ASSERT_TRUE(Start(config));

    const CardReply mount = Execute(m_entry, Operation::Mount);
    EXPECT_EQ(mount.execute, ExecuteCode::Answered);
    EXPECT_EQ(mount.result, CardResult{0});
    EXPECT_EQ(Sim().CardStateOf("cam"), camsim::CardState::kMounted);

    const CardReply unmount = Execute(m_entry, Operation::Unmount);
    EXPECT_EQ(unmount.execute, ExecuteCode::Answered);
    EXPECT_EQ(unmount.result, CardResult{0});
    EXPECT_EQ(Sim().CardStateOf("cam"), camsim::CardState::kInserted);

    camsim::CameraConfig busy = Camera(Auth::Basic);
    // With the card in use the simulator answers the mount with 102. Execute still reports
    // Answered and passes the result through unchanged.
    busy.cardInUse = true;
    ASSERT_TRUE(Start(busy));
    const CardReply inUse = Execute(m_entry, Operation::Mount);
    EXPECT_EQ(inUse.execute, ExecuteCode::Answered);
    EXPECT_EQ(inUse.result, CardResult{102});
}

struct ControlBodyCase
{
    std::string body;
    int32_t expectedExecute;
    int32_t expectedResult;
};

// The control body is parsed by skipping its first byte and reading a decimal from the rest, so
// "102" gives 2. A body of up to 64 bytes is read: 4 + 60 = 64 bytes give 103, while 65 bytes give
// execute code 301 and result 0.
TEST_F(CardControl, ControlReplyBodies)
{
    // clang-format off
    const ControlBodyCase cases[] = {
        {"R0", 0, 0},
        {"R102\r\n", 0, 102},
        {"102", 0, 2},  // the first byte is always skipped
        {"x", 0, 0},
        {"R103" + std::string(60, ' '), 0, 103},  // exactly 64 bytes
        {"R103" + std::string(61, ' '), 301, 0},   // 65 bytes: no result read
    };
    // clang-format on
    for (const ControlBodyCase& c : cases) {
        camsim::CameraConfig config = Camera(Auth::None);
        config.controlBody = c.body;
        ASSERT_TRUE(Start(config));
        const CardReply reply = Execute(m_entry, Operation::Mount);
        EXPECT_EQ(reply.execute, ExecuteCode{c.expectedExecute}) << c.body.size() << " bytes: " << c.body;
        EXPECT_EQ(reply.result, CardResult{c.expectedResult}) << c.body;
    }
}

// One information reply from the simulator and the recording modes Execute must report for it.
struct InfoCase
{
    const char* name;
    bool lfOnly;
    std::string recordingModes;
    int cardAccess;
    int32_t expectedModes;
};

TEST_F(CardControl, InformationReply)
{
    // Modes are read as a decimal, so the leading zero of "01011" is lost and it gives 1011. A
    // lone "1" becomes 11111 only in the LF-only reply. Card access 1 gives 11111 whatever modes
    // were sent.
    const InfoCase cases[] = {
        {"modes as sent", false, "10110", 0, 10110},
        {"single 1 with CR LF stays 1", false, "1", 0, 1},
        {"single 1 with LF gives all modes", true, "1", 0, 11111},
        {"card access 1 gives all modes", false, "00000", 1, 11111},
        {"card access 1 over LF modes", true, "10100", 1, 11111},
        {"LF replies read the same", true, "01011", 0, 1011},
    };
    for (const InfoCase& c : cases) {
        camsim::CameraConfig config = Camera(Auth::Digest);
        config.lfOnly = c.lfOnly;
        config.cardState = camsim::CardState::kMounted;
        // Capacity and used go out in the reply and must come back unchanged in reply.capacity and
        // reply.used.
        config.capacityKiB = 31166976;
        config.usedKiB = 524288;
        config.recordingModes = c.recordingModes;
        config.cardAccess = c.cardAccess;
        ASSERT_TRUE(Start(config));
        const CardReply reply = Execute(m_entry, Operation::AcquireInformation);
        EXPECT_EQ(reply.execute, ExecuteCode::Answered) << c.name;
        EXPECT_EQ(reply.state, CardState{2}) << c.name;
        EXPECT_EQ(reply.capacity, 31166976) << c.name;
        EXPECT_EQ(reply.used, 524288) << c.name;
        EXPECT_EQ(reply.recordingModes, c.expectedModes) << c.name;
        EXPECT_EQ(reply.cardAccess, c.cardAccess) << c.name;
    }
}

TEST_F(CardControl, InformationBodySizeLimit)
{
    // The prefix is 18 bytes and is padded with spaces to the total size. 256 bytes are answered
    // with capacity 100, while 257 give NoUsableAnswer and capacity 0.
    const std::string start = "sdst=2\r\nsdcc=100\r\n";
    for (std::size_t size : {std::size_t{256}, std::size_t{257}}) {
        camsim::CameraConfig config = Camera(Auth::None);
        config.infoBody = start + std::string(size - start.size(), ' ');
        ASSERT_TRUE(Start(config));
        const CardReply reply = Execute(m_entry, Operation::AcquireInformation);
        const ExecuteCode expected = size == 256 ? ExecuteCode::Answered : ExecuteCode::NoUsableAnswer;
        EXPECT_EQ(reply.execute, expected) << size;
        EXPECT_EQ(reply.capacity, size == 256 ? 100 : 0) << size;
    }
}

TEST_F(CardControl, InformationReplyWithoutFieldsStillCounts)
{
    camsim::CameraConfig config = Camera(Auth::None);
    // A reply holding only the state line still counts as Answered: state 1, with every other
    // field 0.
    config.infoBody = "sdst=1\r\n";
    ASSERT_TRUE(Start(config));
    const CardReply reply = Execute(m_entry, Operation::AcquireInformation);
    EXPECT_EQ(reply.execute, ExecuteCode::Answered);
    EXPECT_EQ(reply.state, CardState{1});
    EXPECT_EQ(reply.capacity, 0);
    EXPECT_EQ(reply.used, 0);
    EXPECT_EQ(reply.recordingModes, 0);
}

// A wrong password gives CredentialsRefused for all three operations under both Basic and Digest.
// The card state stays kInserted afterwards.
TEST_F(CardControl, WrongPasswordIsRefusedForEveryOperation)
{
    for (Auth auth : {Auth::Basic, Auth::Digest}) {
        ASSERT_TRUE(Start(Camera(auth)));
        CameraEntry wrong = m_entry;
        wrong.password = "nope";
        for (Operation operation : {Operation::Unmount, Operation::Mount, Operation::AcquireInformation}) {
            const CardReply reply = Execute(wrong, operation);
            EXPECT_EQ(reply.execute, ExecuteCode::CredentialsRefused)
                << camsim::AuthName(auth) << ' ' << static_cast<int>(operation);
        }
        EXPECT_EQ(Sim().CardStateOf("cam"), camsim::CardState::kInserted);
    }
}

// A 500 status still counts as Answered, with every field left at its default of 0.
// FaultMatrixTest expects the same codes in its Status500 row.
TEST_F(CardControl, Status500LeavesANewCameraUnchanged)
{
    camsim::CameraConfig config = Camera(Auth::Digest);
    config.fault = Fault::Status500;
    ASSERT_TRUE(Start(config));
    for (Operation operation : {Operation::Mount, Operation::AcquireInformation}) {
        const CardReply reply = Execute(m_entry, operation);
        EXPECT_EQ(reply.execute, ExecuteCode::Answered);
        EXPECT_EQ(reply.result, CardResult{0});
        EXPECT_EQ(reply.state, CardState{0});
        EXPECT_EQ(reply.capacity, 0);
        EXPECT_EQ(reply.recordingModes, 0);
    }
}

TEST(CardControlWithoutEntry, IsNoUsableAnswer)
{
    // An entry with nothing in it names no camera to ask.
    const CameraEntry empty;
    // No simulator is started here, and an empty entry gives NoUsableAnswer for each operation.
    EXPECT_EQ(Execute(empty, Operation::Unmount).execute, ExecuteCode::NoUsableAnswer);
    EXPECT_EQ(Execute(empty, Operation::AcquireInformation).execute, ExecuteCode::NoUsableAnswer);
}

}  // namespace
