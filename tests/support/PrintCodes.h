#pragma once

#include "core/camera/CardCodes.h"
#include "core/camera/CardReply.h"
#include "core/camera/HttpClient.h"
#include "core/camera/SettingsQuery.h"
#include "core/log/LogCodes.h"

#include <cstdint>
#include <ostream>

// GoogleTest prints a typed code as the number the cameras, the log and the
// command line use, rather than as its bytes.
inline void PrintTo(Operation code, std::ostream* os)
{
    *os << static_cast<int32_t>(code);
}

inline void PrintTo(CardState code, std::ostream* os)
{
    *os << static_cast<int32_t>(code);
}

inline void PrintTo(CardResult code, std::ostream* os)
{
    *os << static_cast<int32_t>(code);
}

inline void PrintTo(ExecuteCode code, std::ostream* os)
{
    *os << static_cast<int32_t>(code);
}

inline void PrintTo(HttpCode code, std::ostream* os)
{
    *os << static_cast<int32_t>(code);
}

inline void PrintTo(AdminCode code, std::ostream* os)
{
    *os << static_cast<int32_t>(code);
}

inline void PrintTo(LogCode code, std::ostream* os)
{
    *os << static_cast<int32_t>(code);
}
