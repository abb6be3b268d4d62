#pragma once

#include "core/camera/CardCodes.h"
#include "core/log/LogEntry.h"
#include "core/log/VisibleText.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class StringTable;

// Terminal columns a UTF-8 text takes: East Asian wide characters count
// two, so Japanese and Chinese messages line up too.
std::size_t DisplayWidth(std::string_view text);

// The columns of the readable table: code, time, host, message and, for
// the information operation, the capacity and the five recording modes.
// Widths are fixed before the first row from the camera list and the
// language's messages, because rows are printed as they are made.
class TableLayout
{
public:
    TableLayout(const StringTable& strings, Operation operation, const std::vector<std::string>& hosts);

    std::string HeaderLine() const;
    std::string FormatRow(const LogRow& row) const;

private:
    std::string Join(const std::vector<std::string>& cells) const;

    std::vector<std::string> m_headers;
    std::vector<std::size_t> m_widths;
};
