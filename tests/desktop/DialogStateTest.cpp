// The file dialogs leave no settings file of their own behind, while the
// stored version is still written where it always was. Runs in a private
// HOME and configuration folder, set before Qt reads them.
#include "gui/app/DialogState.h"
#include "gui/app/StoredVersion.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString g_configDir;

QString QtDialogSettingsFile()
{
    return g_configDir + QStringLiteral("/QtProject.conf");
}

void OpenAndCloseFileDialog()
{
    QFileDialog dialog(nullptr, QStringLiteral("Open"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setDirectory(QDir::tempPath());
    dialog.show();
    QTest::qWait(10);
    dialog.reject();
}

}  // namespace

class DialogStateTest : public QObject
{
    Q_OBJECT

private slots:
    // Without the guard the dialog writes its file: this is what the next
    // test would miss if the guard did nothing.
    void dialogWritesItsStateUnguarded();
    void dialogStateIsNotStoredWhenGuarded();
    void storedVersionIsStillWrittenWhenGuarded();
};

void DialogStateTest::dialogWritesItsStateUnguarded()
{
    OpenAndCloseFileDialog();
    QVERIFY2(QFile::exists(QtDialogSettingsFile()), qPrintable(QtDialogSettingsFile()));
    QVERIFY(QFile::remove(QtDialogSettingsFile()));
}

void DialogStateTest::dialogStateIsNotStoredWhenGuarded()
{
    KeepDialogStateUnstored();
    OpenAndCloseFileDialog();
    OpenAndCloseFileDialog();
    QVERIFY2(!QFile::exists(QtDialogSettingsFile()), qPrintable(QtDialogSettingsFile()));
}

void DialogStateTest::storedVersionIsStillWrittenWhenGuarded()
{
    KeepDialogStateUnstored();
    QVERIFY(WriteStoredVersion(QStringLiteral("2.0.0.17")));
    QCOMPARE(ReadStoredVersion(), QStringLiteral("2.0.0.17"));
    QVERIFY(QFile::exists(g_configDir + QStringLiteral("/Tesmara/Fenrowtool.ini")));
    QCOMPARE(QDir(g_configDir).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
}

int main(int argc, char* argv[])
{
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    g_configDir = home.path() + QStringLiteral("/.config");
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", g_configDir.toLocal8Bit());
    QApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("Fenrowtool"));
    application.setOrganizationName(QStringLiteral("Tesmara"));
    DialogStateTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "DialogStateTest.moc"
