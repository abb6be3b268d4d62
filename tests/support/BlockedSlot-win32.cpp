#include "tests/support/BlockedSlot.h"

#include "core/app/InstanceSlots.h"

#include <windows.h>

namespace fenrow::test {

BlockedSlot::BlockedSlot(const std::string&, int position)
{
    // CreateMutex fails on a name that an object of another kind holds.
    const std::string name = "Global\\" + std::string(fenrow::app::kInstanceSlotNames[position - 1]);
    m_handle = ::CreateEventA(nullptr, TRUE, FALSE, name.c_str());
    m_holds = m_handle && ::GetLastError() != ERROR_ALREADY_EXISTS;
}

BlockedSlot::~BlockedSlot()
{
    if (m_handle)
        ::CloseHandle(static_cast<HANDLE>(m_handle));
}

}  // namespace fenrow::test
