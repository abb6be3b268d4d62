#pragma once

#include "core/camera/CameraEntry.h"
#include "core/camera/CardCodes.h"
#include "core/run/RunStop.h"

#include <span>

class OperationLog;

// The cameras of a run, worked on by up to jobs cameras at once, with their
// entries logged in list order. 001 before and 002/003 after are the
// caller's.
//
// Threads: the calling thread (the run's thread) starts min(jobs, cameras)
// workers once, then makes every call of log (SetCounter, then the camera's
// entry, camera after camera in list order) and joins the workers before it
// returns. A worker takes the next camera in list order, works on it with
// its own clients, and records the outcome; it touches nothing of
// the host but the entries, which it only reads. After a stop no worker
// takes a new camera; the cameras already taken are finished and logged.
//
// False when not one worker could be started: nothing was logged then.
[[nodiscard]] bool RunCamerasInParallel(OperationLog& log, std::span<const CameraEntry> entries, Operation operation,
                                        int jobs, const RunStopToken& stop);
