# Turns the files under res/ into one C++ source with a name -> bytes table.
# Called as: cmake -DOUTPUT=<file.cpp> -DROOT=<res dir> -DFILES="a|b" -P EmbedResources.cmake
string(REPLACE "|" ";" FILES "${FILES}")
set(entries "")
set(blobs "")
set(index 0)
foreach(name IN LISTS FILES)
  file(READ "${ROOT}/${name}" hex HEX)
  string(LENGTH "${hex}" hexLength)
  math(EXPR size "${hexLength} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(APPEND blobs "const char kBlob${index}[] = {${bytes} '\\0'};\n")
  string(APPEND entries "    {\"${name}\", std::string_view(kBlob${index}, ${size})},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp" "// Generated from res/ at build time; do not edit.
#include \"res/EmbeddedResources.h\"

#include <array>
#include <utility>

namespace {
${blobs}
const std::pair<std::string_view, std::string_view> kResources[] = {
${entries}};
}  // namespace

namespace fenrow::res {

std::string_view Find(std::string_view name)
{
    for (const auto& [resourceName, bytes] : kResources) {
        if (resourceName == name)
            return bytes;
    }
    return {};
}

bool Exists(std::string_view name)
{
    for (const auto& entry : kResources) {
        if (entry.first == name)
            return true;
    }
    return false;
}

}  // namespace fenrow::res
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
