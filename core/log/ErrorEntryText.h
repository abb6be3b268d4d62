#pragma once

#include "core/log/LogCodes.h"

#include <optional>
#include <string>

class StringTable;

// The text of an error entry's code, from strings: 201, 301, 302, 320 and
// 403 have one; every other code has none.
[[nodiscard]] std::optional<std::string> ErrorEntryText(LogCode code, const StringTable& strings);
