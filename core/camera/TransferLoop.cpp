#include "core/camera/TransferLoop.h"

#include <algorithm>
#include <cassert>
#include <mutex>
#include <new>
#include <thread>

namespace {

// The longest wait for the sockets when nothing nearer is due: a backstop
// for a give-up whose wake-up could not be sent (the loop's wake-up pair
// could not be made), never the time-out of anything.
constexpr long kLongestWaitMs = 1000;

// The wait after the poll itself failed, so that a loop that cannot poll
// still steps its transfers through their time-outs without spinning.
constexpr long kWaitWithoutPollMs = 10;

long MillisecondsUntil(std::chrono::steady_clock::time_point when, std::chrono::steady_clock::time_point now)
{
    return static_cast<long>(
        std::max<std::chrono::milliseconds::rep>(0, std::chrono::ceil<std::chrono::milliseconds>(when - now).count()));
}

}  // namespace

void InitCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

TransferLoop::TransferLoop()
{
    m_thread.Bind();
    InitCurlOnce();
    // Without a multi handle (out of memory) every transfer fails at once.
    m_multi = curl_multi_init();
}

TransferLoop::~TransferLoop()
{
    assert(m_transfers.empty() && m_pauses.empty() && "the loop is idle when destroyed");
    if (m_multi)
        curl_multi_cleanup(m_multi);
}

TransferLoop::TransferAwaiter::~TransferAwaiter()
{
    assert(std::find(loop.m_transfers.begin(), loop.m_transfers.end(), this) == loop.m_transfers.end() &&
           "a task is not destroyed in the middle of a transfer");
}

bool TransferLoop::TransferAwaiter::await_suspend(std::coroutine_handle<> awaiting) noexcept
{
    waiting = awaiting;
    return loop.Add(*this);
}

TransferLoop::PauseAwaiter::~PauseAwaiter()
{
    assert((!waiting || std::none_of(loop.m_pauses.begin(), loop.m_pauses.end(),
                                     [this](const PendingPause& pause) { return pause.waiting == waiting; })) &&
           "a task is not destroyed in the middle of a pause");
}

void TransferLoop::PauseAwaiter::await_suspend(std::coroutine_handle<> awaiting)
{
    loop.m_thread.Check();
    waiting = awaiting;
    loop.m_pauses.push_back({std::chrono::steady_clock::now() + delay, awaiting});
}

bool TransferLoop::Add(TransferAwaiter& transfer)
{
    m_thread.Check();
    if (transfer.giveUp.stop_requested()) {
        transfer.result = CURLE_ABORTED_BY_CALLBACK;
        return false;  // given up before it began: the coroutine goes on at once
    }
    try {
        m_transfers.reserve(m_transfers.size() + 1);
    } catch (const std::bad_alloc&) {
        transfer.result = CURLE_OUT_OF_MEMORY;
        return false;
    }
    if (!m_multi || curl_easy_setopt(transfer.curl, CURLOPT_PRIVATE, &transfer) != CURLE_OK ||
        curl_multi_add_handle(m_multi, transfer.curl) != CURLM_OK) {
        transfer.result = CURLE_OUT_OF_MEMORY;
        return false;  // the awaiting coroutine goes on at once
    }
    m_transfers.push_back(&transfer);
    // Registered last: the callback may run at once, on this thread or on
    // the one that gives up.
    transfer.wakeOnGiveUp.emplace(transfer.giveUp, Wake{m_multi});
    return true;
}

int TransferLoop::Pending() const
{
    m_thread.Check();
    return static_cast<int>(m_transfers.size() + m_pauses.size());
}

long TransferLoop::WaitMs() const
{
    const auto now = std::chrono::steady_clock::now();
    long waitMs = kLongestWaitMs;
    for (const PendingPause& pause : m_pauses)
        waitMs = std::min(waitMs, MillisecondsUntil(pause.until, now));
    for (const TransferAwaiter* transfer : m_transfers) {
        if (transfer->giveUp.stop_requested())
            return 0;
        if (transfer->idle) {
            if (const auto deadline = transfer->idle->Deadline())
                waitMs = std::min(waitMs, MillisecondsUntil(*deadline, now));
        }
    }
    if (!m_transfers.empty()) {
        long curlMs = -1;
        if (curl_multi_timeout(m_multi, &curlMs) == CURLM_OK && curlMs >= 0)
            waitMs = std::min(waitMs, curlMs);
    }
    return waitMs;
}

void TransferLoop::RunOnce()
{
    m_thread.Check();
    if (m_transfers.empty() && m_pauses.empty())
        return;
    const long waitMs = WaitMs();
    if (!m_transfers.empty()) {
        if (curl_multi_poll(m_multi, nullptr, 0, static_cast<int>(waitMs), nullptr) != CURLM_OK)
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(waitMs, kWaitWithoutPollMs)));
        int running = 0;
        (void)curl_multi_perform(m_multi, &running);
        EndFinishedTransfers();
        EndTransfersGivenUpOrIdle();
    } else if (waitMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    }
    ResumeEndedPauses();
}

void TransferLoop::End(TransferAwaiter& transfer, CURLcode result)
{
    // Taken out before its coroutine goes on, which may set the handle up
    // for its next transfer or free it. A transfer still looking its name
    // up leaves the look-up's thread behind rather than wait for it
    // (CURLOPT_QUICK_EXIT, set by the clients).
    (void)curl_multi_remove_handle(m_multi, transfer.curl);
    m_transfers.erase(std::find(m_transfers.begin(), m_transfers.end(), &transfer));
    transfer.wakeOnGiveUp.reset();
    transfer.result = result;
    transfer.waiting.resume();
}

void TransferLoop::EndFinishedTransfers()
{
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi, &queued)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        char* awaiter = nullptr;
        (void)curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &awaiter);
        End(*reinterpret_cast<TransferAwaiter*>(awaiter), message->data.result);
    }
}

void TransferLoop::EndTransfersGivenUpOrIdle()
{
    // One at a time: a coroutine resumed here may start or end transfers.
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        const auto ended = std::find_if(m_transfers.begin(), m_transfers.end(), [now](const TransferAwaiter* transfer) {
            return transfer->giveUp.stop_requested() || (transfer->idle && transfer->idle->Expired(now));
        });
        if (ended == m_transfers.end())
            return;
        End(**ended, CURLE_ABORTED_BY_CALLBACK);
    }
}

void TransferLoop::ResumeEndedPauses()
{
    // One at a time: a coroutine resumed here may pause again.
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        const auto ended = std::find_if(m_pauses.begin(), m_pauses.end(),
                                        [now](const PendingPause& pause) { return pause.until <= now; });
        if (ended == m_pauses.end())
            return;
        const std::coroutine_handle<> waiting = ended->waiting;
        m_pauses.erase(ended);
        waiting.resume();
    }
}
