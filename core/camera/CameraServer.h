#pragma once

#include "core/camera/CameraEntry.h"
#include "core/camera/CardCodes.h"
#include "core/camera/Settings.h"

#include <cstdint>
#include <memory>
#include <string_view>

// Results of ICameraServerMU::Execute.
namespace ExecuteCode {
inline constexpr int kAnswered = 0;
inline constexpr int kNoUsableAnswer = 301;
inline constexpr int kCredentialsRefused = 302;
}  // namespace ExecuteCode

// One camera during one operation of a run. All fields are public: the run
// sets m_entry and m_operation, Execute sets the results.
class ICameraServer
{
public:
    virtual ~ICameraServer();
    [[nodiscard]] virtual bool Initialize();
    [[nodiscard]] virtual int32_t GetErrorCode() const;
    [[nodiscard]] virtual int32_t GetResult() const;
    virtual int32_t GetCardCapacity() const;
    virtual int32_t GetCardUsed() const;
    virtual int32_t GetRecordingModes() const;

    std::unique_ptr<SettingsMap> m_settings;  // owned; no camera operation reads it
    const CameraEntry* m_entry = nullptr;     // not owned
    int32_t m_errorCode = 0;
    int32_t m_result = 0;
    int32_t m_cardCapacity = 0;    // KiB
    int32_t m_cardUsed = 0;        // KiB
    int32_t m_recordingModes = 0;  // five decimal digits, one flag per mode
};

class ICameraServerMU : public ICameraServer
{
public:
    [[nodiscard]] virtual int32_t Execute() = 0;

    int32_t m_cardAccess = 0;
    int32_t m_operation = 0;  // Operation::k...
};

class CameraMUBase : public ICameraServerMU
{
public:
    explicit CameraMUBase(std::unique_ptr<SettingsMap> settings);

    [[nodiscard]] int32_t Execute() override;
    [[nodiscard]] int32_t RequestCardControl();
    [[nodiscard]] int32_t RequestCardInformation();
};

class CQNCameraMU : public CameraMUBase
{
public:
    using CameraMUBase::CameraMUBase;
    ~CQNCameraMU() override;
};

// The reply parsers, apart from the network so that tests and fuzzers can
// reach them. Neither reads past the end of body.
struct CardInformation
{
    int32_t result = 0;
    int32_t capacity = 0;
    int32_t used = 0;
    int32_t recordingModes = 0;
    int32_t cardAccess = 0;
};
[[nodiscard]] int32_t ParseCardControlReply(std::string_view body);
[[nodiscard]] CardInformation ParseCardInformationReply(std::string_view body);
