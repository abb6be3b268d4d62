#pragma once

// Inside of Simulator, shared by the lifecycle code (Simulator.cpp) and the
// per-connection service (Connection.cpp).

#include "tools/camsim/Auth.h"
#include "tools/camsim/Simulator.h"
#include "tools/camsim/Socket.h"

#include <atomic>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace camsim {

struct CameraRuntime
{
    CameraConfig config;  // fixed once Start() has filled in the port
    detail::SocketHandle listenFd = detail::kNoSocket;
    // A refusing camera's port, bound and never listening.
    detail::SocketHandle heldFd = detail::kNoSocket;
    // Guarded by Simulator::Impl::m_mutex.
    int cardState = CardState::kNone;
    NonceUse nonceUse = NonceUse::Reusable;
    detail::DigestNonces nonces;
    std::atomic<uint64_t> bodyBytesSent{0};
};

class Simulator::Impl
{
public:
    explicit Impl(std::vector<CameraConfig> cameras);
    ~Impl();

    [[nodiscard]] bool Start(std::string* error);
    void Stop();

    CameraRuntime& Find(const std::string& name) const;

    // Runs on the connection's own thread; owns fd and closes it.
    void ServeConnection(CameraRuntime& camera, detail::SocketHandle fd);
    void Record(RecordedRequest request);
    std::string Realm(const CameraRuntime& camera) const;

    std::vector<std::unique_ptr<CameraRuntime>> m_cameras;
    mutable std::mutex m_mutex;              // card states, nonce use, nonces, recorded requests and their limit
    std::deque<RecordedRequest> m_requests;  // the newest at the back
    size_t m_requestRecordLimit = Simulator::kDefaultRequestRecordLimit;
    std::atomic<int> m_activeConnections{0};
    detail::WakeSignal m_wake;  // raised once by Stop(); every wait watches it

private:
    struct Worker
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void AcceptLoop();
    // On the accepting thread: serves fd on a thread of its own. False, with
    // fd still open, when no thread could be started for it.
    [[nodiscard]] bool StartConnection(CameraRuntime& camera, detail::SocketHandle fd);
    void ReapFinishedWorkers();

    bool m_started = false;
    bool m_stopped = false;
    std::mutex m_lifecycleMutex;
    std::thread m_acceptThread;
    std::list<Worker> m_workers;  // touched by the accept thread, then by Stop() after joining it
};

}  // namespace camsim
