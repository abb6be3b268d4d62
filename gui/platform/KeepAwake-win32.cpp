#include "gui/platform/KeepAwake.h"

#include <windows.h>

namespace {

class CWin32KeepAwake : public IKeepAwake
{
public:
    // ES_SYSTEM_REQUIRED alone resets the idle-sleep countdown once and sets
    // no lasting state.
    void Poke() override { SetThreadExecutionState(ES_SYSTEM_REQUIRED); }
};

}  // namespace

std::unique_ptr<IKeepAwake> CreateSystemKeepAwake()
{
    return std::make_unique<CWin32KeepAwake>();
}
