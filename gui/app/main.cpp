#include "gui/app/QNCMUApp.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("Fenrowtool"));
    application.setOrganizationName(QStringLiteral("Tesmara"));

    CQNCMUApp app;
    app.InitInstance();
    return 0;
}
