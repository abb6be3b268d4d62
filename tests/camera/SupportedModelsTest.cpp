#include "core/camera/CardReply.h"
#include "core/camera/SettingsQuery.h"
#include "core/camera/SupportedModels.h"
#include "tests/support/PrintCodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// clang-format off
const std::vector<std::string> kAllModels = {
    "OCL-D110", "OCL-D120", "OCL-D210", "OCL-D220", "OCL-D310", "OCL-D320", "OCL-B110",
    "OCL-B120", "OCL-B210", "OCL-B220", "OCL-B310", "OCL-U110", "OCL-U120", "OCL-U210",
    "OCL-U220", "OCL-U310", "OCL-U320", "OCL-P110", "OCL-P210", "OCL-P310", "OCL-P410",
    "OCL-F110", "OCL-F120", "OCL-F210", "OCL-F310", "OCL-M210", "OCL-M220", "OCL-M410",
    "OCL-M420", "OCL-K110", "OCL-K120", "OCL-K210", "OCL-K220", "OCL-K310",
};
// clang-format on

TEST(IsSupportedModel, AcceptsEveryModelOfTheTable)
{
    ASSERT_EQ(kAllModels.size(), 34u);
    for (const std::string& model : kAllModels)
        EXPECT_EQ(IsSupportedModel(model), 1) << model;
}

TEST(IsSupportedModel, RefusesEverythingElse)
{
    // clang-format off
    const char* refused[] = {
        "",
        "OCL-D110 ",   // trailing blank
        " OCL-D110",   // leading blank
        "ocl-d110",    // lower case
        "OCL-d110",
        "OCL-D1101",   // extension
        "OCL-D110X",
        "OCL-D11",     // prefix
        "OCL-",
        "OCL-D130",    // same family, not in the table
        "OCL-B320",
        "OCL-U410",
        "OCL-F410",
        "OCL-M110",
        "OCL-K320",
        "OCL-D110\r",
    };
    // clang-format on
    for (const char* model : refused)
        EXPECT_EQ(IsSupportedModel(model), 0) << '"' << model << '"';
    EXPECT_EQ(IsSupportedModel(std::string("OCL-D110\0", 9)), 0);
}

// The settings of a camera as the run reads them, and whether they name a
// supported model.
bool IsSupportedReply(std::string_view reply, SettingsMap* settings = nullptr)
{
    SettingsMap parsed;
    SettingsQuery::ParseSettings(parsed, reply);
    const bool supported = IsSupportedCamera(parsed);
    if (settings)
        *settings = std::move(parsed);
    return supported;
}

TEST(IsSupportedCamera, SupportedModelKeepsTheWholeMap)
{
    const std::string reply = "Status=0\r\nName=front door\r\nValra00=OCL-M420\r\nFlag\r\n";
    SettingsMap settings;
    ASSERT_TRUE(IsSupportedReply(reply, &settings));
    const SettingsMap expected{
        {"Status", "0"}, {"Name", "front door"}, {"Valra00", "OCL-M420"}, {"Flag", ""}, {"", ""}};
    EXPECT_EQ(settings, expected);
    // A reply that has not been asked for yet carries nothing.
    const CardReply unasked;
    EXPECT_EQ(unasked.execute, ExecuteCode{0});
    EXPECT_EQ(unasked.state, CardState{0});
    EXPECT_EQ(unasked.result, CardResult{0});
    EXPECT_EQ(unasked.capacity, 0);
    EXPECT_EQ(unasked.used, 0);
    EXPECT_EQ(unasked.recordingModes, 0);
    EXPECT_EQ(unasked.cardAccess, 0);
}

struct CreateCase
{
    const char* name;
    std::string reply;
    bool expectCamera;
};

TEST(IsSupportedCamera, DecidesByTheLastValra00Line)
{
    const CreateCase cases[] = {
        {"supported", "Status=0\nValra00=OCL-D110\n", true},
        {"status line has no say", "Status=2\nValra00=OCL-D110\n", true},
        {"no status line at all", "Valra00=OCL-K310", true},
        {"missing model", "Status=0\nModel=OCL-D110\n", false},
        {"empty reply", "", false},
        {"trailing blank", "Status=0\nValra00=OCL-D110 \n", false},
        {"lower case", "Status=0\nValra00=ocl-d110\n", false},
        {"extension", "Status=0\nValra00=OCL-D110A\n", false},
        {"unsupported", "Status=0\nValra00=OCL-Z999\n", false},
        {"later line wins: supported", "Valra00=OCL-Z999\nValra00=OCL-P410\n", true},
        {"later line wins: unsupported", "Valra00=OCL-P410\nValra00=OCL-Z999\n", false},
        {"name with blank is another name", "Valra00 =OCL-D110\n", false},
        {"empty model", "Valra00=\n", false},
    };
    for (const CreateCase& c : cases)
        EXPECT_EQ(IsSupportedReply(c.reply), c.expectCamera) << c.name;
}

TEST(IsSupportedCamera, EachCameraKeepsItsOwnSettings)
{
    SettingsMap first;
    SettingsMap second;
    ASSERT_TRUE(IsSupportedReply("Valra00=OCL-B110\nA=1\n", &first));
    ASSERT_TRUE(IsSupportedReply("Valra00=OCL-B120\nA=2\n", &second));
    EXPECT_EQ(first.at("A"), "1");
    EXPECT_EQ(second.at("A"), "2");
    EXPECT_EQ(second.at("Valra00"), "OCL-B120");
}

}  // namespace
