#include "core/camera/SettingsQuery.h"

#include "core/camera/HttpClient.h"
#include "core/camera/TransferLoop.h"

#include <cstring>
#include <utility>

namespace {

// The parameter of the administration CGI that names the settings to read.
constexpr const char* kQueryName = "el";

// "Status=", one digit, CR or LF, and at least something after it.
constexpr uint32_t kMinReplyLength = 12;

}  // namespace

SettingsQuery::SettingsQuery(std::stop_token giveUp) : m_giveUp(std::move(giveUp))
{
    m_thread.Bind();
}

SettingsQuery::~SettingsQuery()
{
    Disconnect();
}

AdminCode SettingsQuery::Connect(const CameraEntry& entry)
{
    m_thread.Check();
    Disconnect();
    m_client = std::make_unique<HttpClient>(m_giveUp);
    if (m_client->Connect(entry.host, entry.port) != HttpCode::Ok)
        return AdminCode::NoClient;                                 // the client stays until Disconnect
    (void)m_client->SetCredentials(entry.account, entry.password);  // cannot fail once connected
    return AdminCode::Ok;
}

HttpCode SettingsQuery::Query(const char* value)
{
    m_thread.Check();
    TransferLoop loop;
    return loop.RunToEnd(QueryOn(loop, value));
}

Task<HttpCode> SettingsQuery::QueryOn(TransferLoop& loop, const char* value)
{
    m_thread.Check();
    return SendQuery(loop, BuildQueryPath(kQueryName, value));
}

std::string SettingsQuery::BuildQueryPath(const char* name, const char* value)
{
    std::string path = "/admin/-set-?";
    path += name ? name : "";
    path += '=';
    path += value ? value : "";
    return path;
}

Task<HttpCode> SettingsQuery::SendQuery(TransferLoop& loop, std::string path)
{
    // A failed query must never leave the reply of an earlier one behind
    // for GetReply to hand out.
    m_reply.clear();
    if (!m_client)
        co_return HttpCode::NoConnection;
    HttpCode code = m_client->OpenRequest(path);
    if (code != HttpCode::Ok)
        co_return code;
    code = co_await m_client->SendRequestOn(loop);
    if (code != HttpCode::Ok)
        co_return code;
    // Read as into a buffer of kReplyBufferSize bytes, but held at the
    // reply's own size: a buffer of that size for every camera cost more
    // page faults than the rest of the camera's work.
    co_return m_client->ReadBody(m_reply, kReplyBufferSize, HttpClient::kWholeBody);
}

AdminCode SettingsQuery::CheckStatus() const
{
    m_thread.Check();
    return CheckStatusOf(m_reply);
}

AdminCode SettingsQuery::CheckStatusOf(std::string_view reply)
{
    if (reply.size() < kMinReplyLength)
        return AdminCode::BadStatusLine;
    if (reply.substr(0, 7) != "Status=")
        return AdminCode::BadStatusLine;
    if (reply[8] != '\r' && reply[8] != '\n')
        return AdminCode::BadStatusLine;
    switch (reply[7]) {
    case '0':
        return AdminCode::Ok;
    case '1':
        return AdminCode::StatusDigit1;
    case '2':
        return AdminCode::StatusDigit2;
    default:
        return AdminCode::BadStatusLine;
    }
}

AdminCode SettingsQuery::GetReply(char* buffer, uint32_t& length)
{
    m_thread.Check();
    const AdminCode status = CheckStatus();
    if (status != AdminCode::Ok) {
        length = 0;
        return status;
    }
    if (length < m_reply.size()) {
        length = 0;
        return AdminCode::BufferTooSmall;
    }
    std::memcpy(buffer, m_reply.data(), m_reply.size());
    length = static_cast<uint32_t>(m_reply.size());
    return AdminCode::Ok;
}

AdminCode SettingsQuery::GetReply(std::string& text)
{
    m_thread.Check();
    const AdminCode status = CheckStatus();
    if (status == AdminCode::Ok)
        text = m_reply;
    return status;
}

std::unique_ptr<HttpClient> SettingsQuery::TakeSession()
{
    m_thread.Check();
    return std::move(m_client);
}

void SettingsQuery::Disconnect()
{
    m_thread.Check();
    if (m_client) {
        (void)m_client->Close();  // nothing is left to report to
        m_client.reset();
    }
}

Task<SettingsResult> QueryCameraSettingsOn(TransferLoop& loop, CameraEntry entry, std::string& settingsText,
                                           std::unique_ptr<HttpClient>& session, std::stop_token giveUp)
{
    SettingsQuery admin(std::move(giveUp));
    SettingsResult result;
    result.admin = admin.Connect(entry);
    if (result.admin != AdminCode::Ok) {
        admin.Disconnect();
        co_return result;
    }
    result.http = co_await admin.QueryOn(loop, "*");
    if (result.http == HttpCode::Ok)
        result.admin = admin.GetReply(settingsText);
    if (result.Ok())
        session = admin.TakeSession();
    admin.Disconnect();
    co_return result;
}
