#include "core/list/CameraFile.h"

#include "core/res/StringIds.h"

#include <algorithm>

namespace {

// UTF-8's byte-order mark, which some editors write at the start of a file.
// The file has none: with it the first line is not the marker.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

// The text is UTF-8. Every byte of a multibyte UTF-8 sequence is 0x80 or
// above, so no such byte can be taken for a comma (0x2C) or a double quote
// (0x22): the field readers need no rule for characters of several bytes.

std::size_t ReadQuotedField(std::string_view line, std::size_t start, std::string& field)
{
    field.clear();
    std::size_t i = start + 1;  // past the opening quote
    while (i < line.size()) {
        if (line[i] != '"') {
            field += line[i++];
            continue;
        }
        if (i + 1 < line.size() && line[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
        }
        // The closing quote; the byte after it, normally the comma, is skipped
        // whatever it is.
        return std::min(i + 2, line.size());
    }
    return line.size();
}

std::size_t ReadPlainField(std::string_view line, std::size_t start, std::string& field)
{
    const std::size_t comma = line.find(',', start);
    if (comma == std::string_view::npos) {
        field.assign(line.substr(start));
        return line.size();
    }
    field.assign(line.substr(start, comma - start));
    return comma + 1;
}

void SplitCsvLine(std::string_view line, std::vector<std::string>& fields)
{
    fields.clear();
    std::size_t position = 0;
    std::string field;
    while (position < line.size()) {
        if (line[position] == '"')
            position = ReadQuotedField(line, position, field);
        else
            position = ReadPlainField(line, position, field);
        fields.push_back(field);
    }
}

std::vector<std::string_view> SplitTextLines(std::string_view text)
{
    if (const std::size_t end = text.find('\x1A'); end != std::string_view::npos)
        text = text.substr(0, end);
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const bool hasLineEnd = end != std::string_view::npos;
        if (!hasLineEnd)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (hasLineEnd && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

bool IsCommentLine(std::string_view line)
{
    return !line.empty() && line.front() == '#';
}

bool IsMarkerLine(std::string_view line)
{
    const std::size_t start = std::min(line.find_first_not_of(','), line.size());
    const std::size_t end = std::min(line.find(',', start), line.size());
    return line.substr(start, end - start) == kCameraFileMarker;
}

ImportCode ValidateImportedFields(const std::vector<std::string>& fields)
{
    if (fields.size() < 3)
        return ImportCode::Unreadable;
    if (fields[0].empty() || fields[0].size() > kMaxHostBytes)
        return ImportCode::BadHost;
    // An empty account passes, although Add refuses one: the import fills
    // in "root" for it. The checks follow the file's field order, not Add's.
    if (fields[1].size() > kMaxAccountBytes)
        return ImportCode::BadAccount;
    if (fields[2].empty() || fields[2].size() > kMaxPasswordBytes)
        return ImportCode::BadPassword;
    if (fields.size() >= 4 && !fields[3].empty() && !IsValidPortText(fields[3]))
        return ImportCode::BadPort;
    return ImportCode::Ok;
}

CameraRow RowFromImportedFields(const std::vector<std::string>& fields)
{
    CameraRow row;
    row.host = fields.size() > 0 ? fields[0] : std::string();
    row.account = fields.size() > 1 && !fields[1].empty() ? fields[1] : std::string("root");
    row.password = fields.size() > 2 ? fields[2] : std::string();
    row.portText = fields.size() > 3 && !fields[3].empty() ? fields[3] : std::string("80");
    return row;
}

CameraFileImport ImportCameraFile(std::string_view bytes, int freePlaces)
{
    CameraFileImport result;
    const auto refuse = [&result, bytes](ImportCode code, int line, std::string_view text) {
        result.code = code;
        result.line = line;
        if (line == 1 && bytes.starts_with(kByteOrderMark))
            result.finding = LineFinding::ByteOrderMark;
        else if (text.empty())
            result.finding = LineFinding::EmptyLine;
    };
    if (bytes.size() >= kMaxCameraFileBytes) {
        result.code = ImportCode::Unreadable;
        return result;
    }

    const std::vector<std::string_view> lines = SplitTextLines(bytes);
    const auto lineNumber = [](std::size_t index) { return static_cast<int>(index) + 1; };
    std::size_t index = 0;
    while (index < lines.size() && IsCommentLine(lines[index]))
        ++index;
    if (index == lines.size()) {
        result.code = ImportCode::NoMarker;
        return result;
    }
    if (!IsMarkerLine(lines[index])) {
        refuse(ImportCode::NoMarker, lineNumber(index), lines[index]);
        return result;
    }

    const std::size_t free = static_cast<std::size_t>(std::max(freePlaces, 0));
    std::vector<std::vector<std::string>> accepted;
    std::vector<ImportedLine> acceptedLines;
    std::vector<std::string> fields;
    for (++index; index < lines.size(); ++index) {
        if (IsCommentLine(lines[index]))
            continue;
        // Counted before the line is looked at: one line too many is refused
        // even when that line is malformed.
        if (accepted.size() >= free) {
            result.code = ImportCode::TooManyLines;
            result.line = lineNumber(index);
            return result;
        }
        SplitCsvLine(lines[index], fields);
        if (const ImportCode code = ValidateImportedFields(fields); code != ImportCode::Ok) {
            refuse(code, lineNumber(index), lines[index]);
            return result;
        }
        accepted.push_back(fields);
        acceptedLines.push_back({lineNumber(index), std::string(lines[index])});
    }
    if (accepted.empty()) {
        result.code = ImportCode::Unreadable;
        return result;
    }

    result.rows.reserve(accepted.size());
    for (const auto& lineFields : accepted)
        result.rows.push_back(RowFromImportedFields(lineFields));
    result.fields = std::move(accepted);
    result.dataLines = std::move(acceptedLines);
    return result;
}

ErrorMessage MessageForImportCode(ImportCode code)
{
    switch (code) {
    case ImportCode::TooManyLines:
        return {Ids::kTooManyCameras, DisplayCode::TooManyCameras};
    case ImportCode::BadHost:
        return MessageForBadField(InputField::Host);
    case ImportCode::BadAccount:
        return MessageForBadField(InputField::Account);
    case ImportCode::BadPassword:
        return MessageForBadField(InputField::Password);
    case ImportCode::BadPort:
        return MessageForBadField(InputField::Port);
    default:
        // Code 1 and code 3: the file as a whole cannot be used.
        return {Ids::kCameraFileUnreadable, DisplayCode::CameraFileUnreadable};
    }
}

ErrorMessage MessageForOpenError(CameraFileOpen result)
{
    switch (result) {
    case CameraFileOpen::NotFound:
        return {Ids::kCameraFileNotFound, DisplayCode::CameraFileNotFound};
    case CameraFileOpen::InUse:
        return {Ids::kFileInUse, DisplayCode::CameraFileInUse};
    default:
        // The unreadable text, but the code of a missing file: an open that
        // fails for another reason is reported as 412, not 408.
        return {Ids::kCameraFileUnreadable, DisplayCode::CameraFileNotFound};
    }
}

std::string FindingText(LineFinding finding, const StringTable& strings)
{
    switch (finding) {
    case LineFinding::EmptyLine:
        return strings.Get("where.empty_line");
    case LineFinding::ByteOrderMark:
        return strings.Get("where.byte_order_mark");
    case LineFinding::None:
        break;
    }
    return {};
}
