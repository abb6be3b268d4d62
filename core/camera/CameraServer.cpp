#include "core/camera/CameraServer.h"

#include "core/camera/HttpClient.h"

namespace {

constexpr const char* kUnmountPath = "/cgi-bin/cardctrl?m=0";
constexpr const char* kMountPath = "/cgi-bin/cardctrl?m=1";
constexpr const char* kInformationPath = "/cgi-bin/cardctrl?i=1";

// Largest replies the camera sends to each request.
constexpr uint32_t kControlReplyBytes = 64;
constexpr uint32_t kInformationReplyBytes = 256;

// Connects, sends path with the entry's credentials and, when that worked,
// leaves the client ready for GetStatusCode. 0, or 301.
int32_t SendCardRequest(HttpClient& client, const CameraEntry& entry, const char* path)
{
    if (client.Connect(entry.host, entry.port) != HttpCode::kOk)
        return ExecuteCode::kNoUsableAnswer;
    // Neither result decides anything: SetCredentials always succeeds once
    // connected, and a request that could not be opened fails SendRequest.
    (void)client.SetCredentials(entry.account, entry.password);
    (void)client.OpenRequest(path);
    if (client.SendRequest() != HttpCode::kOk)
        return ExecuteCode::kNoUsableAnswer;
    return ExecuteCode::kAnswered;
}

// One card request from connect to close: sends path and, for a 200 reply
// with a usable body (read without error, fitting BufferBytes, non-empty),
// hands the body to parse. 0, 301 or 302 as Execute reports them.
template <uint32_t BufferBytes, typename Parse>
int32_t RunCardRequest(const CameraEntry& entry, const char* path, Parse parse)
{
    HttpClient client;
    int32_t result = SendCardRequest(client, entry, path);
    if (result == ExecuteCode::kAnswered) {
        switch (client.GetStatusCode()) {
        case 200: {
            char buffer[BufferBytes];
            uint32_t length = sizeof buffer;
            if (client.ReadBodyBounded(buffer, length) == HttpCode::kOk && length > 0)
                parse(std::string_view(buffer, length));
            else
                result = ExecuteCode::kNoUsableAnswer;
            break;
        }
        case 401:
            result = ExecuteCode::kCredentialsRefused;
            break;
        case 500:
            // The camera's CGI failed on its own side; it answered, and there
            // is nothing to read from it.
            break;
        default:
            result = ExecuteCode::kNoUsableAnswer;
            break;
        }
    }
    (void)client.Close();  // the outcome is already decided
    return result;
}

}  // namespace

ICameraServer::~ICameraServer() = default;

bool ICameraServer::Initialize()
{
    return true;
}

int32_t ICameraServer::GetErrorCode() const
{
    return m_errorCode;
}

int32_t ICameraServer::GetResult() const
{
    return m_result;
}

int32_t ICameraServer::GetCardCapacity() const
{
    return m_cardCapacity;
}

int32_t ICameraServer::GetCardUsed() const
{
    return m_cardUsed;
}

int32_t ICameraServer::GetRecordingModes() const
{
    return m_recordingModes;
}

CameraMUBase::CameraMUBase(std::unique_ptr<SettingsMap> settings)
{
    m_settings = std::move(settings);
}

int32_t CameraMUBase::Execute()
{
    // Without an entry there is no camera to ask: no usable answer.
    if (!m_entry)
        return ExecuteCode::kNoUsableAnswer;
    if (m_operation == Operation::kAcquireInformation)
        return RequestCardInformation();
    return RequestCardControl();
}

int32_t CameraMUBase::RequestCardControl()
{
    if (!m_entry)
        return ExecuteCode::kNoUsableAnswer;
    const char* path = m_operation == Operation::kUnmount ? kUnmountPath : kMountPath;
    return RunCardRequest<kControlReplyBytes>(
        *m_entry, path, [this](std::string_view body) { m_result = ParseCardControlReply(body); });
}

int32_t CameraMUBase::RequestCardInformation()
{
    if (!m_entry)
        return ExecuteCode::kNoUsableAnswer;
    return RunCardRequest<kInformationReplyBytes>(*m_entry, kInformationPath, [this](std::string_view body) {
        const CardInformation info = ParseCardInformationReply(body);
        m_result = info.result;
        m_cardCapacity = info.capacity;
        m_cardUsed = info.used;
        m_recordingModes = info.recordingModes;
        m_cardAccess = info.cardAccess;
    });
}

CQNCameraMU::~CQNCameraMU() = default;
