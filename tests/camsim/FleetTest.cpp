// Fleet files, the demo fleet and the camera specification file it writes.

#include "tests/camsim/TestClient.h"
#include "tools/camsim/Simulator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace camsim::test {
namespace {

TEST(FleetFile, ReadsEveryKey)
{
    const std::string text =
        "# two cameras\n"
        "[camera lobby]\n"
        "address = 127.0.0.5\r\n"
        "port = 47001\n"
        "model = OCL-K220\n"
        "account = admin\n"
        "password = pw1\n"
        "camera_file_password = pw2\n"
        "auth = basic\n"
        "nonce_use = single-use\n"
        "card = mounted\n"
        "card_in_use = yes\n"
        "mount_result = 5\n"
        "capacity_kib = 100\n"
        "used_kib = 50\n"
        "recording_modes = 10101\n"
        "card_access = 1\n"
        "settings_status = 2\n"
        "line_ends = lf\n"
        "fault = reset-during-body\n"
        "fault_scope = card\n"
        "delay_ms = 250\n"
        "body_delay_ms = 750\n"
        "extra_challenge = Negotiate\n"
        "oversized_bytes = 1000000\n"
        "settings_body = Status=0\\r\\nValra00=x\\x41\n"
        "control_body = R\\\\\n"
        "info_body = \\t\n"
        "\n"
        "; plain defaults\n"
        "[camera  yard ]\n";
    std::vector<CameraConfig> fleet;
    std::string error;
    // Returns false and sets error on a bad text. On success it fills fleet in file order.
    ASSERT_TRUE(ParseFleetText(text, fleet, error)) << error;
    ASSERT_EQ(fleet.size(), 2u);
    const CameraConfig& a = fleet[0];
    EXPECT_EQ(a.name, "lobby");
    EXPECT_EQ(a.address, "127.0.0.5");
    EXPECT_EQ(a.port, 47001);
    EXPECT_EQ(a.model, "OCL-K220");
    EXPECT_EQ(a.account, "admin");
    EXPECT_EQ(a.password, "pw1");
    EXPECT_EQ(a.cameraFilePassword, "pw2");
    EXPECT_EQ(a.auth, Auth::Basic);
    EXPECT_EQ(a.nonceUse, camsim::NonceUse::SingleUse);
    EXPECT_EQ(a.cardState, camsim::CardState::kMounted);
    EXPECT_TRUE(a.cardInUse);
    EXPECT_EQ(a.mountResultOverride, 5);
    EXPECT_EQ(a.capacityKiB, 100);
    EXPECT_EQ(a.usedKiB, 50);
    EXPECT_EQ(a.recordingModes, "10101");
    EXPECT_EQ(a.cardAccess, 1);
    EXPECT_EQ(a.settingsStatus, 2);
    EXPECT_TRUE(a.lfOnly);
    EXPECT_EQ(a.fault, Fault::ResetDuringBody);
    EXPECT_EQ(a.faultScope, FaultScope::CardRequest);
    EXPECT_EQ(a.delayMs, 250);
    EXPECT_EQ(a.bodyDelayMs, 750);
    EXPECT_EQ(a.extraChallenge, "Negotiate");
    EXPECT_EQ(a.oversizedBytes, 1000000u);
    EXPECT_EQ(a.settingsBody.value_or("(none)"), "Status=0\r\nValra00=xA");
    EXPECT_EQ(a.controlBody.value_or("(none)"), "R\\");
    EXPECT_EQ(a.infoBody.value_or("(none)"), "\t");
    // A section with no keys gets the defaults: Digest, reusable nonces, port 0, no fault and no
    // body override.
    const CameraConfig& b = fleet[1];
    EXPECT_EQ(b.name, "yard");
    EXPECT_EQ(b.auth, Auth::Digest);
    EXPECT_EQ(b.nonceUse, camsim::NonceUse::Reusable);
    EXPECT_EQ(b.port, 0);
    EXPECT_EQ(b.fault, Fault::None);
    EXPECT_EQ(b.bodyDelayMs, 0);
    EXPECT_EQ(b.extraChallenge, "");
    EXPECT_FALSE(b.settingsBody.has_value());
}

TEST(FleetFile, EveryFaultNameRoundTrips)
{
    // Covers the values 0 through EmptyBody as a contiguous range. Each name FaultName produces
    // must parse back to the same fault.
    for (int i = 0; i <= static_cast<int>(Fault::EmptyBody); ++i) {
        const Fault fault = static_cast<Fault>(i);
        std::vector<CameraConfig> fleet;
        std::string error;
        ASSERT_TRUE(ParseFleetText("[camera c]\nfault = " + std::string(FaultName(fault)) + "\n", fleet, error))
            << error;
        EXPECT_EQ(fleet[0].fault, fault) << FaultName(fault);
    }
}

TEST(FleetFile, EveryNonceUseNameRoundTrips)
{
    for (NonceUse use : {NonceUse::Reusable, NonceUse::SingleUse, NonceUse::Stale}) {
        std::vector<CameraConfig> fleet;
        std::string error;
        ASSERT_TRUE(ParseFleetText("[camera c]\nnonce_use = " + std::string(NonceUseName(use)) + "\n", fleet, error))
            << error;
        EXPECT_EQ(fleet[0].nonceUse, use) << NonceUseName(use);
    }
}

// label names the generated test, text is the fleet input, and error is the exact message
// expected.
struct BadFleet
{
    const char* label;
    const char* text;
    const char* error;
};

void PrintTo(const BadFleet& k, std::ostream* os)
{
    *os << k.label;
}

class FleetFileErrors : public ::testing::TestWithParam<BadFleet>
{
};

TEST_P(FleetFileErrors, NameTheLine)
{
    // The vector starts with one camera named "untouched". A failed parse must leave it unchanged,
    // both in size and in content.
    std::vector<CameraConfig> fleet = {CameraConfig{}};
    fleet[0].name = "untouched";
    std::string error;
    EXPECT_FALSE(ParseFleetText(GetParam().text, fleet, error));
    EXPECT_EQ(error, GetParam().error);
    ASSERT_EQ(fleet.size(), 1u);
    EXPECT_EQ(fleet[0].name, "untouched");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FleetFileErrors,
    ::testing::Values(
        BadFleet{"empty", "# nothing\n\n", "the fleet has no camera"},
        BadFleet{"keyBeforeSection", "port = 80\n[camera a]\n", "line 1: key before the first [camera NAME] section"},
        BadFleet{"unknownKey", "[camera a]\n\nspeed = 3\n", "line 3: unknown key \"speed\""},
        BadFleet{"noEquals", "[camera a]\nport 80\n", "line 2: expected key = value"},
        BadFleet{"badPort", "[camera a]\nport = 70000\n", "line 2: \"70000\" is not a valid number for port"},
        BadFleet{"portText", "[camera a]\nport = 8o\n", "line 2: \"8o\" is not a valid number for port"},
        BadFleet{"badAuth", "[camera a]\nauth = ntlm\n", "line 2: unknown auth \"ntlm\" (none, basic or digest)"},
        BadFleet{"badNonceUse", "[camera a]\nnonce_use = once\n",
                 "line 2: unknown nonce_use \"once\" (reusable, single-use or stale)"},
        BadFleet{"badFault", "[camera a]\nfault = flaky\n", "line 2: unknown fault \"flaky\""},
        BadFleet{"badCard", "[camera a]\ncard = 3\n", "line 2: unknown card \"3\" (none, inserted or mounted)"},
        BadFleet{"badBool", "[camera a]\ncard_in_use = maybe\n", "line 2: \"maybe\" is not yes or no for card_in_use"},
        BadFleet{"badEscape", "[camera a]\ninfo_body = \\q\n",
                 "line 2: bad escape in info_body (use \\r \\n \\t \\\\ \\xHH)"},
        BadFleet{"shortHex", "[camera a]\ninfo_body = \\x4\n",
                 "line 2: bad escape in info_body (use \\r \\n \\t \\\\ \\xHH)"},
        BadFleet{"statusDigit", "[camera a]\nsettings_status = 12\n", "line 2: settings_status must be one digit"},
        BadFleet{"negativeDelay", "[camera a]\ndelay_ms = -5\n", "line 2: delay_ms must not be negative"},
        BadFleet{"negativeBodyDelay", "[camera a]\nbody_delay_ms = -1\n", "line 2: body_delay_ms must not be negative"},
        BadFleet{"unclosedSection", "[camera a\n", "line 1: a section header must end with ']'"},
        BadFleet{"otherSection", "[cameras]\n", "line 1: unknown section \"cameras\" (expected [camera NAME])"},
        BadFleet{"noName", "[camera]\n", "line 1: a camera needs a name: [camera NAME]"},
        BadFleet{"duplicate", "[camera a]\n[camera b]\n[camera a]\n", "line 3: a second camera named \"a\""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(FleetFile, LoadReportsMissingFileAndPrefixesThePath)
{
    std::vector<CameraConfig> fleet;
    std::string error;
    EXPECT_FALSE(LoadFleetFile("/nonexistent-dir/fleet.ini", fleet, error));
    // A file that cannot be opened gives the path followed by the system's error text.
    EXPECT_EQ(error, "/nonexistent-dir/fleet.ini: No such file or directory");

    const auto path = std::filesystem::temp_directory_path() / ("camsim-fleet-" + std::to_string(::getpid()) + ".ini");
    {
        // The stream is closed at the brace, so the file is complete before LoadFleetFile reads
        // it.
        std::ofstream(path) << "[camera a]\nport = 1\nbogus\n";
    }
    EXPECT_FALSE(LoadFleetFile(path.string(), fleet, error));
    // A parse error in a loaded file is prefixed with the path and ": ".
    EXPECT_EQ(error, path.string() + ": line 3: expected key = value");
    {
        std::ofstream(path) << "[camera a]\nmodel = OCL-U310\n";
    }
    EXPECT_TRUE(LoadFleetFile(path.string(), fleet, error)) << error;
    ASSERT_EQ(fleet.size(), 1u);
    EXPECT_EQ(fleet[0].model, "OCL-U310");
    std::filesystem::remove(path);
}

TEST(DemoFleet, CoversEveryOutcomeOnItsOwnAddressAndConsecutivePorts)
{
    const auto fleet = DefaultDemoFleet();
    std::set<std::string> names;
    for (size_t i = 0; i < fleet.size(); ++i) {
        EXPECT_EQ(fleet[i].port, 47101 + i) << fleet[i].name;
        EXPECT_EQ(fleet[i].address, "127.0.0." + std::to_string(11 + i));
        names.insert(fleet[i].name);
    }
    // The names are unique because the set keeps as many names as the fleet has cameras.
    EXPECT_EQ(names.size(), fleet.size());
    std::map<std::string, const CameraConfig*> by;
    for (const auto& c : fleet)
        by[c.name] = &c;
    ASSERT_TRUE(by.count("mounted") && by.count("not-mounted") && by.count("no-card") && by.count("card-in-use") &&
                by.count("unsupported") && by.count("wrong-password") && by.count("unreachable") && by.count("slow"));
    EXPECT_EQ(by["mounted"]->cardState, camsim::CardState::kMounted);
    EXPECT_EQ(by["mounted"]->auth, Auth::Digest);
    EXPECT_EQ(by["not-mounted"]->cardState, camsim::CardState::kInserted);
    EXPECT_EQ(by["not-mounted"]->auth, Auth::Basic);
    EXPECT_EQ(by["no-card"]->cardState, camsim::CardState::kNone);
    EXPECT_TRUE(by["card-in-use"]->cardInUse);
    EXPECT_EQ(by["unsupported"]->model, "OCL-X999");
    EXPECT_NE(by["wrong-password"]->cameraFilePassword, "");
    EXPECT_NE(by["wrong-password"]->cameraFilePassword, by["wrong-password"]->password);
    EXPECT_EQ(by["unreachable"]->fault, Fault::Refuse);
    EXPECT_GE(by["slow"]->delayMs, 1000);
    // A base port of 0 gives every demo camera port 0.
    for (const auto& c : DefaultDemoFleet(0))
        EXPECT_EQ(c.port, 0) << c.name;
}

TEST(DemoFleet, ServesAndItsCameraFileMatchesThePorts)
{
    Simulator sim(DefaultDemoFleet(0));
    std::string error;
    ASSERT_TRUE(sim.Start(&error)) << error;
    // Read after Start, and each line is checked against PortOf, so the file carries the bound
    // ports rather than the requested 0.
    const auto cameras = sim.Cameras();
    std::istringstream lines(CameraFileText(cameras));
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "Fenrowtool\r");
    size_t index = 0;
    while (std::getline(lines, line)) {
        // Lines starting with '#' are skipped. Every other line must be host,account,password,port
        // plus '\r', in fleet order, with no extra lines.
        if (line[0] == '#')
            continue;
        ASSERT_LT(index, cameras.size());
        const CameraConfig& c = cameras[index++];
        // The wrong-password camera is listed with its cameraFilePassword, which differs from the
        // password it checks.
        const std::string password = c.name == "wrong-password" ? c.cameraFilePassword : c.password;
        EXPECT_EQ(line, c.address + "," + c.account + "," + password + "," + std::to_string(sim.PortOf(c.name)) + "\r");
    }
    EXPECT_EQ(index, cameras.size());

    // What the file promises holds: the written password of the wrong-password
    // camera is refused, every other listed camera's is accepted.
    const CameraConfig& wrong = sim.Camera("wrong-password");
    EXPECT_EQ(
        CurlGet(wrong.port, "/admin/-set-?el=*", wrong.account, wrong.cameraFilePassword, 5000, wrong.address).status,
        401);
    const CameraConfig& mounted = sim.Camera("mounted");
    CurlReply ok =
        CurlGet(mounted.port, "/cgi-bin/cardctrl?i=1", mounted.account, mounted.password, 5000, mounted.address);
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body.substr(0, 6), "sdst=2");

    const auto path = std::filesystem::temp_directory_path() / ("camsim-cams-" + std::to_string(::getpid()) + ".csv");
    // The file written to disk must match CameraFileText byte for byte, CRLF included.
    ASSERT_TRUE(WriteCameraFile(cameras, path.string(), &error)) << error;
    std::stringstream content;
    {
        // Closed before the removal: Windows does not remove an open file.
        std::ifstream in(path, std::ios::binary);
        content << in.rdbuf();
    }
    EXPECT_EQ(content.str(), CameraFileText(cameras));
    std::filesystem::remove(path);
    // Writing into a directory that does not exist returns false.
    EXPECT_FALSE(WriteCameraFile(cameras, "/nonexistent-dir/x.csv", &error));
}

TEST(DemoFleet, CameraFileBracketsIpv6Hosts)
{
    CameraConfig c;
    c.address = "::1";
    c.port = 47200;
    // An IPv6 host is written inside brackets. A default CameraConfig is listed with account root
    // and password pass.
    EXPECT_EQ(CameraFileText({c}), "Fenrowtool\r\n# host,account,password,port\r\n[::1],root,pass,47200\r\n");
}

}  // namespace
}  // namespace camsim::test
