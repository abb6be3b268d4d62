#include "gui/platform/KeepAwake.h"

#include <QCoreApplication>
#include <QThread>

#include <windows.h>

namespace {

class Win32KeepAwake : public KeepAwake
{
public:
    // ES_SYSTEM_REQUIRED alone resets the idle-sleep countdown once and sets
    // no lasting state.
    void Poke() override
    {
        Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
        SetThreadExecutionState(ES_SYSTEM_REQUIRED);
    }
};

}  // namespace

std::unique_ptr<KeepAwake> CreateSystemKeepAwake()
{
    return std::make_unique<Win32KeepAwake>();
}
