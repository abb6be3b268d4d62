/*
 * Lays out the readable table with column widths fixed in the constructor, since rows are printed
 * as they come. DisplayWidth turns UTF-8 into terminal columns. The constructor sizes each column
 * from the camera hosts, every run message and the headers. HeaderLine and FormatRow both go
 * through Join, which pads each cell to its column.
 */
#include "cli/TableLayout.h"

#include "core/camera/CardCodes.h"
#include "core/camera/Operations.h"
#include "core/res/StringIds.h"
#include "core/res/StringTable.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr const char* kColumnGap = "  ";

bool IsWide(uint32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

bool IsCombining(uint32_t c)
{
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x3099 && c <= 0x309A) || c == 0x200B;
}

// Every message a run can show, whatever the operation and outcome.
// clang-format off
constexpr int kRunMessageIds[] = {
    Ids::kProcessingStarted,
    Ids::kProcessingCompleted,
    Ids::kProcessingCanceled,
    Ids::kMounted,
    Ids::kNotMounted,
    Ids::kCardNotInserted,
    Ids::kUnmountSucceeded,
    Ids::kMountSucceeded,
    Ids::kCameraNotSupported,
    Ids::kFailedToConnect,
    Ids::kAuthenticationFailed,
    Ids::kCameraControlFailed,
    Ids::kCardInUse,
    Ids::kUnmountFailed,
    Ids::kMountFailed,
    Ids::kInformationFailed,
};
// clang-format on

// clang-format off
constexpr int kModeHeaderIds[] = {
    Ids::kHeaderStream,
    Ids::kHeaderUpload,
    Ids::kHeaderEvent,
    Ids::kHeaderTimer,
    Ids::kHeaderManual,
};
// clang-format on

// "2097151 / 2097151" is the widest capacity a 32-bit KiB count gives; the
// usual cards fit in this.
constexpr std::size_t kCapacityWidth = 13;

}  // namespace

// Decodes one UTF-8 sequence per step from its lead byte and adds two columns for a wide
// character, none for a combining one and one otherwise. Continuation bytes are not checked, and a
// stray continuation byte counts as one column. Example: "日本" is six bytes and two wide
// characters, so its width is 4.
std::size_t DisplayWidth(std::string_view text)
{
    std::size_t width = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<uint8_t>(text[i]);
        std::size_t length = 1;
        uint32_t c = lead;
        if (lead >= 0xC0 && lead < 0xE0)
            length = 2, c = lead & 0x1F;
        else if (lead >= 0xE0 && lead < 0xF0)
            length = 3, c = lead & 0x0F;
        else if (lead >= 0xF0 && lead < 0xF8)
            length = 4, c = lead & 0x07;
        // A sequence cut off by the end of the text counts only its lead byte, as one column.
        if (i + length > text.size())
            length = 1;
        for (std::size_t k = 1; k < length; ++k)
            c = (c << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3F);
        i += length;
        if (IsCombining(c))
            continue;
        width += IsWide(c) ? 2 : 1;
    }
    return width;
}

TableLayout::TableLayout(const StringTable& strings, Operation operation, const std::vector<std::string>& hosts)
{
    m_headers = {
        strings.Get(Ids::kHeaderCode),
        strings.Get(Ids::kHeaderDateTime),
        strings.Get(Ids::kHeaderHostName),
        strings.Get(Ids::kHeaderMessage),
    };
    std::size_t hostWidth = 0;
    for (const std::string& host : hosts)
        hostWidth = std::max(hostWidth, DisplayWidth(VisibleText(host)));
    std::size_t messageWidth = 0;
    for (const int id : kRunMessageIds)
        messageWidth = std::max(messageWidth, DisplayWidth(strings.Get(id)));
    m_widths = {3, 19, hostWidth, messageWidth};

    // Card columns are added only for an operation that reads card information: the capacity at a
    // fixed width, then five mode columns as wide as the longer of the can-save and cannot-save
    // texts.
    if (RowOf(operation).readsCardInformation) {
        m_headers.push_back(strings.Get(Ids::kHeaderCapacity));
        m_widths.push_back(kCapacityWidth);
        const std::size_t modeWidth =
            std::max(DisplayWidth(strings.Get(Ids::kCanSave)), DisplayWidth(strings.Get(Ids::kCannotSave)));
        for (const int id : kModeHeaderIds) {
            m_headers.push_back(strings.Get(id));
            m_widths.push_back(modeWidth);
        }
    }
    // A header wider than its column's content, such as a translated one, widens the column.
    for (std::size_t k = 0; k < m_headers.size(); ++k)
        m_widths[k] = std::max(m_widths[k], DisplayWidth(m_headers[k]));
}

std::string TableLayout::HeaderLine() const
{
    return Join(m_headers);
}

std::string TableLayout::FormatRow(const LogRow& row) const
{
    std::vector<std::string> cells = {row.codeText, row.timeText, VisibleText(row.host), row.message};
    // Detail cells fill the columns after the first four, so row.details needs one entry for each
    // extra column.
    for (std::size_t k = 0; cells.size() < m_widths.size(); ++k)
        cells.push_back(row.details[k]);
    return Join(cells);
}

std::string TableLayout::Join(const std::vector<std::string>& cells) const
{
    std::string line;
    for (std::size_t k = 0; k < cells.size(); ++k) {
        if (k > 0)
            line += kColumnGap;
        line += cells[k];
        const std::size_t width = DisplayWidth(cells[k]);
        // Padding counts columns, not bytes; a cell wider than its column is kept whole and pushes
        // the later columns right.
        if (width < m_widths[k])
            line.append(m_widths[k] - width, ' ');
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}
