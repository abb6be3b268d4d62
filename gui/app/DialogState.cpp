#include "gui/app/DialogState.h"

#include "gui/common/WindowThread.h"

#include <QSettings>

void KeepDialogStateUnstored()
{
    Q_ASSERT(IsWindowThread());
#ifndef _WIN32
    // The file dialogs write through the native user-scope settings, which
    // on Linux nothing else here uses (the stored version is an INI file of
    // its own). A folder under /dev/null can never be made, so their writes
    // fail quietly and their reads find nothing.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null/unstored"));
#endif
}
