#include "core/camera/Camera.h"

#include "core/camera/HttpClient.h"
#include "core/camera/TransferLoop.h"

#include <memory>
#include <utility>

namespace {

constexpr const char* kUnmountPath = "/cgi-bin/cardctrl?m=0";
constexpr const char* kMountPath = "/cgi-bin/cardctrl?m=1";
constexpr const char* kInformationPath = "/cgi-bin/cardctrl?i=1";

// Largest replies the camera sends to each request.
constexpr uint32_t kControlReplyBytes = 64;
constexpr uint32_t kInformationReplyBytes = 256;

// Connects, sends path with the entry's credentials and, when that worked,
// leaves the client ready for GetStatusCode. 0, or 301.
Task<ExecuteCode> SendCardRequest(TransferLoop& loop, HttpClient& client, const CameraEntry& entry, const char* path)
{
    if (client.Connect(entry.host, entry.port) != HttpCode::Ok)
        co_return ExecuteCode::NoUsableAnswer;
    // Neither result decides anything: SetCredentials always succeeds once
    // connected, and a request that could not be opened fails SendRequest.
    (void)client.SetCredentials(entry.account, entry.password);
    (void)client.OpenRequest(path);
    const HttpCode sent = co_await client.SendRequestOn(loop);
    if (sent != HttpCode::Ok)
        co_return ExecuteCode::NoUsableAnswer;
    co_return ExecuteCode::Answered;
}

// One card request from connect to close: sends path and, for a 200 reply
// with a usable body (read without error, fitting BufferBytes, non-empty),
// hands the body to parse, which makes the reply of it. session: as
// Camera::ExecuteOn's.
template <uint32_t BufferBytes, typename Parse>
Task<CardReply> RunCardRequest(TransferLoop& loop, const CameraEntry& entry, std::stop_token giveUp,
                               std::unique_ptr<HttpClient> session, const char* path, Parse parse)
{
    if (!session)
        session = std::make_unique<HttpClient>(std::move(giveUp));
    HttpClient& client = *session;
    CardReply reply;
    reply.execute = co_await SendCardRequest(loop, client, entry, path);
    if (reply.execute == ExecuteCode::Answered) {
        switch (client.GetStatusCode()) {
        case 200: {
            char buffer[BufferBytes];
            uint32_t length = sizeof buffer;
            if (client.ReadBody(buffer, length, HttpClient::kBoundedBody) == HttpCode::Ok && length > 0)
                reply = parse(std::string_view(buffer, length));
            else
                reply.execute = ExecuteCode::NoUsableAnswer;
            break;
        }
        case 401:
            reply.execute = ExecuteCode::CredentialsRefused;
            break;
        case 500:
            // The camera's CGI failed on its own side; it answered, and there
            // is nothing to read from it.
            break;
        default:
            reply.execute = ExecuteCode::NoUsableAnswer;
            break;
        }
    }
    (void)client.Close();  // the outcome is already decided
    co_return reply;
}

}  // namespace

Camera::Camera(const CameraEntry& entry, std::stop_token giveUp) : m_entry(entry), m_giveUp(std::move(giveUp))
{
    m_thread.Bind();
}

CardReply Camera::Execute(Operation operation) const
{
    m_thread.Check();
    TransferLoop loop;
    return loop.RunToEnd(ExecuteOn(loop, operation));
}

Task<CardReply> Camera::ExecuteOn(TransferLoop& loop, Operation operation, std::unique_ptr<HttpClient> session) const
{
    m_thread.Check();
    if (operation == Operation::AcquireInformation) {
        return RunCardRequest<kInformationReplyBytes>(loop, m_entry, m_giveUp, std::move(session), kInformationPath,
                                                      [](std::string_view body) {
                                                          const CardInformation info = ParseCardInformationReply(body);
                                                          CardReply reply;
                                                          reply.state = info.state;
                                                          reply.capacity = info.capacity;
                                                          reply.used = info.used;
                                                          reply.recordingModes = info.recordingModes;
                                                          reply.cardAccess = info.cardAccess;
                                                          return reply;
                                                      });
    }
    const char* path = operation == Operation::Unmount ? kUnmountPath : kMountPath;
    return RunCardRequest<kControlReplyBytes>(loop, m_entry, m_giveUp, std::move(session), path,
                                              [](std::string_view body) {
                                                  CardReply reply;
                                                  reply.result = ParseCardControlReply(body);
                                                  return reply;
                                              });
}
