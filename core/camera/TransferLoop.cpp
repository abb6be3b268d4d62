#include "core/camera/TransferLoop.h"

#include <algorithm>
#include <cassert>
#include <mutex>
#include <thread>

namespace {

// The longest wait for the sockets: curl_easy_perform waits no longer
// either, so a transfer's progress callback, which ends a transfer given up
// or idle too long, is looked at as often as it always was.
constexpr long kLongestWaitMs = 1000;

// The wait after the poll itself failed, so that a loop that cannot poll
// still steps its transfers through their time-outs without spinning.
constexpr long kWaitWithoutPollMs = 10;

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
    assert(m_transfers == 0 && m_pauses.empty() && "the loop is idle when destroyed");
    if (m_multi)
        curl_multi_cleanup(m_multi);
}

TransferLoop::TransferAwaiter::~TransferAwaiter()
{
    assert(!inLoop && "a task is not destroyed in the middle of a transfer");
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
    if (!m_multi || curl_easy_setopt(transfer.curl, CURLOPT_PRIVATE, &transfer) != CURLE_OK ||
        curl_multi_add_handle(m_multi, transfer.curl) != CURLM_OK) {
        transfer.result = CURLE_OUT_OF_MEMORY;
        return false;  // the awaiting coroutine goes on at once
    }
    ++m_transfers;
    transfer.inLoop = true;
    return true;
}

int TransferLoop::Pending() const
{
    m_thread.Check();
    return m_transfers + static_cast<int>(m_pauses.size());
}

void TransferLoop::RunOnce()
{
    m_thread.Check();
    if (m_transfers == 0 && m_pauses.empty())
        return;
    long waitMs = kLongestWaitMs;
    if (!m_pauses.empty()) {
        const auto next =
            std::min_element(m_pauses.begin(), m_pauses.end(), [](const PendingPause& a, const PendingPause& b) {
                return a.until < b.until;
            })->until;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(next - std::chrono::steady_clock::now()).count();
        waitMs = std::clamp<long>(static_cast<long>(left), 0, kLongestWaitMs);
    }

    if (m_transfers > 0) {
        if (curl_multi_poll(m_multi, nullptr, 0, static_cast<int>(waitMs), nullptr) != CURLM_OK)
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(waitMs, kWaitWithoutPollMs)));
        int running = 0;
        (void)curl_multi_perform(m_multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(m_multi, &queued)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            CURL* curl = message->easy_handle;
            const CURLcode result = message->data.result;
            char* awaiter = nullptr;
            (void)curl_easy_getinfo(curl, CURLINFO_PRIVATE, &awaiter);
            // Taken out before its coroutine goes on, which may set the
            // handle up for its next transfer or free it.
            (void)curl_multi_remove_handle(m_multi, curl);
            --m_transfers;
            auto* transfer = reinterpret_cast<TransferAwaiter*>(awaiter);
            transfer->inLoop = false;
            transfer->result = result;
            transfer->waiting.resume();
        }
    } else if (waitMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    }
    ResumeEndedPauses();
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
