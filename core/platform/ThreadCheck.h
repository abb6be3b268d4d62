#pragma once

#include <cassert>
#include <thread>

// Holds an object to the thread its header names. Bind notes the calling
// thread; Check asserts that the calling thread is that one, or that none
// has been bound yet. Both do nothing in a release build (NDEBUG); debug and
// sanitizer builds stop at the first call from a wrong thread.
class ThreadCheck
{
public:
    void Bind() noexcept
    {
#ifndef NDEBUG
        m_thread = std::this_thread::get_id();
#endif
    }

    void Check() const noexcept
    {
        assert(m_thread == std::thread::id() || m_thread == std::this_thread::get_id());
    }

private:
    [[maybe_unused]] std::thread::id m_thread;
};
