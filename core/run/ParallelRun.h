#pragma once

#include "core/camera/CameraEntry.h"
#include "core/camera/CardCodes.h"
#include "core/run/CameraOutcome.h"
#include "core/run/RunStop.h"

#include <span>

class OperationLog;

// The cameras of a run, worked on by up to jobs cameras at once, with their
// entries logged in list order. 001 before and 002/003 after are the
// caller's. Called on the run's thread, with the threads of the run as
// RunOperation in core/run/OperationRun.h gives them: it starts
// min(jobs, cameras) workers once and makes every call of log itself. A
// worker takes the next camera in list order, works on it with its own
// clients, and records the outcome. After a stop no worker takes a new
// camera; the cameras already taken are finished and logged. listener, if
// set, hears each outcome after its entry.
//
// False when not one worker could be started: nothing was logged then.
[[nodiscard]] bool RunCamerasInParallel(OperationLog& log, std::span<const CameraEntry> entries, Operation operation,
                                        int jobs, const RunStopToken& stop, const OutcomeListener& listener);
