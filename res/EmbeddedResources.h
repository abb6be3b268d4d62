#pragma once

#include <string_view>

// The files of res/, compiled in. Names are paths relative to res/, for
// example "strings/1033.txt". The bytes live for the whole program.
namespace fenrow::res {

// The bytes of a resource, or an empty view when there is none by that name.
std::string_view Find(std::string_view name);

bool Exists(std::string_view name);

}  // namespace fenrow::res
