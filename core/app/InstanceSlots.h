#pragma once

#include <array>
#include <string>
#include <string_view>

// At most ten copies of the program run on one machine. Each running copy
// holds one of ten slots; the slot's position, 1 to 10, is its instance
// number. The names are fixed and the same in every copy and language.
namespace fenrow::app {

inline constexpr int kInstanceSlotCount = 10;

// clang-format off
inline constexpr std::array<std::string_view, kInstanceSlotCount> kInstanceSlotNames = {
    "{F16A384B-421F-49E5-AFA8-A35FA6870FFF}",
    "{EF314001-4034-4DE6-B4D9-2F6AE3496E2C}",
    "{DFB8C9F0-DB0F-4508-A29F-85D9615AB7E0}",
    "{237CBA09-378C-42CE-AE24-8188C9E7A852}",
    "{AE79BD27-3CE7-4BB7-B6FD-340C07BC36AF}",
    "{15AC3E03-2C5A-4186-BAE6-08390EEABC3D}",
    "{F061AB35-5DD5-4F76-8823-E6FFC4CA6F9B}",
    "{C3087517-2B56-43BC-ADD5-E8CAC08FDACE}",
    "{D884DFC6-610D-4C61-8D5D-5FECE8DBA27B}",
    "{A0989F13-1358-40AC-B935-C71F163A2C03}",
};
// clang-format on

// Environment variable that moves the slot folder; for tests only, so that a
// test never competes with copies of the program the user is running.
inline constexpr const char* kSlotDirectoryVariable = "FENROW_SLOT_DIR";

// POSIX: the machine-wide folder of the slot lock files, one "<name>.lock"
// per slot, shared by every user (like /tmp: world-writable and sticky).
std::string InstanceSlotDirectory();

// The caption suffix of an instance: empty for 1 (and for a copy without a
// slot), " (n)" otherwise.
std::string FormatInstanceSuffix(int instance);

enum class SlotClaimResult {
    Claimed,   // this copy holds a slot
    AllTaken,  // all ten slots are held by running copies
    Failed,    // a slot could not be opened; the later slots are not tried
};

// One claimed slot. Holding the object holds the slot: POSIX keeps an
// exclusive flock on the slot's file, Windows an owned named mutex. The
// program keeps it until it ends, so that a copy that ends (even by a crash)
// frees its slot. Moving only; the destructor releases the slot.
class InstanceSlotLock
{
public:
    InstanceSlotLock() = default;
    InstanceSlotLock(InstanceSlotLock&& other) noexcept;
    InstanceSlotLock& operator=(InstanceSlotLock&& other) noexcept;
    InstanceSlotLock(const InstanceSlotLock&) = delete;
    InstanceSlotLock& operator=(const InstanceSlotLock&) = delete;
    ~InstanceSlotLock();

    // 1 to 10 while a slot is held, 0 otherwise.
    int Instance() const { return m_instance; }
    void Release();

    // Claims the lowest free slot in the given folder (POSIX; Windows uses
    // the machine-wide mutex namespace and ignores the folder).
    [[nodiscard]] static SlotClaimResult Claim(const std::string& directory, InstanceSlotLock& lock);

private:
    int m_instance = 0;
#ifdef _WIN32
    void* m_mutex = nullptr;
#else
    int m_file = -1;
#endif
};

}  // namespace fenrow::app
