#include "gui/app/DialogState.h"
#include "gui/app/QNCMUApp.h"
#include "gui/common/GeometryExport.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("Fenrowtool"));
    application.setOrganizationName(QStringLiteral("Tesmara"));
    KeepDialogStateUnstored();
    StartGeometryExportFromEnvironment();

    CQNCMUApp app;
    app.InitInstance();
    return 0;
}
