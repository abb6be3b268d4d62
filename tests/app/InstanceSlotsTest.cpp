/*
 * Checks the slot locks that number running copies of the program. Claims fill slots from the
 * lowest free one upward, a release or a destroyed lock frees its slot, and a moved lock keeps its
 * slot. On POSIX, a slot that cannot be opened stops the claim with Failed, the folder and lock
 * files get open permissions whatever the umask, and an environment variable moves the folder. The
 * copy-number suffix for window titles is checked last.
 */
#include "core/app/InstanceSlots.h"
#include "tests/support/Sandbox.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using fenrow::app::InstanceSlotLock;
using fenrow::app::kInstanceSlotCount;
using fenrow::app::kInstanceSlotNames;
using fenrow::app::SlotClaimResult;

// Each test gets a folder of its own; flock locks taken through separate
// opens conflict within one process too, so one process can play many copies.
// Windows ignores the folder: its slots are machine-wide named mutexes, and a
// second handle to a held name in the same process counts as taken too.
class InstanceSlotsTest : public testing::Test
{
protected:
    // Positions are 1-based as Instance() reports them, while kInstanceSlotNames is 0-based.
    // SlotPath(2), for example, reads kInstanceSlotNames[1] and appends ".lock" inside the test's
    // slot folder.
    std::string SlotPath(int position) const
    {
        return m_slots + "/" + std::string(kInstanceSlotNames[position - 1]) + ".lock";
    }

    fenrow::test::Sandbox m_sandbox;
    // Members are built in declaration order, so m_sandbox already exists when this initializer
    // asks it for a path. Swapping the two declarations would read an unbuilt sandbox.
    const std::string m_slots = m_sandbox.File("slots");
};

TEST_F(InstanceSlotsTest, CopiesTakeTheLowestFreeSlotInOrder)
{
    // Each claim must report Claimed and take exactly the next position, so copy n holds slot n.
    std::array<InstanceSlotLock, kInstanceSlotCount> locks;
    for (int position = 1; position <= kInstanceSlotCount; ++position) {
        ASSERT_EQ(InstanceSlotLock::Claim(m_slots, locks[position - 1]), SlotClaimResult::Claimed);
        EXPECT_EQ(locks[position - 1].Instance(), position);
    }

    InstanceSlotLock eleventh;
    // With every slot held, the claim reports AllTaken and the lock stays unnumbered at 0.
    EXPECT_EQ(InstanceSlotLock::Claim(m_slots, eleventh), SlotClaimResult::AllTaken);
    EXPECT_EQ(eleventh.Instance(), 0);

    // The copy at 2 ends; the next copy takes 2, not a later one.
    locks[1].Release();
    InstanceSlotLock next;
    ASSERT_EQ(InstanceSlotLock::Claim(m_slots, next), SlotClaimResult::Claimed);
    EXPECT_EQ(next.Instance(), 2);
}

TEST_F(InstanceSlotsTest, DestroyingTheLockFreesTheSlot)
{
    {
        InstanceSlotLock first;
        ASSERT_EQ(InstanceSlotLock::Claim(m_slots, first), SlotClaimResult::Claimed);
        InstanceSlotLock second;
        ASSERT_EQ(InstanceSlotLock::Claim(m_slots, second), SlotClaimResult::Claimed);
        EXPECT_EQ(second.Instance(), 2);
        // The move leaves first reporting 0. The third claim still gets 3, which shows the slot
        // went along with the move instead of being freed.
        InstanceSlotLock moved = std::move(first);
        EXPECT_EQ(first.Instance(), 0);
        EXPECT_EQ(moved.Instance(), 1);
        InstanceSlotLock third;
        ASSERT_EQ(InstanceSlotLock::Claim(m_slots, third), SlotClaimResult::Claimed);
        EXPECT_EQ(third.Instance(), 3) << "a moved lock must still hold its slot";
    }
    // All four locks died at the closing brace, so slot 1 is free again and the lowest-first rule
    // picks it.
    InstanceSlotLock again;
    ASSERT_EQ(InstanceSlotLock::Claim(m_slots, again), SlotClaimResult::Claimed);
    EXPECT_EQ(again.Instance(), 1);
}

#ifndef _WIN32
// The folder of lock files, its permissions and its failures are POSIX only.

TEST_F(InstanceSlotsTest, SlotThatCannotBeOpenedEndsTheClaimEvenWithLaterSlotsFree)
{
    // create_directories returns true only when it made the folder, so this also proves the folder
    // did not exist before.
    ASSERT_TRUE(std::filesystem::create_directories(m_slots));
    InstanceSlotLock first;
    ASSERT_EQ(InstanceSlotLock::Claim(m_slots, first), SlotClaimResult::Claimed);
    // Slot 2 exists but cannot be opened for writing by anyone, root included.
    ASSERT_TRUE(std::filesystem::create_directory(SlotPath(2)));

    InstanceSlotLock second;
    EXPECT_EQ(InstanceSlotLock::Claim(m_slots, second), SlotClaimResult::Failed);
    EXPECT_EQ(second.Instance(), 0);
    // If the claim had gone on past slot 2, it would have created the slot 3 lock file.
    EXPECT_FALSE(std::filesystem::exists(SlotPath(3))) << "later slots must not be tried";
}

TEST_F(InstanceSlotsTest, UnreadableSlotFileEndsTheClaimForOrdinaryUsers)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "file permissions do not stop root; the directory case covers the rule";
    ASSERT_TRUE(std::filesystem::create_directories(m_slots));
    const std::string path = SlotPath(1);
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    // Mode 0 denies reading and writing to everyone but root, which is why root skips this test.
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    InstanceSlotLock lock;
    EXPECT_EQ(InstanceSlotLock::Claim(m_slots, lock), SlotClaimResult::Failed);
}

TEST_F(InstanceSlotsTest, FolderAndFilesAreOpenToEveryUser)
{
    // Under umask 022 a plainly created folder would get 0755 (0777 & ~022). Expecting 01777 and
    // 0666 shows the claim sets these modes itself. The old umask is restored before any assertion
    // can return.
    const mode_t previous = ::umask(022);
    InstanceSlotLock lock;
    const SlotClaimResult result = InstanceSlotLock::Claim(m_slots, lock);
    ::umask(previous);
    ASSERT_EQ(result, SlotClaimResult::Claimed);

    struct stat info
    {
    };
    ASSERT_EQ(::stat(m_slots.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 01777u);
    ASSERT_EQ(::stat(SlotPath(1).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0666u);
}

TEST_F(InstanceSlotsTest, FolderThatIsAFileFailsTheClaim)
{
    FILE* file = std::fopen(m_slots.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    InstanceSlotLock lock;
    EXPECT_EQ(InstanceSlotLock::Claim(m_slots, lock), SlotClaimResult::Failed);
}

TEST(InstanceSlotDirectoryTest, EnvironmentMovesTheFolder)
{
    // The value is copied at once, because setenv and unsetenv may overwrite the string getenv
    // returned.
    const char* saved = std::getenv(fenrow::app::kSlotDirectoryVariable);
    const std::string savedValue = saved ? saved : "";
    ::setenv(fenrow::app::kSlotDirectoryVariable, "/tmp/elsewhere", 1);
    EXPECT_EQ(fenrow::app::InstanceSlotDirectory(), "/tmp/elsewhere");
    ::unsetenv(fenrow::app::kSlotDirectoryVariable);
    // With the variable unset, the fixed default folder under /tmp is used.
    EXPECT_EQ(fenrow::app::InstanceSlotDirectory(), "/tmp/fenrowtool-slots");
    if (saved)
        ::setenv(fenrow::app::kSlotDirectoryVariable, savedValue.c_str(), 1);
}

#endif  // _WIN32

TEST(InstanceSuffixTest, EmptyForTheFirstCopyNumberedOtherwise)
{
    // Both 1 and the unclaimed 0 give no suffix; any other number n gives " (n)".
    EXPECT_EQ(fenrow::app::FormatInstanceSuffix(1), "");
    EXPECT_EQ(fenrow::app::FormatInstanceSuffix(0), "");
    EXPECT_EQ(fenrow::app::FormatInstanceSuffix(2), " (2)");
    EXPECT_EQ(fenrow::app::FormatInstanceSuffix(10), " (10)");
}

}  // namespace
