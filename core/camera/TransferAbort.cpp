/*
 * A single process-wide atomic flag: AbortCameraTransfers sets it, AllowCameraTransfers clears it,
 * and CameraTransfersAborted reads it from any thread.
 */
#include "core/camera/TransferAbort.h"

#include <atomic>

namespace {

std::atomic<bool> g_transfersAborted{false};

}  // namespace

void AbortCameraTransfers()
{
    g_transfersAborted.store(true);
}

void AllowCameraTransfers()
{
    g_transfersAborted.store(false);
}

bool CameraTransfersAborted()
{
    return g_transfersAborted.load();
}
