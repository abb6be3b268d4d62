#pragma once

#include <cstdint>
#include <string_view>

// Results of Camera::Execute.
namespace ExecuteCode {
inline constexpr int kAnswered = 0;
inline constexpr int kNoUsableAnswer = 301;
inline constexpr int kCredentialsRefused = 302;
}  // namespace ExecuteCode

// What one card request of a camera came to. After the information request
// result is the card state (CardState) and every field may be set; after a
// mount or unmount it is the camera's result (CardResult) and nothing else
// is. A request that got no usable answer leaves everything but execute 0.
struct CardReply
{
    int32_t execute = ExecuteCode::kAnswered;
    int32_t result = 0;
    int32_t capacity = 0;        // KiB
    int32_t used = 0;            // KiB
    int32_t recordingModes = 0;  // five decimal digits, one flag per mode
    int32_t cardAccess = 0;
};

// The fields of an information reply.
struct CardInformation
{
    int32_t result = 0;
    int32_t capacity = 0;
    int32_t used = 0;
    int32_t recordingModes = 0;
    int32_t cardAccess = 0;
};

// The reply parsers, apart from the network so that tests and fuzzers can
// reach them. Neither reads past the end of body.
[[nodiscard]] int32_t ParseCardControlReply(std::string_view body);
[[nodiscard]] CardInformation ParseCardInformationReply(std::string_view body);
