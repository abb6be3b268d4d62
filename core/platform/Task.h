#pragma once

#include <cassert>
#include <coroutine>
#include <exception>
#include <optional>
#include <utility>

// A coroutine that yields one value of type T, so that work which waits on
// transfers reads as one function that co_awaits each wait in turn. It starts
// when it is first awaited (or Start()ed) and runs on whichever thread
// resumes it: the thread of the loop whose waits it co_awaits. An exception
// inside it is kept and thrown again where its result is taken; nothing ever
// leaves a resume().
//
// A task is started once: awaiting one that was Start()ed or awaited before
// would resume a frame that is already waiting elsewhere, which a debug
// build stops at. Destroying a task destroys its frame, and with it the
// frames of the tasks it is awaiting.
//
// A coroutine's parameters stay in its frame from the call to its end, and
// its body runs only once the task starts, so a reference parameter must
// outlive the task: a coroutine takes by value what it reads. Only what is
// shared (the loop, the object a member coroutine belongs to, a result the
// caller reads back) is held by reference, and the declaration says that it
// must outlive the task.
//
// Calling it allocates its frame and may throw std::bad_alloc there.
//
// A co_await goes in a statement of its own (`x = co_await ...;`), never in
// the condition of an if: GCC 12 resumes such a coroutine at a wrong point.
template <typename T>
class [[nodiscard]] Task
{
public:
    struct promise_type
    {
        std::optional<T> value;
        std::exception_ptr exception;
        std::coroutine_handle<> continuation;
        bool started = false;

        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        // Hands the thread straight to whoever awaited the task, without
        // growing the stack as a call would.
        auto final_suspend() noexcept
        {
            struct Resume
            {
                bool await_ready() noexcept { return false; }
                std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> self) noexcept
                {
                    const std::coroutine_handle<> next = self.promise().continuation;
                    return next ? next : std::noop_coroutine();
                }
                void await_resume() noexcept {}
            };
            return Resume{};
        }
        template <typename U>
        void return_value(U&& result)
        {
            value.emplace(std::forward<U>(result));
        }
        void unhandled_exception() noexcept { exception = std::current_exception(); }
    };

    Task() = default;
    Task(Task&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Task& operator=(Task&& other) noexcept
    {
        if (this != &other) {
            Destroy();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Destroy(); }

    // Runs the task until its first wait, or to its end: for a task that
    // nobody awaits, the top of a chain.
    void Start()
    {
        if (!m_handle)
            return;
        assert(!m_handle.promise().started && "a task is started once");
        m_handle.promise().started = true;
        if (!m_handle.done())
            m_handle.resume();
    }
    [[nodiscard]] bool Valid() const { return static_cast<bool>(m_handle); }
    [[nodiscard]] bool Done() const { return m_handle && m_handle.done(); }
    // The result of a finished task; throws what the task threw.
    T TakeResult()
    {
        promise_type& promise = m_handle.promise();
        if (promise.exception)
            std::rethrow_exception(promise.exception);
        return std::move(*promise.value);
    }

    // co_await task: runs it and resumes the awaiting coroutine with its
    // result when it ends.
    auto operator co_await() && noexcept
    {
        struct Awaiter
        {
            std::coroutine_handle<promise_type> task;
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept
            {
                assert(task && "an empty task is not awaited");
                assert(!task.promise().started && "a started task is not awaited");
                task.promise().started = true;
                task.promise().continuation = awaiting;
                return task;
            }
            T await_resume()
            {
                promise_type& promise = task.promise();
                if (promise.exception)
                    std::rethrow_exception(promise.exception);
                return std::move(*promise.value);
            }
        };
        return Awaiter{m_handle};
    }

private:
    explicit Task(std::coroutine_handle<promise_type> handle) : m_handle(handle) {}
    void Destroy()
    {
        if (m_handle)
            std::exchange(m_handle, {}).destroy();
    }

    std::coroutine_handle<promise_type> m_handle;
};
