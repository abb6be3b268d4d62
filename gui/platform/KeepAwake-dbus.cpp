#include "gui/platform/KeepAwake.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QString>
#include <QTimer>

namespace {

constexpr char kScreenSaverService[] = "org.freedesktop.ScreenSaver";
constexpr char kScreenSaverPath[] = "/org/freedesktop/ScreenSaver";
constexpr char kPowerService[] = "org.freedesktop.PowerManagement";
constexpr char kPowerPath[] = "/org/freedesktop/PowerManagement/Inhibit";
constexpr char kPowerInterface[] = "org.freedesktop.PowerManagement.Inhibit";

// Each poke is one user-activity signal, the nearest equivalent of resetting
// the idle countdown once. Where only the power-management service exists, a
// poke holds an inhibition for a little longer than the 30-second poke period,
// so a run keeps it alive and it lapses soon after the run's last poke.
constexpr int kInhibitHoldMs = 45000;

class CDBusKeepAwake : public IKeepAwake
{
public:
    CDBusKeepAwake()
    {
        m_release.setSingleShot(true);
        m_release.setInterval(kInhibitHoldMs);
        QObject::connect(&m_release, &QTimer::timeout, &m_release, [this] { ReleaseInhibit(); });
    }
    ~CDBusKeepAwake() override { ReleaseInhibit(); }

    void Poke() override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return;
        QDBusConnectionInterface* names = bus.interface();
        if (names && names->isServiceRegistered(QString::fromLatin1(kScreenSaverService))) {
            const QDBusMessage call = QDBusMessage::createMethodCall(
                QString::fromLatin1(kScreenSaverService), QString::fromLatin1(kScreenSaverPath),
                QString::fromLatin1(kScreenSaverService), QStringLiteral("SimulateUserActivity"));
            bus.call(call, QDBus::NoBlock);
            return;
        }
        if (names && names->isServiceRegistered(QString::fromLatin1(kPowerService))) {
            ReleaseInhibit();
            QDBusMessage call = QDBusMessage::createMethodCall(
                QString::fromLatin1(kPowerService), QString::fromLatin1(kPowerPath),
                QString::fromLatin1(kPowerInterface), QStringLiteral("Inhibit"));
            call << QStringLiteral("Tesmara Fenrowtool") << QStringLiteral("Camera operation in progress");
            const QDBusMessage reply = bus.call(call, QDBus::Block, 2000);
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                m_nCookie = reply.arguments().constFirst().toUInt();
            m_release.start();
        }
    }

private:
    void ReleaseInhibit()
    {
        if (!m_nCookie)
            return;
        QDBusMessage call = QDBusMessage::createMethodCall(
            QString::fromLatin1(kPowerService), QString::fromLatin1(kPowerPath),
            QString::fromLatin1(kPowerInterface), QStringLiteral("UnInhibit"));
        call << m_nCookie;
        QDBusConnection::sessionBus().call(call, QDBus::NoBlock);
        m_nCookie = 0;
    }

    unsigned m_nCookie = 0;
    QTimer m_release;
};

}  // namespace

std::unique_ptr<IKeepAwake> CreateSystemKeepAwake()
{
    return std::make_unique<CDBusKeepAwake>();
}
