#include "tools/camsim/SimulatorImpl.h"

#include "tools/camsim/Socket.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <set>
#include <sys/socket.h>
#include <unistd.h>

namespace camsim {

Simulator::Impl::Impl(std::vector<CameraConfig> cameras)
{
    for (auto& config : cameras) {
        auto runtime = std::make_unique<CameraRuntime>();
        runtime->cardState = config.cardState;
        runtime->config = std::move(config);
        m_cameras.push_back(std::move(runtime));
    }
}

Simulator::Impl::~Impl()
{
    Stop();
}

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

void Simulator::Impl::Record(RecordedRequest request)
{
    std::lock_guard lock(m_mutex);
    if (m_requestRecordLimit == 0)
        return;
    if (m_requests.size() >= m_requestRecordLimit)
        m_requests.pop_front();
    m_requests.push_back(std::move(request));
}

bool Simulator::Impl::Start(std::string* error)
{
    std::lock_guard lifecycle(m_lifecycleMutex);
    std::vector<uint16_t> configuredPorts;
    for (const auto& camera : m_cameras)
        configuredPorts.push_back(camera->config.port);
    auto fail = [&](const std::string& message) {
        for (size_t i = 0; i < m_cameras.size(); ++i) {
            if (m_cameras[i]->listenFd >= 0)
                ::close(m_cameras[i]->listenFd);
            m_cameras[i]->listenFd = -1;
            m_cameras[i]->config.port = configuredPorts[i];
        }
        if (error)
            *error = message;
        return false;
    };
    if (m_started)
        return fail("the simulator was already started");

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
        if (config.fault == Fault::Refuse) {
            if (config.port == 0 && !detail::ReserveUnusedPort(config.address, config.port, message))
                return fail("camera \"" + config.name + "\": " + message);
            continue;
        }
        uint16_t bound = 0;
        camera->listenFd = detail::ListenOn(config.address, config.port, bound, message);
        if (camera->listenFd < 0)
            return fail("camera \"" + config.name + "\": " + message);
        config.port = bound;
    }
    if (::pipe2(m_wakePipe, O_CLOEXEC) != 0)
        return fail("pipe: cannot create the stop pipe");
    m_started = true;
    m_acceptThread = std::thread([this] { AcceptLoop(); });
    return true;
}

void Simulator::Impl::Stop()
{
    std::lock_guard lifecycle(m_lifecycleMutex);
    if (!m_started || m_stopped)
        return;
    m_stopped = true;
    char byte = 1;
    while (::write(m_wakePipe[1], &byte, 1) < 0 && errno == EINTR) {
    }
    m_acceptThread.join();
    for (auto& worker : m_workers)
        worker.thread.join();
    m_workers.clear();
    for (auto& camera : m_cameras) {
        if (camera->listenFd >= 0)
            ::close(camera->listenFd);
        camera->listenFd = -1;
    }
    ::close(m_wakePipe[0]);
    ::close(m_wakePipe[1]);
    m_wakePipe[0] = m_wakePipe[1] = -1;
}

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
    std::vector<pollfd> fds;
    std::vector<CameraRuntime*> owners;
    for (auto& camera : m_cameras) {
        if (camera->listenFd >= 0) {
            fds.push_back({camera->listenFd, POLLIN, 0});
            owners.push_back(camera.get());
        }
    }
    fds.push_back({m_wakePipe[0], POLLIN, 0});
    for (;;) {
        // Wake up now and then even when idle so finished threads are joined.
        int n = ::poll(fds.data(), fds.size(), 1000);
        if (n < 0 && errno != EINTR)
            return;
        if (fds.back().revents != 0)
            return;
        ReapFinishedWorkers();
        if (n <= 0)
            continue;
        for (size_t i = 0; i + 1 < fds.size(); ++i) {
            if (fds[i].revents == 0)
                continue;
            int fd = ::accept4(fds[i].fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            auto done = std::make_shared<std::atomic<bool>>(false);
            CameraRuntime* camera = owners[i];
            m_activeConnections.fetch_add(1);
            m_workers.push_back({std::thread([this, camera, fd, done] {
                                     ServeConnection(*camera, fd);
                                     m_activeConnections.fetch_sub(1);
                                     done->store(true);
                                 }),
                                 done});
        }
    }
}

// ---- Simulator ----

Simulator::Simulator(std::vector<CameraConfig> cameras) : m_pImpl(std::make_unique<Impl>(std::move(cameras))) {}

Simulator::~Simulator() = default;

bool Simulator::Start(std::string* error)
{
    return m_pImpl->Start(error);
}

void Simulator::Stop()
{
    m_pImpl->Stop();
}

uint16_t Simulator::PortOf(const std::string& name) const
{
    return m_pImpl->Find(name).config.port;
}

const CameraConfig& Simulator::Camera(const std::string& name) const
{
    return m_pImpl->Find(name).config;
}

std::vector<CameraConfig> Simulator::Cameras() const
{
    std::vector<CameraConfig> all;
    for (const auto& camera : m_pImpl->m_cameras)
        all.push_back(camera->config);
    return all;
}

int Simulator::CardStateOf(const std::string& name) const
{
    CameraRuntime& camera = m_pImpl->Find(name);
    std::lock_guard lock(m_pImpl->m_mutex);
    return camera.cardState;
}

void Simulator::SetCardState(const std::string& name, int cardState)
{
    CameraRuntime& camera = m_pImpl->Find(name);
    std::lock_guard lock(m_pImpl->m_mutex);
    camera.cardState = cardState;
}

std::vector<RecordedRequest> Simulator::Requests() const
{
    std::lock_guard lock(m_pImpl->m_mutex);
    return {m_pImpl->m_requests.begin(), m_pImpl->m_requests.end()};
}

std::vector<RecordedRequest> Simulator::RequestsOf(const std::string& name) const
{
    m_pImpl->Find(name);
    std::lock_guard lock(m_pImpl->m_mutex);
    std::vector<RecordedRequest> selected;
    for (const auto& request : m_pImpl->m_requests) {
        if (request.camera == name)
            selected.push_back(request);
    }
    return selected;
}

void Simulator::ClearRequests()
{
    std::lock_guard lock(m_pImpl->m_mutex);
    m_pImpl->m_requests.clear();
}

void Simulator::SetRequestRecordLimit(size_t limit)
{
    std::lock_guard lock(m_pImpl->m_mutex);
    m_pImpl->m_requestRecordLimit = limit;
    while (m_pImpl->m_requests.size() > limit)
        m_pImpl->m_requests.pop_front();
}

size_t Simulator::RequestRecordLimit() const
{
    std::lock_guard lock(m_pImpl->m_mutex);
    return m_pImpl->m_requestRecordLimit;
}

int Simulator::ActiveConnections() const
{
    return m_pImpl->m_activeConnections.load();
}

uint64_t Simulator::BodyBytesSent(const std::string& name) const
{
    return m_pImpl->Find(name).bodyBytesSent.load();
}

}  // namespace camsim
