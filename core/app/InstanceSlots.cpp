/*
 * Formats the instance caption suffix and moves slot ownership between locks, clearing the source
 * so that its destructor releases nothing.
 */
#include "core/app/InstanceSlots.h"

#include <cstdio>
#include <utility>

namespace fenrow::app {

std::string FormatInstanceSuffix(int instance)
{
    // Instance 1 and 0 (no slot) get no suffix; 2 gives " (2)".
    if (instance <= 1)
        return {};
    char text[16];
    std::snprintf(text, sizeof text, " (%d)", instance);
    return text;
}

InstanceSlotLock::InstanceSlotLock(InstanceSlotLock&& other) noexcept
{
    *this = std::move(other);
}

InstanceSlotLock& InstanceSlotLock::operator=(InstanceSlotLock&& other) noexcept
{
    if (this != &other) {
        Release();
        m_instance = other.m_instance;
        other.m_instance = 0;
#ifdef _WIN32
        m_mutex = other.m_mutex;
        other.m_mutex = nullptr;
#else
        m_file = other.m_file;
        other.m_file = -1;
#endif
    }
    return *this;
}

InstanceSlotLock::~InstanceSlotLock()
{
    Release();
}

}  // namespace fenrow::app
