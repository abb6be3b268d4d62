#include "cli/RunReport.h"

#include "core/camera/CardCodes.h"

namespace {

// The camera's KiB; the log shows them divided by 1024 as MB.
constexpr long long kBytesPerKiB = 1024;

}  // namespace

CardFigures FiguresOf(const CameraReport& camera)
{
    CardFigures figures;
    const CameraOutcome& outcome = camera.outcome;
    if (!camera.logged || outcome.kind != CameraOutcome::Kind::CardInfo)
        return figures;
    figures.reported = true;
    // Any state other than these two reads as "no card", as in the log.
    figures.inserted = outcome.state == CardState::Mounted || outcome.state == CardState::NotMounted;
    figures.mounted = outcome.state == CardState::Mounted;
    if (!figures.mounted)
        return figures;
    // The log shows "-" for a zero on either side: the camera gave no
    // figure. A negative one is no figure either.
    if (outcome.capacity > 0 && outcome.used > 0) {
        figures.capacityReported = true;
        figures.usedBytes = outcome.used * kBytesPerKiB;
        figures.sizeBytes = outcome.capacity * kBytesPerKiB;
    }
    figures.modesReported = true;
    // The digits as the log splits them: the ten-thousands place is not
    // reduced to one digit, and any non-zero digit cannot save.
    const int v = outcome.modes;
    const int digits[5] = {v / 10000, (v / 1000) % 10, (v / 100) % 10, (v / 10) % 10, v % 10};
    for (int k = 0; k < 5; ++k)
        figures.canSave[k] = digits[k] == 0;
    return figures;
}
