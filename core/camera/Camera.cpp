#include "core/camera/Camera.h"

#include "core/camera/HttpClient.h"
#include "core/camera/Operations.h"
#include "core/camera/TransferLoop.h"

#include <memory>
#include <utility>

namespace {

// Connects, sends path with the entry's credentials and, when that worked,
// leaves the client ready for GetStatusCode. 0, or 301. client belongs to
// the frame that awaits this at once.
Task<ExecuteCode> SendCardRequest(TransferLoop& loop, HttpClient& client, CameraEntry entry, const char* path)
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

// One card request from connect to close: sends the operation's request
// and, for a 200 reply with a usable body (read without error, fitting the
// operation's largest reply, non-empty), makes the reply of the body with
// the operation's parser. session: as Camera::ExecuteOn's.
Task<CardReply> RunCardRequest(TransferLoop& loop, CameraEntry entry, std::stop_token giveUp,
                               std::unique_ptr<HttpClient> session, Operation operation)
{
    const OperationRow& row = RowOf(operation);
    if (!session)
        session = std::make_unique<HttpClient>(std::move(giveUp));
    HttpClient& client = *session;
    CardReply reply;
    reply.execute = co_await SendCardRequest(loop, client, std::move(entry), row.requestPath);
    if (reply.execute == ExecuteCode::Answered) {
        switch (client.GetStatusCode()) {
        case 200: {
            char buffer[kLargestCardReplyBytes];
            uint32_t length = row.largestReplyBytes;
            if (client.ReadBody(buffer, length, HttpClient::kBoundedBody) == HttpCode::Ok && length > 0)
                reply = row.parseReply(std::string_view(buffer, length));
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
    return RunCardRequest(loop, m_entry, m_giveUp, std::move(session), operation);
}
