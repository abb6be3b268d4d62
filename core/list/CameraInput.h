#pragma once

#include "core/camera/CameraEntry.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class StringTable;

// The checks of one camera as typed into the main window's four fields, and
// the message-box text that every check of the camera list shows. Pure
// functions: the windows and the command-line tool share them.

// Byte bounds of the camera entry's texts (UTF-8 bytes, not characters).
inline constexpr std::size_t kMaxHostBytes = 63;
inline constexpr std::size_t kMaxAccountBytes = 8;
inline constexpr std::size_t kMaxPasswordBytes = 8;

// The three-digit codes shown behind the message of a refused camera, list or
// camera file. The typed-in checks and the import share 103 to 106.
enum class DisplayCode {
    BadHost = 103,
    BadPort = 104,
    BadAccount = 105,
    BadPassword = 106,
    TooManyCameras = 120,
    CameraFileUnreadable = 408,
    CameraFileNotFound = 412,
    CameraFileInUse = 414,
};

// A message of the string table and the three-digit code shown behind it.
struct ErrorMessage
{
    int messageId = 0;
    DisplayCode displayCode{};
};

// One row of the camera list, as texts. portText is always a valid port
// text once a row is in the list.
struct CameraRow
{
    std::string host;
    std::string portText;
    std::string account;
    std::string password;
};

enum class InputField {
    Host,
    Port,
    Account,
    Password,
};

// The message of a camera field that fails its check. A typed-in camera and
// a line of a camera file show the same one for the same field.
ErrorMessage MessageForBadField(InputField field);

// The first failing check of ValidateInput: what to show, and which field
// takes the keyboard focus so that the user can mend it.
struct InputError : ErrorMessage
{
    InputField field = InputField::Host;
};

// 80, or 1024 to 65535.
[[nodiscard]] bool IsValidPort(int32_t port);

// The leading decimal number of a text (0 when it starts with no digit),
// saturated at INT32_MAX so that long digit runs cannot overflow.
int32_t LeadingNumber(std::string_view text);

// True for exactly "80" and "1024" to "65535" in plain digits: no sign,
// blank or leading zero.
[[nodiscard]] bool IsValidPortText(std::string_view portText);

// Checks the four fields in the order host, port, account, password; the
// first failure wins. Nothing when the camera may be added.
[[nodiscard]] std::optional<InputError> ValidateInput(std::string_view host, std::string_view portText,
                                                      std::string_view account, std::string_view password);

// "%s (%03d)" of the message's text in the table and the display code.
std::string FormatErrorMessage(const StringTable& strings, int messageId, DisplayCode displayCode);

// The camera entry a run works on, from a row of the list.
CameraEntry ToCameraEntry(const CameraRow& row);
