#include "gui/app/Application.h"

#include "core/app/Version.h"
#include "core/res/StringIds.h"
#include "core/res/StringTable.h"
#include "gui/app/AgreementDialog.h"
#include "gui/app/FirstCopy.h"
#include "gui/app/QtTranslations.h"
#include "gui/app/StoredVersion.h"
#include "gui/common/InstanceSuffix.h"
#include "gui/common/ProgramIcon.h"
#include "gui/common/UiStrings.h"
#include "gui/common/WarningBox.h"
#include "gui/common/WindowPlacement.h"
#include "gui/main/MainWindow.h"
#include "gui/main/MainWindowName.h"

#include <QApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QScreen>

namespace {

Application* g_app = nullptr;

}  // namespace

QString GetInstanceSuffix()
{
    return g_app ? g_app->GetInstanceSuffix() : QString();
}

int GetInstanceNumber()
{
    return g_app ? g_app->m_instance : 0;
}

Application::Application() : m_mainWindowFactory([] { return std::make_unique<MainWindow>(); })
{
    g_app = this;
}

Application::~Application()
{
    // The windows' text table must not outlive the satellite that holds it.
    if (m_satellite) {
        SetUiStrings(StringTable::ForLanguage(m_language));
        SetProgramIcon(QIcon());
    }
    if (g_app == this)
        g_app = nullptr;
}

Application* Application::Current()
{
    return g_app;
}

bool Application::InitInstance()
{
    ApplyInterfaceLanguage(UiLanguageFromSystemLocale());

    if (!ClaimInstanceSlot())
        return false;

    // The agreement is asked again only when the major or minor number
    // changed; a missing or malformed stored version counts as changed.
    const QString fileVersion = QString::fromStdString(fenrow::app::GetFileVersionString());
    if (fenrow::app::CompareVersion(ToBytes(ReadStoredVersion()), ToBytes(fileVersion), 2) != 0) {
        AgreementDialog agreement(m_language);
        if (agreement.exec() != QDialog::Accepted)
            return false;
        // A failed write only means the agreement is shown again next time.
        (void)WriteStoredVersion(fileVersion);
    }

    if (!m_mainWindowFactory)
        return false;
    std::unique_ptr<QDialog> mainWindow = m_mainWindowFactory();
    if (!mainWindow)
        return false;
    mainWindow->setObjectName(QLatin1String(kMainWindowObjectName));
    PlaceMainWindow(*mainWindow);
    // Shown, not run with exec(): a window run with exec() is modal to the
    // whole program, and the log window, which has no parent, could then
    // take no click or key while the main window is open. The questions and
    // boxes stay modal while they are up. The loop ends when the main
    // window closes; closing the log window alone ends nothing.
    QApplication::setQuitOnLastWindowClosed(false);
    QEventLoop loop;
    QObject::connect(mainWindow.get(), &QDialog::finished, &loop, &QEventLoop::quit);
    mainWindow->show();
    if (mainWindow->isVisible())
        loop.exec();
    return false;
}

void Application::ApplyInterfaceLanguage(int languageId)
{
    m_language = languageId;
    const QString directory =
        m_satelliteDirectory.isEmpty() ? QCoreApplication::applicationDirPath() : m_satelliteDirectory;
    // The new table goes in before the old satellite is dropped, so the
    // windows never see a dangling one.
    std::optional<SatelliteResources> satellite = LoadSatellite(directory, languageId);
    if (satellite) {
        std::optional<SatelliteResources> previous = std::move(m_satellite);
        m_satellite = std::move(satellite);
        SetUiStrings(m_satellite->strings);
        SetProgramIcon(m_satellite->icon);
    } else {
        SetUiStrings(StringTable::ForLanguage(languageId));
        SetProgramIcon(QIcon());
        m_satellite.reset();
    }
    QApplication::setWindowIcon(ProgramIcon());
    // Standard buttons of message boxes and file dialogs in the same language;
    // without a catalogue they keep Qt's English texts.
    (void)InstallQtTranslations(languageId);
}

bool Application::ClaimInstanceSlot()
{
    using fenrow::app::SlotClaimResult;
    const SlotClaimResult result =
        fenrow::app::InstanceSlotLock::Claim(fenrow::app::InstanceSlotDirectory(), m_slotLock);
    if (result == SlotClaimResult::Claimed) {
        m_instance = m_slotLock.Instance();
        if (m_instance == 1) {
            m_firstCopy = std::make_unique<FirstCopyListener>();
            // Without the socket a refused copy cannot bring this one
            // forward; that is no reason not to run.
            (void)m_firstCopy->Listen();
        }
        return true;
    }
    if (result == SlotClaimResult::AllTaken) {
        // Shown before any window exists, so it has no owner.
        ShowWarningBox(nullptr, Tr(Ids::kAppTitle), Tr(Ids::kTooManyCopies), QStringLiteral("tooManyCopiesMessage"));
        (void)AskFirstCopyToComeForward();  // this copy ends whether or not one answered
    }
    return false;
}

void Application::PlaceMainWindow(QWidget& window) const
{
    const QScreen* screen = window.screen();
    if (!screen)
        return;
    // Before the first show there is no frame yet; the title bar is about
    // two lines of text high, and each further copy steps down by that much
    // so that its caption shows below the one before.
    const int titleBar = 2 * QFontMetrics(window.font()).height();
    const QSize frame = window.size() + QSize(0, titleBar);
    window.move(MainWindowPosition(screen->availableGeometry(), frame, m_instance, titleBar));
}

QString Application::GetInstanceSuffix() const
{
    return QString::fromStdString(fenrow::app::FormatInstanceSuffix(m_instance));
}
