// Task on its own, without the transfer loop: results and exceptions through
// nested co_awaits, frames destroyed with their task whether it ran or not,
// moves, and the misuses a debug build stops at.
#include "core/platform/Task.h"
#include "tests/support/Assertions.h"

#include <gtest/gtest.h>

#include <coroutine>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using Events = std::vector<std::string>;

// A wait that the test ends by hand, standing in for the loop's: holds the
// one coroutine waiting on it until Open resumes it.
class Gate
{
public:
    auto Wait()
    {
        struct Awaiter
        {
            Gate& gate;
            bool await_ready() noexcept { return false; }
            void await_suspend(std::coroutine_handle<> awaiting) noexcept { gate.m_waiting = awaiting; }
            void await_resume() noexcept {}
        };
        return Awaiter{*this};
    }
    [[nodiscard]] bool Waiting() const { return static_cast<bool>(m_waiting); }
    void Open() { std::exchange(m_waiting, {}).resume(); }

private:
    std::coroutine_handle<> m_waiting;
};

// A local whose destructor notes that its frame let it go.
struct Trace
{
    Events& events;
    std::string name;
    ~Trace() { events.push_back(name + " destroyed"); }
};

Task<int> Deepest(Gate& gate, Events& events, int value)
{
    Trace trace{events, "deepest"};
    co_await gate.Wait();
    co_return value * 2;
}

Task<int> Middle(Gate& gate, Events& events, int value)
{
    Trace trace{events, "middle"};
    const int deeper = co_await Deepest(gate, events, value + 1);
    co_return deeper + 10;
}

Task<std::string> Top(Gate& gate, Events& events, int value)
{
    Trace trace{events, "top"};
    const int middle = co_await Middle(gate, events, value);
    co_return "result " + std::to_string(middle);
}

Task<int> Returns(int value)
{
    co_return value;
}

// Throws "deep", after a wait at gate when there is one.
Task<int> Throws(Gate* gate)
{
    if (gate)
        co_await gate->Wait();
    throw std::runtime_error("deep");
}

// Awaits inner and notes the exception that comes out of it on its way up.
Task<int> PassesOn(Task<int> inner, Events& events, std::string name)
{
    try {
        co_return co_await std::move(inner);
    } catch (const std::runtime_error& error) {
        events.push_back(name + " saw " + error.what());
        throw;
    }
}

Task<int> Awaits(Task<int> inner)
{
    co_return co_await std::move(inner);
}

Task<int> AwaitsTwice(Task<int>& inner)
{
    const int first = co_await std::move(inner);
    const int second = co_await std::move(inner);
    co_return first + second;
}

// Counts the live copies of itself, so that a frame that keeps one shows.
struct Counted
{
    explicit Counted(int& live) : live(live) { ++live; }
    Counted(const Counted& other) : live(other.live) { ++live; }
    ~Counted() { --live; }
    int& live;
};

Task<int> CountsRuns(int& runs, Counted counted)
{
    ++runs;
    co_return counted.live;
}

TEST(Task, HandsTheResultUpThroughEveryNestedAwait)
{
    Events events;
    Gate gate;
    Task<std::string> top = Top(gate, events, 4);
    top.Start();
    ASSERT_TRUE(gate.Waiting());
    EXPECT_FALSE(top.Done());
    EXPECT_EQ(events, Events{});

    gate.Open();
    ASSERT_TRUE(top.Done());
    // (4 + 1) * 2 at the bottom, + 10 in the middle.
    EXPECT_EQ(top.TakeResult(), "result 20");
    EXPECT_EQ(events, (Events{"deepest destroyed", "middle destroyed", "top destroyed"}));
}

TEST(Task, RethrowsAnExceptionThrownDeepInsideAtEveryLevelAndFromTakeResult)
{
    for (const bool waitsFirst : {false, true}) {
        SCOPED_TRACE(waitsFirst ? "thrown after a wait" : "thrown at once");
        Events events;
        Gate gate;
        Task<int> top = PassesOn(PassesOn(Throws(waitsFirst ? &gate : nullptr), events, "middle"), events, "top");
        top.Start();
        if (waitsFirst) {
            ASSERT_TRUE(gate.Waiting());
            EXPECT_EQ(events, Events{});
            gate.Open();
        }
        ASSERT_TRUE(top.Done());
        EXPECT_EQ(events, (Events{"middle saw deep", "top saw deep"}));
        try {
            (void)top.TakeResult();  // must throw
            ADD_FAILURE() << "TakeResult returned instead of throwing";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "deep");
        }
    }
}

TEST(Task, DestroyingASuspendedTaskDestroysItsFrameAndThoseItAwaits)
{
    Events events;
    Gate gate;
    {
        Task<std::string> top = Top(gate, events, 4);
        top.Start();
        ASSERT_TRUE(gate.Waiting());
        EXPECT_EQ(events, Events{});
    }
    // Innermost first: each frame holds the task it is awaiting.
    EXPECT_EQ(events, (Events{"deepest destroyed", "middle destroyed", "top destroyed"}));
}

TEST(Task, ATaskNeverStartedRunsNothingAndFreesItsArguments)
{
    int runs = 0;
    int live = 0;
    {
        Task<int> task = CountsRuns(runs, Counted(live));
        EXPECT_EQ(live, 1);  // the frame's copy
        EXPECT_TRUE(task.Valid());
        EXPECT_FALSE(task.Done());
    }
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(live, 0);
}

TEST(Task, AMoveHandsTheFrameOverAndLeavesAnEmptyTask)
{
    Events events;
    Gate gate;
    Task<int> first = Deepest(gate, events, 3);
    Task<int> second = std::move(first);
    EXPECT_FALSE(first.Valid());
    EXPECT_FALSE(first.Done());
    first.Start();  // an empty task has nothing to run
    EXPECT_FALSE(gate.Waiting());

    ASSERT_TRUE(second.Valid());
    second.Start();
    ASSERT_TRUE(gate.Waiting());
    gate.Open();
    ASSERT_TRUE(second.Done());
    EXPECT_EQ(second.TakeResult(), 6);
}

TEST(Task, AMoveAssignmentDestroysTheFrameItReplaces)
{
    Events events;
    Gate gate;
    Task<int> task = Deepest(gate, events, 3);
    task.Start();
    ASSERT_TRUE(gate.Waiting());

    task = Returns(7);
    EXPECT_EQ(events, Events{"deepest destroyed"});
    Task<int>& same = task;
    task = std::move(same);  // onto itself: keeps its frame
    ASSERT_TRUE(task.Valid());
    task.Start();
    ASSERT_TRUE(task.Done());
    EXPECT_EQ(task.TakeResult(), 7);
}

// The misuses below would resume a frame twice; only a debug build checks.
TEST(TaskDeathTest, StopsWhenAStartedTaskIsAwaited)
{
    if (!fenrow::test::kAssertionsChecked)
        GTEST_SKIP() << fenrow::test::kNoAssertionsInReleaseBuild;
    Events events;
    Gate gate;
    Task<int> inner = Deepest(gate, events, 1);
    inner.Start();
    Task<int> outer = Awaits(std::move(inner));
    EXPECT_DEATH(outer.Start(), "a started task is not awaited");
}

TEST(TaskDeathTest, StopsWhenATaskIsAwaitedTwice)
{
    if (!fenrow::test::kAssertionsChecked)
        GTEST_SKIP() << fenrow::test::kNoAssertionsInReleaseBuild;
    Task<int> inner = Returns(1);
    Task<int> outer = AwaitsTwice(inner);
    EXPECT_DEATH(outer.Start(), "a started task is not awaited");
}

TEST(TaskDeathTest, StopsWhenATaskIsStartedTwice)
{
    if (!fenrow::test::kAssertionsChecked)
        GTEST_SKIP() << fenrow::test::kNoAssertionsInReleaseBuild;
    Events events;
    Gate gate;
    Task<int> task = Deepest(gate, events, 1);
    task.Start();
    EXPECT_DEATH(task.Start(), "a task is started once");
}

}  // namespace
