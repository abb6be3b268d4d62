#include "core/camera/QNadmin.h"

#include "core/camera/HttpClient.h"

#include <cstring>

namespace {

// The parameter of the administration CGI that names the settings to read.
constexpr const char* kQueryName = "el";

// "Status=", one digit, CR or LF, and at least something after it.
constexpr uint32_t kMinReplyLength = 12;

}  // namespace

CQNadmin::CQNadmin()
    : m_szReply(std::make_unique<char[]>(kReplyBufferSize))
{
}

CQNadmin::~CQNadmin()
{
    Disconnect();
}

int CQNadmin::Connect(const CameraEntry& entry)
{
    Disconnect();
    m_pClient = std::make_unique<CHttpClient>();
    if (m_pClient->Connect(entry.m_strHost, entry.m_nPort) != HttpCode::kOk)
        return AdminCode::kNoClient;  // the client stays until Disconnect
    (void)m_pClient->SetCredentials(entry.m_strAccount, entry.m_strPassword);  // cannot fail once connected
    return 0;
}

int CQNadmin::Query(const char* value)
{
    return SendQuery(BuildQueryPath(kQueryName, value));
}

std::string CQNadmin::BuildQueryPath(const char* name, const char* value)
{
    std::string path = "/admin/-set-?";
    path += name ? name : "";
    path += '=';
    path += value ? value : "";
    return path;
}

int CQNadmin::SendQuery(const std::string& path)
{
    // A failed query must never leave the reply of an earlier one behind
    // for GetReply to hand out.
    m_nReplyLength = 0;
    m_szReply[0] = '\0';
    if (!m_pClient)
        return AdminCode::kNoClient;
    int code = m_pClient->OpenRequest(path);
    if (code != 0)
        return code;
    code = m_pClient->SendRequest();
    if (code != 0)
        return code;
    uint32_t length = 0;
    code = m_pClient->ReadBody(m_szReply.get(), length);
    if (code != 0) {
        m_szReply[0] = '\0';
        return code;
    }
    m_nReplyLength = length;
    return 0;
}

int CQNadmin::CheckStatus() const
{
    return CheckStatusOf(std::string_view(m_szReply.get(), m_nReplyLength));
}

int CQNadmin::CheckStatusOf(std::string_view reply)
{
    if (reply.size() < kMinReplyLength)
        return AdminCode::kBadStatusLine;
    if (reply.substr(0, 7) != "Status=")
        return AdminCode::kBadStatusLine;
    if (reply[8] != '\r' && reply[8] != '\n')
        return AdminCode::kBadStatusLine;
    switch (reply[7]) {
    case '0':
        return 0;
    case '1':
        return AdminCode::kStatusDigit1;
    case '2':
        return AdminCode::kStatusDigit2;
    default:
        return AdminCode::kBadStatusLine;
    }
}

int CQNadmin::GetReply(char* buffer, uint32_t& length)
{
    const int status = CheckStatus();
    if (status != 0) {
        length = 0;
        return status;
    }
    if (length < m_nReplyLength) {
        length = 0;
        return AdminCode::kBufferTooSmall;
    }
    std::memcpy(buffer, m_szReply.get(), m_nReplyLength);
    length = m_nReplyLength;
    return 0;
}

void CQNadmin::Disconnect()
{
    if (m_pClient) {
        (void)m_pClient->Close();  // nothing is left to report to
        m_pClient.reset();
    }
}
