#pragma once

#include "core/platform/Task.h"
#include "core/platform/ThreadCheck.h"

#include <curl/curl.h>

#include <chrono>
#include <coroutine>
#include <vector>

// curl's set-up for the whole process, made once, before any of its handles.
void InitCurlOnce();

// Every transfer of the clients that use it, driven by one thread through one
// curl multi handle: transfers wait for their sockets together in one poll,
// so that cameras worked on at once need no thread each. Used only on the
// thread that made it; the coroutines that await it are resumed there.
class TransferLoop
{
public:
    TransferLoop();
    // The loop must be idle: nothing Pending(), which a debug build checks.
    // Whoever makes a task that awaits the loop keeps the loop until the
    // task has ended.
    ~TransferLoop();
    TransferLoop(const TransferLoop&) = delete;
    TransferLoop& operator=(const TransferLoop&) = delete;

    // co_await loop.Transfer(curl): the whole transfer of an easy handle the
    // awaiting coroutine set up, as curl_easy_perform makes it; the result
    // is curl's code for it.
    // A debug build stops when a task is destroyed in the middle of its
    // transfer: the loop would resume a frame that is gone.
    struct TransferAwaiter
    {
        TransferLoop& loop;
        CURL* curl;
        CURLcode result = CURLE_OK;
        std::coroutine_handle<> waiting;
        bool inLoop = false;  // from Add until the loop hands the result back

        ~TransferAwaiter();
        bool await_ready() noexcept { return false; }
        bool await_suspend(std::coroutine_handle<> awaiting) noexcept;
        CURLcode await_resume() noexcept { return result; }
    };
    [[nodiscard]] TransferAwaiter Transfer(CURL* curl) { return {*this, curl, CURLE_OK, {}, false}; }

    // co_await loop.Pause(delay): resumes the awaiting coroutine after delay,
    // while the other transfers go on. May throw std::bad_alloc. A debug
    // build stops when a task is destroyed in the middle of its pause.
    struct PauseAwaiter
    {
        TransferLoop& loop;
        std::chrono::milliseconds delay;
        std::coroutine_handle<> waiting;

        ~PauseAwaiter();
        bool await_ready() noexcept { return delay.count() <= 0; }
        void await_suspend(std::coroutine_handle<> awaiting);
        void await_resume() noexcept {}
    };
    [[nodiscard]] PauseAwaiter Pause(std::chrono::milliseconds delay) { return {*this, delay, {}}; }

    // Transfers and pauses not yet ended.
    [[nodiscard]] int Pending() const;

    // Waits, at most about a second, for something to happen to the
    // transfers and pauses in progress, and resumes the coroutines whose
    // transfer or pause ended. curl looks at each transfer's progress
    // callback at least that often, which is how a transfer given up ends.
    void RunOnce();

    // Drives task from start to end on this loop and returns its result.
    template <typename T>
    T RunToEnd(Task<T> task)
    {
        task.Start();
        while (!task.Done())
            RunOnce();
        return task.TakeResult();
    }

private:
    struct PendingPause
    {
        std::chrono::steady_clock::time_point until;
        std::coroutine_handle<> waiting;
    };

    [[nodiscard]] bool Add(TransferAwaiter& transfer);
    void ResumeEndedPauses();

    ThreadCheck m_thread;
    CURLM* m_multi = nullptr;
    int m_transfers = 0;
    std::vector<PendingPause> m_pauses;
};
