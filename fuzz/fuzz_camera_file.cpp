// The camera specification file as a user could hand it over: any bytes, any
// number of free places in the list. The first byte picks the free places
// (-1 to 64), the rest is the file.
#include "core/list/CameraFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int freePlaces = data[0] % 66 - 1;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    const CameraFileImport result = ImportCameraFile(bytes, freePlaces);
    const std::vector<std::string_view> lines = SplitTextLines(bytes);
    const std::size_t lineCount = lines.size();
    Require(result.line >= 0 && static_cast<std::size_t>(result.line) <= lineCount);

    switch (result.code) {
    case ImportCode::Ok:
        Require(!result.rows.empty());
        Require(result.rows.size() == result.fields.size());
        Require(static_cast<int>(result.rows.size()) <= freePlaces);
        Require(result.line == 0);
        Require(result.rows.size() == result.dataLines.size());
        for (std::size_t k = 0; k < result.dataLines.size(); ++k) {
            // The lines named are the file's own, in rising order after the marker.
            const ImportedLine& line = result.dataLines[k];
            Require(line.number >= 2 && static_cast<std::size_t>(line.number) <= lineCount);
            Require(k == 0 || line.number > result.dataLines[k - 1].number);
            Require(line.text == lines[static_cast<std::size_t>(line.number) - 1]);
        }
        for (const CameraRow& row : result.rows) {
            // Whatever the file held, an accepted row is a camera the list can take.
            Require(!row.host.empty() && row.host.size() <= kMaxHostBytes);
            Require(!row.account.empty() && row.account.size() <= kMaxAccountBytes);
            Require(!row.password.empty() && row.password.size() <= kMaxPasswordBytes);
            Require(IsValidPortText(row.portText));
            Require(!ValidateInput(row.host, row.portText, row.account, row.password).has_value());
        }
        break;
    case ImportCode::NoMarker:
    case ImportCode::TooManyLines:
    case ImportCode::Unreadable:
    case ImportCode::BadHost:
    case ImportCode::BadAccount:
    case ImportCode::BadPassword:
    case ImportCode::BadPort:
        Require(result.rows.empty() && result.fields.empty() && result.dataLines.empty());
        break;
    default:
        std::abort();  // the import has no other code
    }

    // Splitting never invents bytes: the fields of a line are at most as long as it.
    std::vector<std::string> fields;
    for (std::string_view line : lines) {
        SplitCsvLine(line, fields);
        std::size_t total = 0;
        for (const auto& field : fields)
            total += field.size();
        Require(total <= line.size());
    }
    return 0;
}
