/*
 * Drives the GUI program's start-up through Application::InitInstance and checks which windows
 * appear and what is stored afterwards. A modal answerer settles the agreement dialog through a
 * per-test callback, and MainWindowCloser closes the non-modal main window as soon as it shows.
 * Each test starts in init() with a fresh temporary folder for configuration, slots and satellite
 * files. Further tests cover reading and writing the stored version directly, satellite file names
 * and the fallback when a satellite is unusable, and the language picked from the environment,
 * which a separate probe process reports. The last test runs the real executable and checks that
 * it holds slot 1.
 */
#include "tests/support/BlockedSlot.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/PrivateUserSettings.h"

#include "core/app/InstanceSlots.h"
#include "core/platform/Platform.h"
#include "core/res/StringIds.h"
#include "core/res/StringTable.h"
#include "gui/app/Application.h"
#include "gui/app/FirstCopy.h"
#include "gui/app/Satellite.h"
#include "gui/app/StoredVersion.h"
#include "gui/common/ProgramIcon.h"
#include "gui/common/UiStrings.h"
#include "gui/main/MainWindowName.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocalSocket>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using fenrow::test::ModalAnswerer;

namespace fp = fenrow::platform;

namespace {

// The main window is shown without a modal loop of its own, so the answerer,
// which meets only modal widgets, never sees it. This closes it as soon as it
// shows and notes what it was.
class MainWindowCloser : public QObject
{
public:
    // Polls every 10 ms for the whole life of the object, so it must exist before start-up shows
    // the main window.
    MainWindowCloser()
    {
        connect(&m_timer, &QTimer::timeout, this, &MainWindowCloser::Poll);
        m_timer.start(10);
    }

    // m_seen gains one entry for each main window found. The other three fields keep only what the
    // most recent one showed.
    QStringList m_seen;
    QString m_className;
    QString m_title;
    bool m_modal = false;

private:
    void Poll()
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() || window->objectName() != QLatin1String(kMainWindowObjectName))
                continue;
            m_seen << window->objectName();
            m_className = QString::fromLatin1(window->metaObject()->className());
            m_title = window->windowTitle();
            // Either a modal flag or being the active modal widget counts, so a window entered
            // through exec() is also reported as modal.
            m_modal = window->isModal() || QApplication::activeModalWidget() == window;
            if (auto* dialog = qobject_cast<QDialog*>(window))
                dialog->reject();
            else
                window->close();
        }
    }

    QTimer m_timer;
};

}  // namespace

// Start-up as a whole: the stored version, the agreement, the main window,
// the interface language and the satellite file. Every test has its own
// configuration folder, slot folder and satellite folder.
class StartupTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void storedVersionRoundTrip();
    void storedVersionThatIsNotAPlainTextReadsEmpty();
    void storedVersionWriteFailureIsReported();

    void agreementDependsOnStoredVersion_data();
    void agreementDependsOnStoredVersion();
    void agreeStoresVersionAndNextStartGoesStraightToMainWindow();
    void declineEndsWithoutWriting_data();
    void declineEndsWithoutWriting();
    void failedWriteShowsAgreementAgain();
    void agreementCaptionIsBareTitleInLaterCopies();
    void noSlotNoAgreementNoMainWindow();

    void satelliteFileNames_data();
    void satelliteFileNames();
    void completeSatelliteReplacesTextsAndIcon();
    void unusableSatelliteFallsBackToOwnResources_data();
    void unusableSatelliteFallsBackToOwnResources();
    void languageComesFromTheEnvironment_data();
    void languageComesFromTheEnvironment();

    void startUpRunsTheMemoryCardMainWindow_data();
    void startUpRunsTheMemoryCardMainWindow();
    void executableStartsAndHoldsTheFirstSlot();

private:
    // Given to the settings override and, in the executable test, passed as XDG_CONFIG_HOME, so
    // both see the same stored version.
    QString ConfigFolder() const { return m_folder->filePath(QStringLiteral("config")); }
    // Where the stored version lies, to be read and written past
    // StoredVersion: the INI file on Linux, the registry key on Windows.
    std::unique_ptr<QSettings> StoredPlace() const;
    // On Windows this is the value's name under the key. Elsewhere it is the full group/name key
    // inside the INI file.
    static QString StoredValueName();
    // True when anything at all was written there.
    bool SomethingStored() const;
    QString SatelliteFolder() const { return m_folder->filePath(QStringLiteral("satellite")); }
    // Runs start-up with a stand-in main window; the answerer handles the
    // agreement, main windows are closed at once and counted.
    QStringList RunStartUp(const std::function<void(QDialog*)>& answerAgreement, int* mainWindows = nullptr,
                           QString* agreementCaption = nullptr);
    // Builds a complete satellite from the built-in English table. Only the title changes, plus an
    // optional icon line.
    static QByteArray SatelliteText(const QString& title, const QByteArray& iconBase64 = QByteArray());

    // Deleting the QTemporaryDir removes the folder and everything the test wrote into it.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<fenrow::test::PrivateUserSettings> m_settings;
};

// The slot variable points into this test's folder, so claims neither meet real copies nor carry
// over between tests. The satellite folder is created empty, so the "absent" case means an empty
// folder, not a missing one.
void StartupTest::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_settings = std::make_unique<fenrow::test::PrivateUserSettings>(ConfigFolder());
    qputenv(fenrow::app::kSlotDirectoryVariable, QFile::encodeName(m_folder->filePath(QStringLiteral("slots"))));
    QVERIFY(QDir().mkpath(SatelliteFolder()));
}

// The settings override is dropped first, while its folder still exists, and only then is the
// temporary folder deleted.
void StartupTest::cleanup()
{
    m_settings.reset();
    m_folder.reset();
}

// The agreement is recognised by its object name "eulaDialog". Its caption is saved before the
// callback answers it. Any other dialog is rejected and any non-dialog modal is closed, so nothing
// else can hold start-up up.
QStringList StartupTest::RunStartUp(const std::function<void(QDialog*)>& answerAgreement, int* mainWindows,
                                    QString* agreementCaption)
{
    ModalAnswerer answerer([&](QWidget* modal) {
        auto dialog = qobject_cast<QDialog*>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        if (dialog->objectName() == QLatin1String("eulaDialog")) {
            if (agreementCaption)
                *agreementCaption = dialog->windowTitle();
            answerAgreement(dialog);
        } else {
            dialog->reject();
        }
    });
    MainWindowCloser closer;
    Application app;
    app.SetSatelliteDirectoryForTesting(SatelliteFolder());
    int created = 0;
    // The factory only counts how often start-up asks for a main window. The closer, not the
    // factory, ends that window.
    app.SetMainWindowFactoryForTesting([&created] {
        ++created;
        return std::make_unique<QDialog>();
    });
    // False is the expected result here. A true result becomes a list entry that no expected list
    // contains, so the caller's comparison fails and prints the reason.
    const bool result = app.InitInstance();
    if (result)
        return {QStringLiteral("InitInstance returned true")};
    if (mainWindows)
        *mainWindows = created;
    // Modal windows come first, then main windows, giving the order agreement then main window
    // that the tests expect.
    return answerer.SeenObjectNames() + closer.m_seen;
}

// Backslashes are escaped before newlines and tabs, so the backslashes added for those are not
// doubled again. A value of a, newline, b becomes a\nb. The title replacement is inserted
// unescaped.
QByteArray StartupTest::SatelliteText(const QString& title, const QByteArray& iconBase64)
{
    QByteArray text = "# satellite\n";
    for (const auto& [key, value] : StringTable::ForLanguage(fp::kLangEnglish).Entries()) {
        QByteArray escaped = QByteArray::fromStdString(value);
        escaped.replace("\\", "\\\\").replace("\n", "\\n").replace("\t", "\\t");
        if (key == std::to_string(Ids::kAppTitle))
            escaped = title.toUtf8();
        text += QByteArray::fromStdString(key) + '\t' + escaped + '\n';
    }
    if (!iconBase64.isEmpty())
        text += "satellite.icon\t" + iconBase64 + '\n';
    return text;
}

namespace {

// Object names of the agreement's two buttons, as Click looks them up.
const QString kAgree = QStringLiteral("agreeButton");
const QString kDecline = QStringLiteral("declineButton");

// A missing button fails the check with the button's name as the message.
void Click(QDialog* dialog, const QString& button)
{
    auto widget = dialog->findChild<QPushButton*>(button);
    QVERIFY2(widget, qPrintable(button));
    widget->click();
}

// True only when the file opened and every byte was written.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The stored version's key in the INI file, as QSettings names it.
QString StoredVersionKey()
{
    // The group and the value name joined with '/', the form QSettings uses for a key inside a
    // group.
    return SettingsIniGroup() + QLatin1Char('/') + QLatin1String(kStoredVersionValue);
}

// A 16 by 16 solid red PNG in base64. Tests sample pixel (8, 8) to tell this icon from the
// built-in one.
QByteArray RedPngBase64()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(QColor(255, 0, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toBase64();
}

}  // namespace

// Opens the same place StoredVersion uses, but directly, so tests can plant raw values or inspect
// what was really written.
std::unique_ptr<QSettings> StartupTest::StoredPlace() const
{
#ifdef _WIN32
    return std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER\\") + QLatin1String(kSettingsKeyPath),
                                       QSettings::NativeFormat);
#else
    return std::make_unique<QSettings>(ConfigFolder() + QStringLiteral("/Tesmara/Fenrowtool.ini"),
                                       QSettings::IniFormat);
#endif
}

QString StartupTest::StoredValueName()
{
#ifdef _WIN32
    return QLatin1String(kStoredVersionValue);
#else
    return StoredVersionKey();
#endif
}

// On Linux the INI file's mere existence counts, so even an empty write shows up. On Windows any
// value under the key counts.
bool StartupTest::SomethingStored() const
{
#ifdef _WIN32
    return !StoredPlace()->allKeys().isEmpty();
#else
    return QFile::exists(ConfigFolder() + QStringLiteral("/Tesmara/Fenrowtool.ini"));
#endif
}

void StartupTest::storedVersionRoundTrip()
{
    // A fresh configuration folder reads as empty, not as some default version.
    QCOMPARE(ReadStoredVersion(), QString());
    QVERIFY(WriteStoredVersion(QStringLiteral("2.0.0.17")));
    QCOMPARE(ReadStoredVersion(), QStringLiteral("2.0.0.17"));

    // The key path is spelled out once here: earlier versions kept the
    // setting there. Windows: the registry value under HKEY_CURRENT_USER.
    // Elsewhere: an INI file in the user's configuration folder.
    QCOMPARE(StoredVersionKey(), QStringLiteral("Software/Tesmara/Oculane/DUVozodazEvar/Fenrowtool/Parameter/Version"));
    // The written text is checked in the raw store too, not only through ReadStoredVersion.
    QVERIFY(SomethingStored());
    QCOMPARE(StoredPlace()->value(StoredValueName()).toString(), QStringLiteral("2.0.0.17"));

    // Texts the comparison has to judge come back unchanged.
    for (const QString& text : {QStringLiteral(" 2 . 0 "), QStringLiteral("2,0"), QString()}) {
        // Even a blank-padded text, a comma form and the empty text are stored as they are,
        // because the start-up comparison judges them later.
        QVERIFY(WriteStoredVersion(text));
        QCOMPARE(ReadStoredVersion(), text);
    }
}

void StartupTest::storedVersionThatIsNotAPlainTextReadsEmpty()
{
    // A 300-character text and then a list value are planted straight in the store. Both must read
    // back as empty.
    StoredPlace()->setValue(StoredValueName(), QString(300, QLatin1Char('2')));
    QCOMPARE(ReadStoredVersion(), QString());
    StoredPlace()->setValue(StoredValueName(), QStringList{QStringLiteral("2"), QStringLiteral("0")});
    QCOMPARE(ReadStoredVersion(), QString());
}

void StartupTest::storedVersionWriteFailureIsReported()
{
    // When the write fails it must report false and leave nothing readable behind.
    QVERIFY(m_settings->MakeUnwritable());
    QVERIFY(!WriteStoredVersion(QStringLiteral("2.0.0.17")));
    QCOMPARE(ReadStoredVersion(), QString());
}

void StartupTest::agreementDependsOnStoredVersion_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("agreement");
    QTest::newRow("nothing stored") << false << QString() << true;
    QTest::newRow("same version") << true << QStringLiteral("2.0.0.17") << false;
    QTest::newRow("other build") << true << QStringLiteral("2.0.5.99") << false;
    QTest::newRow("newer minor") << true << QStringLiteral("2.1.0.0") << true;
    QTest::newRow("older") << true << QStringLiteral("1.9.9.9") << true;
    QTest::newRow("major only") << true << QStringLiteral("2") << true;
    QTest::newRow("blanks around fields") << true << QStringLiteral(" 2 . 0 ") << false;
    QTest::newRow("not a number") << true << QStringLiteral("2.0x.0.0") << true;
    QTest::newRow("empty") << true << QString() << true;
}

// Every row is agreed to, so the main window always opens once. The stored version is rewritten
// only when the agreement was shown; otherwise the old text stays as it was.
void StartupTest::agreementDependsOnStoredVersion()
{
    QFETCH(bool, stored);
    QFETCH(QString, version);
    QFETCH(bool, agreement);
    if (stored)
        QVERIFY(WriteStoredVersion(version));

    int mainWindows = 0;
    const QStringList seen = RunStartUp([](QDialog* dialog) { Click(dialog, kAgree); }, &mainWindows);
    QStringList expected;
    if (agreement)
        expected << QStringLiteral("eulaDialog");
    expected << QLatin1String(kMainWindowObjectName);
    QCOMPARE(seen, expected);
    QCOMPARE(mainWindows, 1);
    QCOMPARE(ReadStoredVersion(), agreement ? QStringLiteral("2.0.0.17") : version);
}

// The second start would decline if asked. Reaching the main window anyway proves the agreement
// was never shown.
void StartupTest::agreeStoresVersionAndNextStartGoesStraightToMainWindow()
{
    int mainWindows = 0;
    QCOMPARE(RunStartUp([](QDialog* dialog) { Click(dialog, kAgree); }, &mainWindows),
             QStringList({QStringLiteral("eulaDialog"), QLatin1String(kMainWindowObjectName)}));
    QCOMPARE(mainWindows, 1);
    QCOMPARE(ReadStoredVersion(), QStringLiteral("2.0.0.17"));

    QCOMPARE(RunStartUp([](QDialog* dialog) { Click(dialog, kDecline); }, &mainWindows),
             QStringList({QLatin1String(kMainWindowObjectName)}));
    QCOMPARE(mainWindows, 1);
}

// Each row is one way of ending the agreement without agreeing, picked by number in the switch
// below.
void StartupTest::declineEndsWithoutWriting_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("Decline button") << 0;
    QTest::newRow("Esc") << 1;
    QTest::newRow("Enter on the opening focus") << 2;
    QTest::newRow("window closed") << 3;
}

// Row 2 presses Enter wherever focus starts, so the dialog's opening focus or default button must
// lead to declining, not agreeing.
void StartupTest::declineEndsWithoutWriting()
{
    QFETCH(int, way);
    const auto decline = [way](QDialog* dialog) {
        switch (way) {
        case 0:
            Click(dialog, kDecline);
            break;
        case 1:
            QTest::keyClick(dialog, Qt::Key_Escape);
            break;
        case 2:
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, Qt::Key_Return);
            break;
        default:
            dialog->close();
            break;
        }
    };
    // Starts at -1, so reading 0 afterwards proves RunStartUp wrote the count.
    int mainWindows = -1;
    QCOMPARE(RunStartUp(decline, &mainWindows), QStringList({QStringLiteral("eulaDialog")}));
    QCOMPARE(mainWindows, 0);
    QCOMPARE(ReadStoredVersion(), QString());
    // Declining must not even create the INI file.
    QVERIFY2(!SomethingStored(), "nothing may be written");

    // And the next start asks again.
    QCOMPARE(RunStartUp([](QDialog* dialog) { Click(dialog, kAgree); }, &mainWindows),
             QStringList({QStringLiteral("eulaDialog"), QLatin1String(kMainWindowObjectName)}));
}

// Agreeing still opens the main window although the version cannot be stored. Because nothing was
// saved, the second start asks again.
void StartupTest::failedWriteShowsAgreementAgain()
{
    QVERIFY(m_settings->MakeUnwritable());
    int mainWindows = 0;
    for (int start = 0; start < 2; ++start) {
        QCOMPARE(RunStartUp([](QDialog* dialog) { Click(dialog, kAgree); }, &mainWindows),
                 QStringList({QStringLiteral("eulaDialog"), QLatin1String(kMainWindowObjectName)}));
        QCOMPARE(mainWindows, 1);
    }
}

// The test holds slot 1 itself, so start-up runs as the second copy. The agreement caption must
// still be the bare title, without the " (2)" suffix the main window would get.
void StartupTest::agreementCaptionIsBareTitleInLaterCopies()
{
    fenrow::app::InstanceSlotLock first;
    QCOMPARE(fenrow::app::InstanceSlotLock::Claim(fenrow::app::InstanceSlotDirectory(), first),
             fenrow::app::SlotClaimResult::Claimed);
    QString caption;
    QStringList seen = RunStartUp([](QDialog* dialog) { Click(dialog, kDecline); }, nullptr, &caption);
    QCOMPARE(seen, QStringList({QStringLiteral("eulaDialog")}));
    QCOMPARE(caption, QStringLiteral("Tesmara Fenrowtool"));
}

// Start-up cannot claim a slot, so it ends before the agreement. No modal window is seen, no main
// window is created and nothing is stored.
void StartupTest::noSlotNoAgreementNoMainWindow()
{
    // The first slot's name is taken by something that cannot be opened.
    const fenrow::test::BlockedSlot blocked(fenrow::app::InstanceSlotDirectory(), 1);
    QVERIFY(blocked.Holds());
    int mainWindows = -1;
    QCOMPARE(RunStartUp([](QDialog* dialog) { Click(dialog, kAgree); }, &mainWindows), QStringList());
    QCOMPARE(mainWindows, 0);
    QCOMPARE(ReadStoredVersion(), QString());
}

// Each name is "mures" plus the language number in lower-case hexadecimal. For example, 3082 is
// 0xC0A, giving muresc0a.
void StartupTest::satelliteFileNames_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("name");
    QTest::newRow("English") << 1033 << QStringLiteral("mures409");
    QTest::newRow("Japanese") << 1041 << QStringLiteral("mures411");
    QTest::newRow("Chinese") << 2052 << QStringLiteral("mures804");
    QTest::newRow("Spanish") << 3082 << QStringLiteral("muresc0a");
    QTest::newRow("German") << 1031 << QStringLiteral("mures407");
}

void StartupTest::satelliteFileNames()
{
    QFETCH(int, language);
    QFETCH(QString, name);
    QCOMPARE(SatelliteFileName(language), name);
}

// While the Application lives, texts, the program icon and the window icon all come from the
// satellite. Once it is destroyed they go back to the built-in ones.
void StartupTest::completeSatelliteReplacesTextsAndIcon()
{
    QVERIFY(WriteFile(SatelliteFolder() + QStringLiteral("/mures411"),
                      SatelliteText(QStringLiteral("Satellite Title"), RedPngBase64())));
    {
        Application app;
        app.SetSatelliteDirectoryForTesting(SatelliteFolder());
        app.ApplyInterfaceLanguage(fp::kLangJapanese);
        QVERIFY(app.UsesSatellite());
        QCOMPARE(app.InterfaceLanguage(), fp::kLangJapanese);
        QCOMPARE(UiStrings().Language(), fp::kLangJapanese);
        QCOMPARE(Tr(Ids::kAppTitle), QStringLiteral("Satellite Title"));
        // The rest of the satellite's texts are used too: here English ones.
        QCOMPARE(Tr(Ids::kTooManyCopies), QStringLiteral("Up to 10 tools can be launched at the same time."));
        const QImage icon = ProgramIcon().pixmap(16).toImage();
        QCOMPARE(icon.pixelColor(8, 8), QColor(255, 0, 0));
        QCOMPARE(QApplication::windowIcon().pixmap(16).toImage().pixelColor(8, 8), QColor(255, 0, 0));
    }
    // The application object took its satellite with it.
    QCOMPARE(Tr(Ids::kAppTitle), QStringLiteral("Tesmara Fenrowtool"));
    QVERIFY(ProgramIcon().pixmap(16).toImage().pixelColor(8, 8) != QColor(255, 0, 0));
}

// Each row spoils the satellite in one way: missing, empty, a line without a tab, the line keyed
// 109 turned into a comment, a bad icon, the wrong name, a folder, or 5 MiB of padding. In every
// case the whole satellite must be dropped, not partly used.
void StartupTest::unusableSatelliteFallsBackToOwnResources_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    const QByteArray complete = SatelliteText(QStringLiteral("Satellite Title"));
    QByteArray missingText = complete;
    missingText.replace("\n109\t", "\n# 109\t");
    QTest::newRow("absent") << QString() << QByteArray();
    QTest::newRow("empty file") << QStringLiteral("mures409") << QByteArray();
    QTest::newRow("malformed line") << QStringLiteral("mures409") << complete + "a line without a tab\n";
    QTest::newRow("a text missing") << QStringLiteral("mures409") << missingText;
    QTest::newRow("icon not base64") << QStringLiteral("mures409") << complete + "satellite.icon\t!!!not base64!!!\n";
    QTest::newRow("icon not a PNG") << QStringLiteral("mures409")
                                    << complete + "satellite.icon\t" + QByteArray("GIF89a").toBase64() + '\n';
    QTest::newRow("another language's file") << QStringLiteral("mures411") << complete;
    QTest::newRow("upper-case name") << QStringLiteral("MURES409") << complete;
    QTest::newRow("a folder") << QStringLiteral("mures409/") << QByteArray();
    QTest::newRow("far too large") << QStringLiteral("mures409") << complete + QByteArray(5 * 1024 * 1024, '#');
}

void StartupTest::unusableSatelliteFallsBackToOwnResources()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
#ifdef _WIN32
    if (fileName == QLatin1String("MURES409"))
        QSKIP("Windows file names ignore case: MURES409 is the English satellite file");
#endif
    // A trailing slash makes the row create a folder under that name instead of writing a file.
    if (fileName.endsWith(QLatin1Char('/')))
        QVERIFY(QDir().mkpath(SatelliteFolder() + QLatin1Char('/') + fileName));
    else if (!fileName.isEmpty())
        QVERIFY(WriteFile(SatelliteFolder() + QLatin1Char('/') + fileName, content));

    Application app;
    app.SetSatelliteDirectoryForTesting(SatelliteFolder());
    app.ApplyInterfaceLanguage(fp::kLangEnglish);
    // The built-in English texts and a non-null built-in icon must be in effect.
    QVERIFY(!app.UsesSatellite());
    QCOMPARE(Tr(Ids::kAppTitle), QStringLiteral("Tesmara Fenrowtool"));
    QCOMPARE(Tr(Ids::kAboutTitle), QStringLiteral("About Tesmara Fenrowtool"));
    QVERIFY(!ProgramIcon().isNull());
}

// A locale without its own table, pt_BR here, falls back to English. The last row adds a satellite
// for Japanese.
void StartupTest::languageComesFromTheEnvironment_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("satellite");
    QTest::newRow("German") << QStringLiteral("de_DE.UTF-8") << fp::kLangGerman << false;
    QTest::newRow("English") << QStringLiteral("en_US.UTF-8") << fp::kLangEnglish << false;
    QTest::newRow("French") << QStringLiteral("fr_FR.UTF-8") << fp::kLangFrench << false;
    QTest::newRow("Italian") << QStringLiteral("it_IT.UTF-8") << fp::kLangItalian << false;
    QTest::newRow("Japanese") << QStringLiteral("ja_JP.UTF-8") << fp::kLangJapanese << false;
    QTest::newRow("Chinese") << QStringLiteral("zh_CN.UTF-8") << fp::kLangChinese << false;
    QTest::newRow("Spanish") << QStringLiteral("es_ES.UTF-8") << fp::kLangSpanish << false;
    QTest::newRow("not carried: English") << QStringLiteral("pt_BR.UTF-8") << fp::kLangEnglish << false;
    QTest::newRow("Japanese with satellite") << QStringLiteral("ja_JP.UTF-8") << fp::kLangJapanese << true;
}

// The language is read from the process environment, so a child probe is run. All four locale
// variables are set to the same locale so that none of them can override the chosen one.
void StartupTest::languageComesFromTheEnvironment()
{
    QFETCH(QString, locale);
    QFETCH(int, language);
    QFETCH(bool, satellite);
    if (satellite) {
        QVERIFY(WriteFile(SatelliteFolder() + QLatin1Char('/') + SatelliteFileName(language),
                          SatelliteText(QStringLiteral("Satellite Title"))));
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        environment.insert(QLatin1String(name), locale);
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start(QStringLiteral(APP_PROBE_PATH), {QStringLiteral("language"), SatelliteFolder()});
    QVERIFY(probe.waitForFinished(30000));
    QCOMPARE(probe.exitCode(), 0);
    // Windows' standard output is in text mode: CR LF.
    const QStringList lines =
        QString::fromUtf8(probe.readAllStandardOutput()).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    // Output ending in a newline splits into an empty last entry, so three printed lines give at
    // least three entries.
    QVERIFY(lines.size() >= 3);

    QCOMPARE(lines[0], QStringLiteral("language %1 satellite %2").arg(language).arg(satellite ? 1 : 0));
    const StringTable& own = StringTable::ForLanguage(language);
    QCOMPARE(lines[1], QStringLiteral("title ") +
                           (satellite ? QStringLiteral("Satellite Title") : FromBytes(own.Get(Ids::kAppTitle))));
    // The satellite here carries the English texts; our own tables their own.
    const StringTable& texts = satellite ? StringTable::ForLanguage(fp::kLangEnglish) : own;
    QCOMPARE(lines[2], QStringLiteral("message109 ") + FromBytes(texts.Get(Ids::kTooManyCopies)));
}

// Two slots held before start-up make it the third copy, so the caption gains " (3)".
void StartupTest::startUpRunsTheMemoryCardMainWindow_data()
{
    QTest::addColumn<int>("copiesBefore");
    QTest::addColumn<QString>("caption");
    QTest::newRow("first copy") << 0 << QStringLiteral("Tesmara Fenrowtool");
    QTest::newRow("third copy") << 2 << QStringLiteral("Tesmara Fenrowtool (3)");
}

// No factory is set, so the real main window class is built. The answerer must see no modal window
// at all, because the stored version skips the agreement.
void StartupTest::startUpRunsTheMemoryCardMainWindow()
{
    QFETCH(int, copiesBefore);
    QFETCH(QString, caption);
    // Only the first copiesBefore locks are claimed. They hold their slots until the test returns.
    fenrow::app::InstanceSlotLock others[2];
    for (int i = 0; i < copiesBefore; ++i) {
        QCOMPARE(fenrow::app::InstanceSlotLock::Claim(fenrow::app::InstanceSlotDirectory(), others[i]),
                 fenrow::app::SlotClaimResult::Claimed);
    }
    // Storing the version start-up writes on agreeing means the agreement is not shown.
    QVERIFY(WriteStoredVersion(QStringLiteral("2.0.0.17")));

    ModalAnswerer answerer;
    MainWindowCloser closer;
    Application app;
    app.SetSatelliteDirectoryForTesting(SatelliteFolder());
    QVERIFY(!app.InitInstance());
    QCOMPARE(closer.m_seen, QStringList({QLatin1String(kMainWindowObjectName)}));
    QCOMPARE(closer.m_className, QStringLiteral("MainWindow"));
    QCOMPARE(closer.m_title, caption);
    // Not modal: the log window, which has no parent, must take input while
    // the main window is open.
    QVERIFY(!closer.m_modal);
    QCOMPARE(answerer.SeenObjectNames(), QStringList());
}

void StartupTest::executableStartsAndHoldsTheFirstSlot()
{
    // The slot variable set in init() is part of the system environment here, so the child claims
    // in this test's slot folder.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), ConfigFolder());
#ifndef _WIN32
    // Windows keeps the test's own platform: Qt for Windows has no offscreen one.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
#endif
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(FENROWTOOL_PATH), {});
    QVERIFY(program.waitForStarted(10000));

    // The guard kills and reaps the program on every way out of the test, including a failed check
    // returning early.
    const auto stop = qScopeGuard([&program] {
        program.kill();
        program.waitForFinished(10000);
    });

    // Only the copy in slot 1 listens; the program then waits in the
    // agreement. Probing the slot files instead would race with its claim.
    bool listening = false;
    // Up to 300 attempts, each waiting up to 100 ms for a connection plus 50 ms between attempts:
    // about 45 seconds at most.
    for (int attempt = 0; attempt < 300 && !listening; ++attempt) {
        QVERIFY2(program.state() == QProcess::Running, "the program ended on its own");
        QLocalSocket socket;
        socket.connectToServer(FirstCopyServerName());
        listening = socket.waitForConnected(100);
        if (!listening)
            QTest::qWait(50);
    }
    QVERIFY(listening);

    fenrow::app::InstanceSlotLock lock;
    QCOMPARE(fenrow::app::InstanceSlotLock::Claim(fenrow::app::InstanceSlotDirectory(), lock),
             fenrow::app::SlotClaimResult::Claimed);
    // Getting slot 2 proves the program still holds slot 1 while it waits in the agreement, having
    // stored nothing.
    QCOMPARE(lock.Instance(), 2);
    QCOMPARE(program.state(), QProcess::Running);
    QCOMPARE(ReadStoredVersion(), QString());
}

// QTEST_MAIN supplies main() and the application object the widget tests need. The moc include is
// required because StartupTest is a Q_OBJECT declared in this .cpp.
QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
