#include "tests/support/BlockedSlot.h"

#include "core/app/InstanceSlots.h"

#include <filesystem>

namespace fenrow::test {

BlockedSlot::BlockedSlot(const std::string& slotDirectory, int position)
{
    // A folder stops even root, which file permissions would not.
    std::error_code error;
    const auto path =
        std::filesystem::path(slotDirectory) / (std::string(fenrow::app::kInstanceSlotNames[position - 1]) + ".lock");
    std::filesystem::create_directories(path, error);
    m_holds = !error && std::filesystem::is_directory(path);
}

BlockedSlot::~BlockedSlot() = default;

}  // namespace fenrow::test
