/*
 * Builds the caption suffix for an instance number and gives the slot lock move-only ownership,
 * clearing the moved-from object's handle and instance.
 */
#include "core/app/InstanceSlots.h"

#include <cstdio>
#include <utility>

namespace fenrow::app {

std::string FormatInstanceSuffix(int instance)
{
    if (instance <= 1)
        return {};
    char text[16];
    std::snprintf(text, sizeof text, " (%d)", instance);
    return text;
}

CInstanceSlotLock::CInstanceSlotLock(CInstanceSlotLock&& other) noexcept
{
    *this = std::move(other);
}

CInstanceSlotLock& CInstanceSlotLock::operator=(CInstanceSlotLock&& other) noexcept
{
    if (this != &other) {
        // The slot already held here is let go before the other's is taken over.
        Release();
        m_nInstance = other.m_nInstance;
        other.m_nInstance = 0;
#ifdef _WIN32
        m_hMutex = other.m_hMutex;
        other.m_hMutex = nullptr;
#else
        m_nFile = other.m_nFile;
        other.m_nFile = -1;
#endif
    }
    return *this;
}

CInstanceSlotLock::~CInstanceSlotLock()
{
    Release();
}

}  // namespace fenrow::app
