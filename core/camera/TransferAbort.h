#pragma once

// Gives up on the camera requests in flight, for a user who asked twice to
// stop: a transfer in progress fails within about a second (curl checks
// between its waits), as a camera that cannot be reached does, and every
// later one fails at once. Process-wide, because a stop of this kind ends
// the whole run.
//
// Threads: any thread may abort or allow; the run's workers check.
void AbortCameraTransfers();
void AllowCameraTransfers();
bool CameraTransfersAborted();
