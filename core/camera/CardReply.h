#pragma once

#include "core/camera/CardCodes.h"

#include <cstdint>
#include <string_view>

// Whether a camera's card request got an answer (Camera::Execute).
enum class ExecuteCode : int32_t {
    Answered = 0,
    NoUsableAnswer = 301,
    CredentialsRefused = 302,
};

// What one card request of a camera came to. The information request sets
// state and the figures; a mount or unmount sets result and nothing else.
// A request that got no usable answer leaves everything but execute 0.
struct CardReply
{
    ExecuteCode execute = ExecuteCode::Answered;
    CardState state = CardState::NoCard;
    CardResult result = CardResult::Done;
    int32_t capacity = 0;        // KiB
    int32_t used = 0;            // KiB
    int32_t recordingModes = 0;  // five decimal digits, one flag per mode
    int32_t cardAccess = 0;
};

// The fields of an information reply.
struct CardInformation
{
    CardState state = CardState::NoCard;
    int32_t capacity = 0;
    int32_t used = 0;
    int32_t recordingModes = 0;
    int32_t cardAccess = 0;
};

// The reply parsers, apart from the network so that tests and fuzzers can
// reach them. Neither reads past the end of body.
[[nodiscard]] CardResult ParseCardControlReply(std::string_view body);
[[nodiscard]] CardInformation ParseCardInformationReply(std::string_view body);
