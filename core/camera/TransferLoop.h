#pragma once

#include "core/camera/ReceiveIdleClock.h"
#include "core/platform/Task.h"
#include "core/platform/ThreadCheck.h"

#include <curl/curl.h>

#include <chrono>
#include <coroutine>
#include <optional>
#include <stop_token>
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

    // Wakes the loop from a wait, from any thread.
    struct Wake
    {
        CURLM* multi;
        void operator()() const noexcept { (void)curl_multi_wakeup(multi); }
    };

    // co_await loop.Transfer(curl, giveUp, idle): the whole transfer of an
    // easy handle the awaiting coroutine set up, as curl_easy_perform makes
    // it; the result is curl's code for it. The loop itself ends the
    // transfer with CURLE_ABORTED_BY_CALLBACK as soon as giveUp is requested
    // (at once when it already is) or idle (if given; kept by the caller's
    // callbacks, and it must outlive the transfer) expires, and wakes for
    // either: no wait of the loop outlasts them. A debug build stops when a
    // task is destroyed in the middle of its transfer: the loop would resume
    // a frame that is gone.
    struct TransferAwaiter
    {
        TransferLoop& loop;
        CURL* curl;
        std::stop_token giveUp;
        const ReceiveIdleClock* idle = nullptr;
        CURLcode result = CURLE_OK;
        std::coroutine_handle<> waiting;
        std::optional<std::stop_callback<Wake>> wakeOnGiveUp;

        ~TransferAwaiter();
        bool await_ready() noexcept { return false; }
        bool await_suspend(std::coroutine_handle<> awaiting) noexcept;
        CURLcode await_resume() noexcept { return result; }
    };
    [[nodiscard]] TransferAwaiter Transfer(CURL* curl, std::stop_token giveUp = {},
                                           const ReceiveIdleClock* idle = nullptr)
    {
        return TransferAwaiter{*this, curl, std::move(giveUp), idle, CURLE_OK, {}, {}};
    }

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

    // Waits for something to happen to the transfers and pauses in
    // progress, never past the nearest time-out among them (curl's own, a
    // pause's end, a transfer's idle limit) nor past a give-up, and resumes
    // the coroutines whose transfer or pause ended.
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
    // How long the next poll may wait, in milliseconds.
    [[nodiscard]] long WaitMs() const;
    // Takes transfer's handle off the loop and resumes its coroutine with
    // result.
    void End(TransferAwaiter& transfer, CURLcode result);
    void EndFinishedTransfers();
    void EndTransfersGivenUpOrIdle();
    void ResumeEndedPauses();

    ThreadCheck m_thread;
    CURLM* m_multi = nullptr;
    std::vector<TransferAwaiter*> m_transfers;  // on the multi handle, not yet ended
    std::vector<PendingPause> m_pauses;
};
