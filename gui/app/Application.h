#pragma once

#include "core/app/InstanceSlots.h"
#include "gui/app/Satellite.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class FirstCopyListener;

// The application object: start-up, the instance slot and the resources of
// the interface language. One exists while the program runs (main() makes
// it after the QApplication); it keeps the slot until it is destroyed.
class Application
{
public:
    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The application object, or null when none exists.
    static Application* Current();

    // Start-up: interface language, instance slot, agreement when the stored
    // version calls for it, then the main window, shown (not modal) with an
    // event loop of its own. Returns when
    // the main window has closed, or earlier when start-up ends (no slot,
    // agreement declined). Always false: there is nothing to run after it.
    bool InitInstance();

    // The user's interface language with its resources: the satellite file
    // beside the executable when there is a usable one, our own otherwise.
    void ApplyInterfaceLanguage(int languageId);
    int InterfaceLanguage() const { return m_language; }
    bool UsesSatellite() const { return m_satellite.has_value(); }

    // Claims the lowest free instance slot and sets m_instance. When all
    // ten are taken: message 109, then the first copy is asked to come
    // forward; false. A slot that cannot be opened: false, silently.
    [[nodiscard]] bool ClaimInstanceSlot();
    QString GetInstanceSuffix() const;
    // The listener of the first copy; null in the other copies.
    FirstCopyListener* FirstCopy() const { return m_firstCopy.get(); }

    // Test seams, never used by the program.
    //
    // The main window start-up runs, in place of the memory-card main window
    // (tests run start-up against windows of their own).
    using MainWindowFactory = std::function<std::unique_ptr<QDialog>()>;
    void SetMainWindowFactoryForTesting(MainWindowFactory factory) { m_mainWindowFactory = std::move(factory); }
    // Where the satellite file is looked for, in place of the executable's
    // folder.
    void SetSatelliteDirectoryForTesting(const QString& directory) { m_satelliteDirectory = directory; }

    // 1 to 10 once a slot is claimed; 0 before.
    int m_instance = 0;

private:
    // The first position of the main window: on the screen, clear of the
    // other copies' windows (see MainWindowPosition).
    void PlaceMainWindow(QWidget& window) const;

    int m_language = 0;
    QString m_satelliteDirectory;
    std::optional<SatelliteResources> m_satellite;
    fenrow::app::InstanceSlotLock m_slotLock;
    std::unique_ptr<FirstCopyListener> m_firstCopy;
    MainWindowFactory m_mainWindowFactory;
};
