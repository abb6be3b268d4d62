#include "core/platform/Process.h"
#include "gui/app/Application.h"
#include "gui/app/DialogState.h"
#include "gui/app/TestGeometryExport.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // Before anything reads a password: best effort, the program runs either way.
    [[maybe_unused]] const bool noCoreDumps = fenrow::platform::DisableCoreDumps();

    QApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("Fenrowtool"));
    application.setOrganizationName(QStringLiteral("Tesmara"));
    KeepDialogStateUnstored();
    StartGeometryExportForTesting();

    Application app;
    app.InitInstance();
    return 0;
}
