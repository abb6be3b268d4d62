#include "core/camera/Operations.h"

#include "core/res/StringIds.h"

#include <cstddef>
#include <iterator>

namespace {

// Largest replies the camera sends to each request.
constexpr uint32_t kControlReplyBytes = 64;
constexpr uint32_t kInformationReplyBytes = 256;

CardReply ReplyOfControl(std::string_view body)
{
    CardReply reply;
    reply.result = ParseCardControlReply(body);
    return reply;
}

CardReply ReplyOfInformation(std::string_view body)
{
    const CardInformation info = ParseCardInformationReply(body);
    CardReply reply;
    reply.state = info.state;
    reply.capacity = info.capacity;
    reply.used = info.used;
    reply.recordingModes = info.recordingModes;
    reply.cardAccess = info.cardAccess;
    return reply;
}

// One row per operation, at the operation's number. The information row's
// done entry is never written (its reply is logged by its card state); it is
// the one the success builder has always written for any operation but
// unmount.
// clang-format off
constexpr OperationRow kRows[] = {
    // operation                    command    request path             largest reply            parser              card info  done code           done text               failed text
    {Operation::Unmount,            "unmount", "/cgi-bin/cardctrl?m=0", kControlReplyBytes,     ReplyOfControl,     false,     LogCode::Unmounted, Ids::kUnmountSucceeded, Ids::kUnmountFailed},
    {Operation::Mount,              "mount",   "/cgi-bin/cardctrl?m=1", kControlReplyBytes,     ReplyOfControl,     false,     LogCode::MountDone, Ids::kMountSucceeded,   Ids::kMountFailed},
    {Operation::AcquireInformation, "info",    "/cgi-bin/cardctrl?i=1", kInformationReplyBytes, ReplyOfInformation, true,      LogCode::MountDone, Ids::kMountSucceeded,   Ids::kInformationFailed},
};
// clang-format on

// What a number that names no operation gets; only a cast makes one. The
// card request has always read every such number as mount, and the log
// writes it the mount's done entry and the information's failed text: meant,
// not a slip, and kept so.
// clang-format off
constexpr OperationRow kUnnamed =
    {Operation::Mount,              nullptr,   "/cgi-bin/cardctrl?m=1", kControlReplyBytes,     ReplyOfControl,     false,     LogCode::MountDone, Ids::kMountSucceeded,   Ids::kInformationFailed};
// clang-format on

// Whether operation is an item of the enum. A switch without default: an
// item added to Operation stops the build here (-Werror=switch) until it is
// named, and then at the count below until it has its row.
constexpr bool IsNamed(Operation operation)
{
    switch (operation) {
    case Operation::Unmount:
    case Operation::Mount:
    case Operation::AcquireInformation:
        return true;
    }
    return false;
}

// The operations are numbered from 0 without gaps.
constexpr std::size_t CountOfOperations()
{
    std::size_t count = 0;
    while (IsNamed(static_cast<Operation>(count)))
        ++count;
    return count;
}

constexpr bool EachRowStandsAtItsNumber()
{
    for (std::size_t index = 0; index < std::size(kRows); ++index) {
        if (static_cast<std::size_t>(kRows[index].operation) != index)
            return false;
    }
    return true;
}

constexpr bool EachReplyFitsTheLargest()
{
    for (const OperationRow& row : kRows) {
        if (row.largestReplyBytes > kLargestCardReplyBytes)
            return false;
    }
    return true;
}

static_assert(std::size(kRows) == CountOfOperations(), "every operation has its row");
static_assert(EachRowStandsAtItsNumber(), "each row stands at its operation's number");
static_assert(EachReplyFitsTheLargest(), "kLargestCardReplyBytes holds every reply");

}  // namespace

const OperationRow& RowOf(Operation operation)
{
    const auto index = static_cast<std::size_t>(operation);
    return index < std::size(kRows) ? kRows[index] : kUnnamed;
}

std::span<const OperationRow> AllOperations()
{
    return kRows;
}
