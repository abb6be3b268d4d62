/*
 * Drives each simulator fault through every client layer and compares each layer's code with one
 * row of kFaultRows. The layers are raw HttpGet with a whole-body read and a 256-byte bounded
 * read, then SettingsQuery, then Camera::Execute. Every row runs under no authentication, Digest
 * and Basic, which gives 18 × 3 = 54 cases named by CaseName. Row columns are plain ints, turned
 * into HttpCode, AdminCode or ExecuteCode at each comparison.
 */
#include "tests/camera/SimulatorFixture.h"

#include "core/camera/Camera.h"
#include "core/camera/SettingsQuery.h"
#include "tests/support/PrintCodes.h"
#include "tests/support/Wine.h"

namespace {

using camsim::Auth;
using camsim::Fault;

// In the read columns this is the value HttpGet must report when the send failed. In the getReply
// column it only appears in rows whose query code is nonzero, where GetReply is never called.
constexpr int kNotRead = -100;  // the send failed, so nothing was read

// One fault of the camera and the code every layer must make of it.
struct FaultRow
{
    Fault fault;
    bool lfOnly;
    int send;          // HttpClient::SendRequest
    int readBody;      // HttpClient::ReadBody, kWholeBody, on the settings query
    int readBounded;   // HttpClient::ReadBody, kBoundedBody, 256 bytes, on the information request
    int query;         // SettingsQuery::Query("*")
    int getReply;      // SettingsQuery::GetReply after a Query that returned 0
    int executeMount;  // Execute, mount
    int executeInfo;   // Execute, information
};

// clang-format off
const FaultRow kFaultRows[] = {
    // fault                      LF     send  ReadBody ReadBounded Query GetReply  mount info
    {Fault::None,                 false, 0,    0,       0,          0,    0,        0,    0},
    {Fault::None,                 true,  0,    0,       0,          0,    0,        0,    0},
    {Fault::Refuse,               false, 1003, kNotRead, kNotRead,  1003, kNotRead, 301,  301},
    {Fault::Silent,               false, 1003, kNotRead, kNotRead,  1003, kNotRead, 301,  301},
    {Fault::ResetBeforeReply,     false, 1004, kNotRead, kNotRead,  1004, kNotRead, 301,  301},
    {Fault::ResetDuringBody,      false, 0,    1010,    1010,       1010, kNotRead, 301,  301},
    {Fault::Status401,            false, 0,    8011,    8011,       8011, kNotRead, 302,  302},
    {Fault::Status404,            false, 0,    8015,    1001,       8015, kNotRead, 301,  301},
    {Fault::Status500,            false, 0,    1001,    1001,       1001, kNotRead, 0,    0},
    {Fault::Status503,            false, 0,    8013,    8013,       8013, kNotRead, 301,  301},
    {Fault::NoContentLength,      false, 0,    0,       1002,       0,    -3,       301,  301},
    {Fault::ShortBody,            false, 0,    0,       1011,       0,    0,        301,  301},
    {Fault::OversizedBody,        false, 0,    0,       1011,       0,    0,        301,  301},
    {Fault::MalformedStatusLine,  false, 1003, kNotRead, kNotRead,  1003, kNotRead, 301,  301},
    {Fault::EmptyBody,            false, 0,    0,       0,          0,    -3,       301,  301},
    {Fault::EmptyBody,            true,  0,    0,       0,          0,    -3,       301,  301},
    {Fault::ResetBeforeReply,     true,  1004, kNotRead, kNotRead,  1004, kNotRead, 301,  301},
    {Fault::Status401,            true,  0,    8011,    8011,       8011, kNotRead, 302,  302},
};
// clang-format on

struct MatrixCase
{
    FaultRow row;
    Auth auth;
};

void PrintTo(const MatrixCase& c, std::ostream* os)
{
    *os << camsim::FaultName(c.row.fault) << (c.row.lfOnly ? "/lf" : "/crlf") << '/' << camsim::AuthName(c.auth);
}

class FaultMatrix : public SimulatorTest, public ::testing::WithParamInterface<MatrixCase>
{
};

// Every layer meets the same fault on a fresh connection; with authentication
// the fault hits the answer to the challenge, so a failure after a challenge
// is covered too.
TEST_P(FaultMatrix, EachLayerGivesItsCode)
{
    const FaultRow& row = GetParam().row;
    // Both reset faults are skipped when RunsUnderWine is true, for the reason given in
    // kWineHidesResets.
    if ((row.fault == camsim::Fault::ResetBeforeReply || row.fault == camsim::Fault::ResetDuringBody) &&
        fenrow::test::RunsUnderWine())
        GTEST_SKIP() << fenrow::test::kWineHidesResets;
    camsim::CameraConfig config = Camera(GetParam().auth);
    config.fault = row.fault;
    config.lfOnly = row.lfOnly;
    ASSERT_TRUE(Start(config));

    // These are the settings query path and the card information path, and the 256-byte limit
    // matches InformationBodySizeLimit.
    const GetOutcome body = HttpGet(m_entry, "/admin/-set-?el=*", ReadKind::Body);
    EXPECT_EQ(body.send, HttpCode{row.send});
    EXPECT_EQ(body.read, HttpCode{row.readBody});
    // Whenever a read fails, the returned body must be empty.
    if (row.readBody != 0) {
        EXPECT_EQ(body.body, "");
    }

    const GetOutcome bounded = HttpGet(m_entry, "/cgi-bin/cardctrl?i=1", ReadKind::Bounded, 256);
    EXPECT_EQ(bounded.send, HttpCode{row.send});
    EXPECT_EQ(bounded.read, HttpCode{row.readBounded});
    if (row.readBounded != 0) {
        EXPECT_EQ(bounded.body, "");
    }

    SettingsQuery admin;
    ASSERT_EQ(admin.Connect(m_entry), AdminCode::Ok);
    EXPECT_EQ(admin.Query("*"), HttpCode{row.query});
    // GetReply runs only after a Query that returned 0. On success the first 8 bytes must be the
    // status line "Status=0".
    if (row.query == 0) {
        auto buffer = std::make_unique<char[]>(SettingsQuery::kReplyBufferSize);
        uint32_t length = SettingsQuery::kReplyBufferSize;
        EXPECT_EQ(admin.GetReply(buffer.get(), length), AdminCode{row.getReply});
        if (row.getReply == 0) {
            EXPECT_EQ(std::string(buffer.get(), 8), "Status=0");
        }
    }
    admin.Disconnect();

    for (Operation operation : {Operation::Mount, Operation::AcquireInformation}) {
        // Inside the fixture, the unqualified Camera names the member that builds a config, so
        // ::Camera is needed to reach the camera class.
        const CardReply reply = ::Camera(m_entry).Execute(operation);
        const int expected = operation == Operation::Mount ? row.executeMount : row.executeInfo;
        EXPECT_EQ(reply.execute, ExecuteCode{expected}) << "operation " << static_cast<int>(operation);
        // Whenever Execute gives a nonzero code, every reply field must stay at 0.
        if (expected != 0) {
            EXPECT_EQ(reply.result, CardResult{0});
            EXPECT_EQ(reply.state, CardState{0});
            EXPECT_EQ(reply.capacity, 0);
        }
    }
}

std::vector<MatrixCase> AllCases()
{
    std::vector<MatrixCase> cases;
    // The order is auth first, then row: all 18 rows without authentication, then Digest, then
    // Basic.
    for (Auth auth : {Auth::None, Auth::Digest, Auth::Basic}) {
        for (const FaultRow& row : kFaultRows)
            cases.push_back({row, auth});
    }
    return cases;
}

std::string CaseName(const ::testing::TestParamInfo<MatrixCase>& info)
{
    std::string name = std::string(camsim::FaultName(info.param.row.fault)) +
                       (info.param.row.lfOnly ? "_lf_" : "_crlf_") + camsim::AuthName(info.param.auth);
    for (char& c : name) {
        // Parameter names in gtest may contain only letters, digits and underscores, so any '-' in
        // a fault name is replaced.
        if (c == '-')
            c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultMatrix, ::testing::ValuesIn(AllCases()), CaseName);

}  // namespace
