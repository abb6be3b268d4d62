#pragma once

#include "core/camera/CameraEntry.h"
#include "core/camera/HttpClient.h"
#include "core/camera/HttpTimeouts.h"
#include "tests/support/PrintCodes.h"

#include "tools/camsim/Simulator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// One simulated camera on loopback per test, and shortened time-outs so that
// a silent camera costs about a second instead of twenty.
class SimulatorTest : public ::testing::Test
{
protected:
    static camsim::CameraConfig Camera(camsim::Auth auth = camsim::Auth::Digest)
    {
        camsim::CameraConfig config;
        config.name = "cam";
        config.auth = auth;
        return config;
    }

    void SetUp() override { SetHttpTimeoutsForTesting({2000, 2, 1000}); }

    void TearDown() override
    {
        if (m_sim)
            m_sim->Stop();
        ResetHttpTimeoutsForTesting();
    }

    // Starts the camera; false (and a test failure) when it cannot listen.
    bool Start(const camsim::CameraConfig& config)
    {
        if (m_sim)
            m_sim->Stop();
        m_sim = std::make_unique<camsim::Simulator>(std::vector<camsim::CameraConfig>{config});
        std::string error;
        if (!m_sim->Start(&error)) {
            ADD_FAILURE() << "simulator: " << error;
            return false;
        }
        m_entry.host = config.address;
        m_entry.port = m_sim->PortOf(config.name);
        m_entry.account = config.account;
        m_entry.password = config.password;
        return true;
    }

    std::vector<camsim::RecordedRequest> Requests() const { return m_sim->RequestsOf("cam"); }

    camsim::Simulator& Sim() { return *m_sim; }

    std::unique_ptr<camsim::Simulator> m_sim;
    CameraEntry m_entry;
};

// The outcome of one GET through a fresh client, as the callers use it.
// What a read that never happened reports: the send failed.
inline constexpr HttpCode kReadNotTried{-100};

struct GetOutcome
{
    HttpCode send = kReadNotTried;
    uint32_t status = 0;
    HttpCode read = kReadNotTried;
    std::string body;
};

enum class ReadKind {
    Body,     // ReadBody with kWholeBody, as the settings query reads
    Bounded,  // ReadBody with kBoundedBody and a buffer of boundedSize bytes
};

inline GetOutcome HttpGet(const CameraEntry& entry, const std::string& path, ReadKind kind, uint32_t boundedSize = 256)
{
    GetOutcome outcome;
    HttpClient client;
    EXPECT_EQ(client.Connect(entry.host, entry.port), HttpCode::Ok);
    EXPECT_EQ(client.SetCredentials(entry.account, entry.password), HttpCode::Ok);
    EXPECT_EQ(client.OpenRequest(path), HttpCode::Ok);
    outcome.send = client.SendRequest();
    if (outcome.send == HttpCode::Ok) {
        outcome.status = client.GetStatusCode();
        uint32_t length = 0;
        if (kind == ReadKind::Body) {
            auto buffer = std::make_unique<char[]>(HttpClient::kMaxBodyBytes);
            length = HttpClient::kMaxBodyBytes;
            outcome.read = client.ReadBody(buffer.get(), length, HttpClient::kWholeBody);
            outcome.body.assign(buffer.get(), length);
        } else {
            auto buffer = std::make_unique<char[]>(boundedSize);
            length = boundedSize;
            outcome.read = client.ReadBody(buffer.get(), length, HttpClient::kBoundedBody);
            EXPECT_LE(length, boundedSize);
            outcome.body.assign(buffer.get(), length);
        }
        // Every read closes the request.
        EXPECT_EQ(client.SendRequest(), HttpCode::NoRequest);
    }
    EXPECT_EQ(client.Close(), HttpCode::Ok);
    return outcome;
}
