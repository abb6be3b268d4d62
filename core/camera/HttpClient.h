#pragma once

#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>

// Result codes of HttpClient. Every outcome is a code, never an exception.
namespace HttpCode {
inline constexpr int kOk = 0;
inline constexpr int kNoConnection = -1;        // OpenRequest without Connect
inline constexpr int kNoRequest = 1000;         // SendRequest without an open request
inline constexpr int kBadStatus = 1001;         // no request, or a status the read does not accept
inline constexpr int kNoContentLength = 1002;   // ReadBodyBounded: 200 without Content-Length
inline constexpr int kSendFailed = 1003;        // unreachable, time-out, bad host name, ...
inline constexpr int kConnectionReset = 1004;   // reset before the reply headers
inline constexpr int kReadFailed = 1010;        // the transfer failed while the body was read
inline constexpr int kBodyTooLong = 1011;       // ReadBodyBounded: too long, or fewer bytes than announced
inline constexpr int kSessionOption = 1020;     // Connect: a session option cannot be set
inline constexpr int kConnectionFailed = 1021;  // Connect: the connection cannot be created
inline constexpr int kStatus401 = 8011;
inline constexpr int kStatus503 = 8013;
inline constexpr int kStatus404 = 8015;
}  // namespace HttpCode

// One HTTP GET to one camera, on libcurl. Made for one request, used on one
// thread (the run's worker), closed with Close() and destroyed.
//
// Calling order: Connect, SetCredentials, OpenRequest, SendRequest, then
// GetStatusCode and ReadBody or ReadBodyBounded, and Close in every case.
class HttpClient
{
public:
    // Largest body ReadBody keeps: 99 blocks of 1,024 bytes.
    static constexpr uint32_t kMaxBodyBytes = 101376;

    // giveUp: once it is requested, a transfer in progress fails within
    // about a second, as a camera that cannot be reached does, and every
    // later one fails at once.
    explicit HttpClient(std::stop_token giveUp = {});
    virtual ~HttpClient();  // closes nothing on purpose: the owner calls Close()

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    [[nodiscard]] int Connect(const std::string& host, uint16_t port);
    [[nodiscard]] int SetCredentials(const std::string& account, const std::string& password);
    [[nodiscard]] int OpenRequest(const std::string& pathWithQuery);
    [[nodiscard]] int SendRequest();
    [[nodiscard]] uint32_t GetStatusCode() const;
    // Reads the body by its Content-Length, at most kMaxBodyBytes into
    // buffer (which must hold that many). Closes the request.
    [[nodiscard]] int ReadBody(char* buffer, uint32_t& length);
    // length holds the buffer's size on entry and the body's length on
    // return. Closes the request.
    [[nodiscard]] int ReadBodyBounded(char* buffer, uint32_t& length);
    void CloseRequest();
    [[nodiscard]] int Close();

    int32_t m_bytesRead = 0;

private:
    struct Session;
    struct Request;
    std::stop_token m_giveUp;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<Request> m_request;
};
