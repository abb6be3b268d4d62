/*
 * Checks the four texts of one typed-in camera, maps each failing field to its message and display
 * code, formats that message, and turns a list row into the entry a run uses. The port check
 * relies on LeadingNumber and IsValidPort, and a refusal takes its message from
 * MessageForBadField.
 */
#include "core/list/CameraInput.h"

#include "core/res/StringIds.h"
#include "core/res/StringTable.h"

#include <cstdio>
#include <limits>

bool IsValidPort(int32_t port)
{
    return port == 80 || (port >= 1024 && port <= 65535);
}

int32_t LeadingNumber(std::string_view text)
{
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        // Digits are read until the first non-digit, so "8080x" gives 8080. The 64-bit value is
        // checked after each digit, so it never grows past ten times INT32_MAX plus nine and
        // cannot overflow.
        value = value * 10 + (c - '0');
        if (value > std::numeric_limits<int32_t>::max())
            return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(value);
}

bool IsValidPortText(std::string_view portText)
{
    // The number must be a valid port and must read back as the very same
    // text, which refuses "080", "+80", " 80" and "" alike.
    const int32_t port = LeadingNumber(portText);
    return IsValidPort(port) && std::to_string(port) == portText;
}

ErrorMessage MessageForBadField(InputField field)
{
    switch (field) {
    case InputField::Host:
        return {Ids::kBadHostName, DisplayCode::BadHost};
    case InputField::Port:
        return {Ids::kBadPort, DisplayCode::BadPort};
    case InputField::Account:
        return {Ids::kBadAccount, DisplayCode::BadAccount};
    case InputField::Password:
        return {Ids::kBadPassword, DisplayCode::BadPassword};
    }
    return {};
}

std::optional<InputError> ValidateInput(std::string_view host, std::string_view portText, std::string_view account,
                                        std::string_view password)
{
    const auto refuse = [](InputField field) { return InputError{MessageForBadField(field), field}; };
    // The edit fields limit characters, but the entries are bounded in
    // bytes; a few non-ASCII characters can pass the one and break the other.
    if (host.empty() || host.size() > kMaxHostBytes)
        return refuse(InputField::Host);
    if (!IsValidPortText(portText))
        return refuse(InputField::Port);
    if (account.empty() || account.size() > kMaxAccountBytes)
        return refuse(InputField::Account);
    if (password.empty() || password.size() > kMaxPasswordBytes)
        return refuse(InputField::Password);
    return std::nullopt;
}

std::string FormatErrorMessage(const StringTable& strings, int messageId, DisplayCode displayCode)
{
    char code[16];
    // The three-digit padding makes code 412 read as "<text> (412)".
    std::snprintf(code, sizeof code, "%03d", static_cast<int>(displayCode));
    return strings.Get(messageId) + " (" + code + ")";
}

CameraEntry ToCameraEntry(const CameraRow& row)
{
    CameraEntry entry;
    entry.host = row.host;
    // The cast to uint16_t keeps the number whole because a row's portText is always a valid port,
    // which is at most 65535.
    entry.port = static_cast<uint16_t>(LeadingNumber(row.portText));
    entry.account = row.account;
    entry.password = row.password;
    return entry;
}
