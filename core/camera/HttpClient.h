#pragma once

#include "core/platform/Task.h"
#include "core/platform/ThreadCheck.h"

#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

// Result codes of HttpClient. Every outcome is a code, never an exception.
enum class HttpCode : int32_t {
    Ok = 0,
    NoConnection = -1,        // OpenRequest without Connect
    NoRequest = 1000,         // SendRequest without an open request
    BadStatus = 1001,         // no request, or a status the read does not accept
    NoContentLength = 1002,   // bounded read: 200 without Content-Length
    SendFailed = 1003,        // unreachable, time-out, bad host name, ...
    ConnectionReset = 1004,   // reset before the reply headers
    ReadFailed = 1010,        // the transfer failed while the body was read
    BodyTooLong = 1011,       // bounded read: too long, or fewer bytes than announced
    SessionOption = 1020,     // Connect: a session option cannot be set
    ConnectionFailed = 1021,  // Connect: the connection cannot be created
    Status401 = 8011,
    Status503 = 8013,
    Status404 = 8015,
};

class TransferLoop;

// HTTP GETs to one camera, on libcurl, one after another. Made for one
// camera, used only on the thread that made it (the thread of the loop that
// drives its transfers), closed with Close() and destroyed. Its requests
// share one curl easy handle: once a Digest challenge has been answered,
// curl sends the next request's credentials ahead on that nonce (the nonce
// count one higher), each request still on a connection of its own.
//
// Calling order: Connect, SetCredentials, then for each request OpenRequest,
// SendRequest (or co_await SendRequestOn), GetStatusCode and ReadBody; Close
// in every case.
class HttpClient
{
public:
    // Largest body the client keeps: 99 blocks of 1,024 bytes.
    static constexpr uint32_t kMaxBodyBytes = 101376;

    // What ReadBody makes of the reply.
    struct BodyRules
    {
        // false: the body as far as Content-Length says, cut to the buffer
        // and to kMaxBodyBytes; a reply without Content-Length, or with 0,
        // reads as empty, and a body that ended early without a failure is
        // read as far as it came.
        // true: Content-Length is required (NoContentLength) and must fit
        // the buffer, and every announced byte must have come (BodyTooLong;
        // ReadFailed when the transfer failed).
        bool bounded = false;
        // A 404 is Status404; otherwise it is BadStatus, as is any status
        // the read does not accept.
        bool report404 = false;
    };
    // The settings query's read.
    static constexpr BodyRules kWholeBody{false, true};
    // The card requests' read.
    static constexpr BodyRules kBoundedBody{true, false};

    // giveUp: once it is requested, a transfer in progress fails at once, as
    // a camera that cannot be reached does, and so does every later one.
    explicit HttpClient(std::stop_token giveUp = {});
    virtual ~HttpClient();  // closes nothing on purpose: the owner calls Close()

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    [[nodiscard]] HttpCode Connect(const std::string& host, uint16_t port);
    [[nodiscard]] HttpCode SetCredentials(const std::string& account, const std::string& password);
    [[nodiscard]] HttpCode OpenRequest(const std::string& pathWithQuery);
    // The request's transfer, on a loop of its own, to its end.
    [[nodiscard]] HttpCode SendRequest();
    // The same transfer, driven by loop with the other transfers on it; the
    // client must outlive the task.
    [[nodiscard]] Task<HttpCode> SendRequestOn(TransferLoop& loop);
    [[nodiscard]] uint32_t GetStatusCode() const;
    // Reads the body of a 200 reply into buffer by rules; 401, 503 and, by
    // rules, 404 have codes of their own. length holds the buffer's size on
    // entry and the body's length on return, 0 after a failure. Closes the
    // request.
    [[nodiscard]] HttpCode ReadBody(char* buffer, uint32_t& length, const BodyRules& rules);
    // The same read into body, as if into a buffer of maxLength bytes, so
    // that no buffer of the largest size is needed for a short reply; body
    // is empty after a failure.
    [[nodiscard]] HttpCode ReadBody(std::string& body, uint32_t maxLength, const BodyRules& rules);
    void CloseRequest();
    [[nodiscard]] HttpCode Close();

private:
    struct Session;
    struct Request;
    // One transfer of the open request, curl answering the challenges.
    [[nodiscard]] Task<HttpCode> TransferRequestOn(TransferLoop& loop);
    // What ReadBody hands out of the open request of a reply: its code and
    // the body's bytes, still held by the request.
    [[nodiscard]] HttpCode TakeBody(uint32_t bufferSize, const BodyRules& rules, std::string_view& body) const;
    ThreadCheck m_thread;
    std::stop_token m_giveUp;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<Request> m_request;
};
