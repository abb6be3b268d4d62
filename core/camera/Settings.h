#pragma once

#include <map>
#include <string>

// A camera's settings: name -> value, both 8-bit texts, names compared
// exactly. One value per name.
using SettingsMap = std::map<std::string, std::string>;
