#pragma once

#include "core/camera/CardCodes.h"
#include "core/camera/CardReply.h"
#include "core/log/LogCodes.h"

#include <cstdint>
#include <span>
#include <string_view>

// Everything that tells one operation from another, in one row per
// operation: what the command line calls it, which card request it sends,
// how its reply is read and what the log writes of it. Every place that
// decides by operation reads its row; a new operation is a new item of
// Operation and its row in Operations.cpp, and the build stops until both
// are there.
struct OperationRow
{
    Operation operation;
    const char* commandName;     // the command line's word for it
    const char* requestPath;     // its card-control request
    uint32_t largestReplyBytes;  // a longer reply is no usable answer
    CardReply (*parseReply)(std::string_view body);
    // The reply is the card's state and figures, logged by the state (005,
    // 006, 007); otherwise it is the camera's result of the work.
    bool readsCardInformation;
    LogCode doneCode;  // logged when the camera did the work (result 0)
    int doneTextId;
    int failedTextId;  // the text of 403 when the camera did not do it
};

// No reply of any operation is longer.
inline constexpr uint32_t kLargestCardReplyBytes = 256;

// The row of operation; for a number cast into Operation that names none, a
// row of its own (see Operations.cpp).
[[nodiscard]] const OperationRow& RowOf(Operation operation);

// The row of every operation, in the order of their numbers.
[[nodiscard]] std::span<const OperationRow> AllOperations();
