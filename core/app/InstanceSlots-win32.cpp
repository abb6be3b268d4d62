#include "core/app/InstanceSlots.h"

#include <windows.h>

namespace fenrow::app {

std::string InstanceSlotDirectory()
{
    return {};
}

void InstanceSlotLock::Release()
{
    if (m_mutex)
        ::CloseHandle(static_cast<HANDLE>(m_mutex));
    m_mutex = nullptr;
    m_instance = 0;
}

// Named mutexes in the machine-wide namespace: a name counts as taken while
// any process, of any user, holds a handle to it.
SlotClaimResult InstanceSlotLock::Claim(const std::string&, InstanceSlotLock& lock)
{
    lock.Release();
    for (int position = 1; position <= kInstanceSlotCount; ++position) {
        const std::string name = "Global\\" + std::string(kInstanceSlotNames[position - 1]);
        HANDLE mutex = ::CreateMutexA(nullptr, TRUE, name.c_str());
        if (!mutex)
            return SlotClaimResult::Failed;
        if (::GetLastError() != ERROR_ALREADY_EXISTS) {
            lock.m_mutex = mutex;
            lock.m_instance = position;
            return SlotClaimResult::Claimed;
        }
        ::CloseHandle(mutex);
    }
    return SlotClaimResult::AllTaken;
}

}  // namespace fenrow::app
