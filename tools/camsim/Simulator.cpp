/*
 * Turns the fleet's configs into per-camera runtime state, binds one socket per camera, and runs a
 * single accept thread that hands each connection to a worker thread of its own. The public
 * Simulator methods are thin calls into Impl. Stop does nothing until Start has succeeded. It
 * raises the wake signal, joins the accept thread and then every worker, and only then closes the
 * sockets. Card state, nonce use and the recorded requests are touched only under m_mutex, while
 * config is read without it because Start fixes it before any thread runs.
 */
#include "tools/camsim/SimulatorImpl.h"

#include "tools/camsim/Socket.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <set>

namespace camsim {

// cardState and nonceUse are copied out before the move because they are the values SetCardState
// and SetNonceUse change later. config keeps the starting ones.
Simulator::Impl::Impl(std::vector<CameraConfig> cameras)
{
    for (auto& config : cameras) {
        auto runtime = std::make_unique<CameraRuntime>();
        runtime->cardState = config.cardState;
        runtime->nonceUse = config.nonceUse;
        runtime->config = std::move(config);
        m_cameras.push_back(std::move(runtime));
    }
}

Simulator::Impl::~Impl()
{
    Stop();
}

// Linear search by name. An unknown name prints to stderr and aborts rather than returning, so
// callers never receive a reference to nothing.
CameraRuntime& Simulator::Impl::Find(const std::string& name) const
{
    for (const auto& camera : m_cameras) {
        if (camera->config.name == name)
            return *camera;
    }
    std::fprintf(stderr, "camsim: no camera named \"%s\" in the fleet\n", name.c_str());
    std::abort();
}

std::string Simulator::Impl::Realm(const CameraRuntime& camera) const
{
    return camera.config.model;
}

// Bounded FIFO: with a limit of 3 and three records held, a fourth pushes out the oldest. A limit
// of 0 keeps nothing.
void Simulator::Impl::Record(RecordedRequest request)
{
    std::lock_guard lock(m_mutex);
    if (m_requestRecordLimit == 0)
        return;
    if (m_requests.size() >= m_requestRecordLimit)
        m_requests.pop_front();
    m_requests.push_back(std::move(request));
}

namespace {

// Each handle is reset to kNoSocket after closing, so a second call, from fail and then Stop,
// closes nothing twice.
void CloseSockets(CameraRuntime& camera)
{
    for (detail::SocketHandle* socket : {&camera.listenFd, &camera.heldFd}) {
        if (*socket != detail::kNoSocket)
            detail::CloseSocket(*socket);
        *socket = detail::kNoSocket;
    }
}

}  // namespace

// Binding replaces a port of 0 with the chosen one, so the original ports are saved and fail
// restores them while closing every socket bound so far. m_started stays false after a failure.
bool Simulator::Impl::Start(std::string* error)
{
    std::lock_guard lifecycle(m_lifecycleMutex);
    std::vector<uint16_t> configuredPorts;
    for (const auto& camera : m_cameras)
        configuredPorts.push_back(camera->config.port);
    auto fail = [&](const std::string& message) {
        for (size_t i = 0; i < m_cameras.size(); ++i) {
            CloseSockets(*m_cameras[i]);
            m_cameras[i]->config.port = configuredPorts[i];
        }
        if (error)
            *error = message;
        return false;
    };
    if (m_started)
        return fail("the simulator was already started");

    // Every name and address is checked before any socket is bound, so a bad fleet binds nothing.
    std::set<std::string> names;
    for (const auto& camera : m_cameras) {
        if (!names.insert(camera->config.name).second)
            return fail("two cameras are named \"" + camera->config.name + "\"");
        if (!detail::IsLoopbackAddress(camera->config.address))
            return fail("camera \"" + camera->config.name + "\": address " + camera->config.address +
                        " is not a loopback address (127.0.0.0/8 or ::1)");
    }
    for (auto& camera : m_cameras) {
        std::string message;
        CameraConfig& config = camera->config;
        uint16_t bound = 0;
        // A Refuse camera only binds heldFd and never listens, which reserves its port while
        // connects to it are refused. Every other camera listens on listenFd. The reference picks
        // which field receives the handle.
        detail::SocketHandle& socket = config.fault == Fault::Refuse ? camera->heldFd : camera->listenFd;
        socket = config.fault == Fault::Refuse ? detail::HoldRefusingPort(config.address, config.port, bound, message)
                                               : detail::ListenOn(config.address, config.port, bound, message);
        if (socket == detail::kNoSocket)
            return fail("camera \"" + config.name + "\": " + message);
        config.port = bound;
    }
    // Opened last; if this fails, fail still closes the camera sockets already bound.
    if (std::string message; !m_wake.Open(message))
        return fail(message);
    m_started = true;
    m_acceptThread = std::thread([this] { AcceptLoop(); });
    return true;
}

// Raising the wake signal first makes the accept loop and any worker blocked in a wait return.
// Workers are joined only after the accept thread, so no new worker can be added meanwhile.
void Simulator::Impl::Stop()
{
    std::lock_guard lifecycle(m_lifecycleMutex);
    if (!m_started || m_stopped)
        return;
    m_stopped = true;
    m_wake.Raise();
    m_acceptThread.join();
    for (auto& worker : m_workers)
        worker.thread.join();
    m_workers.clear();
    for (auto& camera : m_cameras)
        CloseSockets(*camera);
    m_wake.Close();
}

// A worker sets done as its last act, so join here returns almost at once.
void Simulator::Impl::ReapFinishedWorkers()
{
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if (it->done->load()) {
            it->thread.join();
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
}

void Simulator::Impl::AcceptLoop()
{
    // listeners and owners are parallel: owners[i] is the camera behind listeners[i]. Refuse
    // cameras have no listenFd and are left out.
    std::vector<detail::SocketHandle> listeners;
    std::vector<CameraRuntime*> owners;
    for (auto& camera : m_cameras) {
        if (camera->listenFd != detail::kNoSocket) {
            listeners.push_back(camera->listenFd);
            owners.push_back(camera.get());
        }
    }
    std::vector<bool> ready;
    for (;;) {
        // Wake up now and then even when idle so finished threads are joined.
        const detail::WaitResult result = detail::WaitAnyReadable(listeners, m_wake.WaitHandle(), 1000, ready);
        // A Timeout falls through to reaping and then waits again.
        if (result == detail::WaitResult::Error || result == detail::WaitResult::Stop)
            return;
        ReapFinishedWorkers();
        if (result != detail::WaitResult::Ready)
            continue;
        for (size_t i = 0; i < listeners.size(); ++i) {
            if (!ready[i])
                continue;
            // An accept that fails, for example because the client has already gone, is skipped.
            const detail::SocketHandle fd = detail::AcceptConnection(listeners[i]);
            if (fd == detail::kNoSocket)
                continue;
            if (!StartConnection(*owners[i], fd)) {
                // Out of threads or memory: this connection ends unanswered,
                // as a busy camera's might, and the fleet serves on.
                detail::CloseSocket(fd);
            }
        }
    }
}

bool Simulator::Impl::StartConnection(CameraRuntime& camera, detail::SocketHandle fd)
{
    // Counted before the thread exists and taken back on every failure path, so ActiveConnections
    // never misses a connection being started.
    m_activeConnections.fetch_add(1);
    try {
        auto done = std::make_shared<std::atomic<bool>>(false);
        // Room first, so that a started thread is always kept.
        Worker& worker = m_workers.emplace_back(Worker{std::thread(), done});
        try {
            // camera is captured by reference. It stays alive because m_cameras owns it and Stop
            // joins every worker before Impl is destroyed.
            worker.thread = std::thread([this, &camera, fd, done] {
                ServeConnection(camera, fd);
                m_activeConnections.fetch_sub(1);
                done->store(true);
            });
        } catch (const std::exception&) {
            // Removes the empty entry and rethrows, so the outer catch undoes the count. fd stays
            // open for the caller to close.
            m_workers.pop_back();
            throw;
        }
    } catch (const std::exception&) {
        m_activeConnections.fetch_sub(1);
        return false;
    }
    return true;
}

// ---- Simulator ----

Simulator::Simulator(std::vector<CameraConfig> cameras) : m_impl(std::make_unique<Impl>(std::move(cameras))) {}

Simulator::~Simulator() = default;

bool Simulator::Start(std::string* error)
{
    return m_impl->Start(error);
}

void Simulator::Stop()
{
    m_impl->Stop();
}

uint16_t Simulator::PortOf(const std::string& name) const
{
    return m_impl->Find(name).config.port;
}

const CameraConfig& Simulator::Camera(const std::string& name) const
{
    return m_impl->Find(name).config;
}

// Copies in fleet order without locking, since config no longer changes after Start.
std::vector<CameraConfig> Simulator::Cameras() const
{
    std::vector<CameraConfig> all;
    for (const auto& camera : m_impl->m_cameras)
        all.push_back(camera->config);
    return all;
}

int Simulator::CardStateOf(const std::string& name) const
{
    CameraRuntime& camera = m_impl->Find(name);
    std::lock_guard lock(m_impl->m_mutex);
    return camera.cardState;
}

void Simulator::SetCardState(const std::string& name, int cardState)
{
    CameraRuntime& camera = m_impl->Find(name);
    std::lock_guard lock(m_impl->m_mutex);
    camera.cardState = cardState;
}

void Simulator::SetNonceUse(const std::string& name, NonceUse use)
{
    CameraRuntime& camera = m_impl->Find(name);
    std::lock_guard lock(m_impl->m_mutex);
    camera.nonceUse = use;
}

std::vector<RecordedRequest> Simulator::Requests() const
{
    std::lock_guard lock(m_impl->m_mutex);
    return {m_impl->m_requests.begin(), m_impl->m_requests.end()};
}

std::vector<RecordedRequest> Simulator::RequestsOf(const std::string& name) const
{
    // Called only for its abort on an unknown name.
    m_impl->Find(name);
    std::lock_guard lock(m_impl->m_mutex);
    std::vector<RecordedRequest> selected;
    for (const auto& request : m_impl->m_requests) {
        if (request.camera == name)
            selected.push_back(request);
    }
    return selected;
}

void Simulator::ClearRequests()
{
    std::lock_guard lock(m_impl->m_mutex);
    m_impl->m_requests.clear();
}

// Lowering the limit drops the oldest records at once: a limit of 2 with 5 records held leaves the
// newest 2.
void Simulator::SetRequestRecordLimit(size_t limit)
{
    std::lock_guard lock(m_impl->m_mutex);
    m_impl->m_requestRecordLimit = limit;
    while (m_impl->m_requests.size() > limit)
        m_impl->m_requests.pop_front();
}

size_t Simulator::RequestRecordLimit() const
{
    std::lock_guard lock(m_impl->m_mutex);
    return m_impl->m_requestRecordLimit;
}

int Simulator::ActiveConnections() const
{
    return m_impl->m_activeConnections.load();
}

// The counter is atomic, so no lock is taken.
uint64_t Simulator::BodyBytesSent(const std::string& name) const
{
    return m_impl->Find(name).bodyBytesSent.load();
}

}  // namespace camsim
