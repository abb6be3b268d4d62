#pragma once

#include "gui/common/UserSettings.h"

#include <QString>

// The program version the user last accepted the agreement for, the value
// kStoredVersionValue of the user's settings (gui/common/UserSettings.h).
inline constexpr char kStoredVersionValue[] = "Version";

// The stored text; empty when nothing is stored or it cannot be read, is not
// a text, or is longer than 255 bytes.
QString ReadStoredVersion();

// Stores the text, creating the key when needed; true when it was written.
[[nodiscard]] bool WriteStoredVersion(const QString& version);
