#pragma once

#include <QString>

// The program version the user last accepted the agreement for: the only
// setting the program keeps. Windows: the registry value "Version" under
// HKEY_CURRENT_USER\Software\Tesmara\Oculane\DUVozodazEvar\Fenrowtool\Parameter.
// Elsewhere: the same key path in an INI file in the user's configuration
// folder (QSettings' user scope, organisation "Tesmara", file "Fenrowtool").

// The stored text; empty when nothing is stored or it cannot be read, is not
// a text, or is longer than 255 bytes.
QString ReadStoredVersion();

// Stores the text, creating the key when needed; true when it was written.
[[nodiscard]] bool WriteStoredVersion(const QString& version);
