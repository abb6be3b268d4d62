/*
 * Implements LogWindowOwner for log window tests by counting each call and, for SetLogSaved and
 * SetMainWindowEnabled, keeping each argument in order, so a test can check what the log window
 * asked of its owner and when.
 */
#pragma once

#include "gui/log/LogWindow.h"

#include <string>
#include <vector>

// Records what the log window asks of its main window.
class FakeLogWindowOwner : public LogWindowOwner
{
public:
    bool IsLogSaved() const override { return m_logSaved; }
    void SetLogSaved(bool saved) override
    {
        m_logSaved = saved;
        m_setLogSavedCalls.push_back(saved);
    }
    void SaveLogAs() override { ++m_saveLogAsCalls; }
    void OnLogWindowDestroyed() override { ++m_destroyedCalls; }
    void SetMainWindowEnabled(bool enabled) override { m_mainWindowEnabled.push_back(enabled); }
    void StopRun() override { ++m_stopRunCalls; }
    void GiveUpRun() override { ++m_giveUpRunCalls; }
    void RunAgainOnFailedCameras() override { ++m_runAgainCalls; }

    // Starts true, so IsLogSaved reports a saved log until a test or a SetLogSaved call changes
    // it.
    bool m_logSaved = true;
    std::vector<bool> m_setLogSavedCalls;
    int m_saveLogAsCalls = 0;
    int m_destroyedCalls = 0;
    std::vector<bool> m_mainWindowEnabled;
    int m_stopRunCalls = 0;
    int m_giveUpRunCalls = 0;
    int m_runAgainCalls = 0;
};
