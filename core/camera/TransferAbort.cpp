#include "core/camera/TransferAbort.h"

#include <atomic>

namespace {

std::atomic<bool> g_bTransfersAborted{false};

}  // namespace

void AbortCameraTransfers()
{
    g_bTransfersAborted.store(true);
}

void AllowCameraTransfers()
{
    g_bTransfersAborted.store(false);
}

bool CameraTransfersAborted()
{
    return g_bTransfersAborted.load();
}
