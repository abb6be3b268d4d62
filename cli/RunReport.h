#pragma once

#include "core/log/LogCodes.h"
#include "core/run/CameraOutcome.h"

#include <string>
#include <vector>

// What one camera of a run reported, for readers that want figures rather
// than the log's texts: the metrics file and the monitoring check.
struct CameraReport
{
    std::string host;
    int port = 0;
    std::string file;     // the camera file it came from, as given
    bool logged = false;  // false: the run stopped before the camera
    LogCode code{};       // its entry's code; only when logged
    CameraOutcome outcome;
};

// A run as a whole, once it is over.
struct RunReport
{
    double startSeconds = 0.0;     // since 1970-01-01 UTC
    double durationSeconds = 0.0;  // from 001 to 002 or 003
    bool completed = false;        // false: stopped
    bool severalFiles = false;     // the cameras came from more than one file
    std::vector<CameraReport> cameras;
};

// The figures of an information reply, as the log reads them.
struct CardFigures
{
    bool reported = false;  // the camera answered the information request
    bool inserted = false;
    bool mounted = false;
    bool capacityReported = false;  // both figures given, as the log shows them
    long long usedBytes = 0;
    long long sizeBytes = 0;
    bool modesReported = false;
    bool canSave[5] = {};  // Stream, Upload, Event, Timer, Manual
};

// The recording modes in the order of the log's columns and of the
// camera's five digits, named as the metrics and the check name them.
inline constexpr const char* kRecordingModeNames[5] = {"stream", "upload", "event", "timer", "manual"};

[[nodiscard]] CardFigures FiguresOf(const CameraReport& camera);
