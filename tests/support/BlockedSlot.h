#pragma once

#include <string>

namespace fenrow::test {

// Takes an instance slot's name with something that cannot be opened as a
// slot, for as long as the object lives: a folder where the slot's lock
// file goes on Linux, a named event under the slot's mutex name on Windows.
class BlockedSlot
{
public:
    BlockedSlot(const std::string& slotDirectory, int position);
    ~BlockedSlot();
    BlockedSlot(const BlockedSlot&) = delete;
    BlockedSlot& operator=(const BlockedSlot&) = delete;

    // False when the name could not be taken.
    bool Holds() const { return m_holds; }

private:
    bool m_holds = false;
    // Windows: the event (HANDLE).
    void* m_handle = nullptr;
};

}  // namespace fenrow::test
