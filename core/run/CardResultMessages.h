#pragma once

#include "core/log/OperationLog.h"

class StringTable;

// The memory-card tool's message hook: 201, 301, 302, 320 and 403 from the
// string table; other codes leave the text unchanged.
class CardResultMessages : public IResultMessageSource
{
public:
    explicit CardResultMessages(const StringTable& strings) : m_strings(strings) {}
    void GetResultMessage(int code, std::string& text) const override;

private:
    const StringTable& m_strings;
};
