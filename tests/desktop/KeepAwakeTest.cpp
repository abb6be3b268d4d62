// The keep-awake service against fake system services on a private bus
// daemon: a sleep-only inhibitor is held from the first poke to the release,
// the power-management inhibit stands in where logind is missing, and a bus
// that is slow to answer never holds up the calling (window) thread.
#include "gui/platform/KeepAwake.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <poll.h>
#include <unistd.h>

namespace {

// Name under which the test's own connection to the private daemon is registered. The fakes are
// exported on it, and a delayed Inhibit reply looks the connection up again by this name to send
// itself.
constexpr char kFakeConnection[] = "fake-services";

// logind's manager, as far as Inhibit goes. Each inhibitor is a pipe whose
// write end is handed out; the read end tells when every copy is closed.
class FakeLogin : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    // Closing every recorded read end leaves any write end still held elsewhere with no reader;
    // the pipes then need nothing more from this object.
    ~FakeLogin() override
    {
        for (int fd : m_readEnds)
            ::close(fd);
    }

    // One entry per Inhibit call, built as "what|mode|who|why". The fields are not in argument
    // order, so an expected entry lists the mode second and the caller's name third.
    QStringList m_calls;
    // Read ends in call order. back() belongs to the newest inhibitor, and it is the only one
    // NewestHeld looks at.
    std::vector<int> m_readEnds;
    // Zero answers Inhibit at once. A positive value holds the reply back that many milliseconds,
    // so the bus looks slow to the caller.
    int m_replyDelayMs = 0;

    // True while the newest inhibitor still has an open copy somewhere.
    bool NewestHeld() const
    {
        // Before any Inhibit call there is no inhibitor, so nothing counts as held.
        if (m_readEnds.empty())
            return false;
        // A zero-timeout poll returns 0 while every write end is still open. Once the last copy
        // closes, the read end reports a hang-up, poll returns 1, and the inhibitor counts as
        // released.
        pollfd entry{m_readEnds.back(), POLLIN, 0};
        return ::poll(&entry, 1, 0) == 0;
    }

public slots:
    // Exported through ExportAllSlots. Each call makes a fresh pipe, records the call and the read
    // end, and answers with the write end as the inhibitor's descriptor.
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why, const QString& mode)
    {
        m_calls.append(what + QLatin1Char('|') + mode + QLatin1Char('|') + who + QLatin1Char('|') + why);
        int ends[2] = {-1, -1};
        // If no pipe can be made, nothing is recorded and an empty descriptor goes back, so
        // NewestHeld keeps answering about the previous inhibitor.
        if (::pipe(ends) != 0)
            return {};
        m_readEnds.push_back(ends[0]);
        // The local write end is closed next, so only copies that come from the reply keep the
        // pipe open.
        QDBusUnixFileDescriptor handed(ends[1]);  // holds its own copy
        ::close(ends[1]);
        if (m_replyDelayMs > 0) {
            // With a delayed reply the returned value is discarded. The answer has to be built
            // now, because message() refers to the call being handled only while that call is
            // running.
            setDelayedReply(true);
            const QDBusMessage reply = message().createReply(QVariant::fromValue(handed));
            // The lambda owns a copy of the reply, and the reply's descriptor copy with it.
            // NewestHeld is therefore already true while the answer is still waiting here.
            QTimer::singleShot(m_replyDelayMs, this,
                               [reply] { QDBusConnection(QLatin1String(kFakeConnection)).send(reply); });
            return {};
        }
        return handed;
    }
};

// The session's power-management inhibit, for desktops without logind.
class FakePower : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.PowerManagement.Inhibit")

public:
    // Cookies granted and not yet given back, in the order they were granted.
    QList<uint> m_held;
    // Incremented before each use, so the first cookie handed out is 42 and the next is 43.
    uint m_next = 41;

public slots:
    // Every call adds a new cookie, so a second Inhibit without an UnInhibit would make m_held
    // hold two entries.
    uint Inhibit(const QString& application, const QString& reason)
    {
        Q_UNUSED(application);
        Q_UNUSED(reason);
        m_held.append(++m_next);
        return m_next;
    }
    // removeAll drops every equal entry. A cookie that is not held leaves the list as it was.
    void UnInhibit(uint cookie) { m_held.removeAll(cookie); }
};

}  // namespace

// Every case gets fresh fakes from init, exports only those it needs, and leaves the bus with no
// fake names and objects through cleanup.
class KeepAwakeTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void firstPokeTakesSleepOnlyBlockInhibitor();
    void furtherPokesKeepTheOneInhibitor();
    void releaseClosesTheInhibitor();
    void nextRunTakesANewInhibitor();
    void destroyingReleases();
    void slowBusDoesNotHoldUpTheCaller();
    void powerManagementStandsInWithoutLogin();
    void noServiceMeansNothingHeld();

private:
    // Looks up the connection opened in initTestCase by its name. It is usable only after that
    // call has succeeded.
    QDBusConnection Fake() const { return QDBusConnection(QLatin1String(kFakeConnection)); }
    void OfferLogin();
    void OfferPower();

    // The temporary folder holds the daemon's socket, and the folder is removed when the fixture
    // is destroyed.
    QTemporaryDir m_folder;
    QProcess m_daemon;
    // Owned raw pointers, created in init and deleted in cleanup only after the bus no longer
    // exports them.
    FakeLogin* m_login = nullptr;
    FakePower* m_power = nullptr;
};

void KeepAwakeTest::initTestCase()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        QSKIP("dbus-daemon is not installed (scripts/install-deps.sh desktop)");
    QVERIFY(m_folder.isValid());
    const QString address = QStringLiteral("unix:path=") + m_folder.filePath(QStringLiteral("bus"));
    // --nofork keeps the daemon as the child that QProcess can terminate. --print-address=1 writes
    // its address to stdout once it listens.
    m_daemon.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                            QStringLiteral("--address=") + address, QStringLiteral("--print-address=1")});
    QVERIFY(m_daemon.waitForStarted(5000));
    // A readable line means the daemon has printed its address, so it is listening before anything
    // tries to connect.
    QTRY_VERIFY_WITH_TIMEOUT(m_daemon.canReadLine(), 5000);
    // Both buses of the program under test are this one daemon; the
    // variables are read when a bus is first used.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toUtf8());
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    // A connection apart from the program's default buses, so the fake service names are owned by
    // a different client from the one calling them.
    QVERIFY(QDBusConnection::connectToBus(address, QLatin1String(kFakeConnection)).isConnected());
}

void KeepAwakeTest::cleanupTestCase()
{
    // Disconnecting before the daemon is terminated avoids any further use of a connection to a
    // daemon that has gone.
    QDBusConnection::disconnectFromBus(QLatin1String(kFakeConnection));
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }
}

void KeepAwakeTest::init()
{
    m_login = new FakeLogin;
    m_power = new FakePower;
}

void KeepAwakeTest::cleanup()
{
    QDBusConnection fake = Fake();
    // Both objects and both names are unregistered even when a case offered only one of them;
    // unregistering something absent just fails quietly. This also happens before the delete, so
    // no call can reach a deleted fake.
    fake.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
    fake.unregisterObject(QStringLiteral("/org/freedesktop/PowerManagement/Inhibit"));
    fake.unregisterService(QStringLiteral("org.freedesktop.login1"));
    fake.unregisterService(QStringLiteral("org.freedesktop.PowerManagement"));
    delete m_login;
    delete m_power;
}

void KeepAwakeTest::OfferLogin()
{
    QDBusConnection fake = Fake();
    // ExportAllSlots makes Inhibit callable. registerService then claims the well-known name that
    // the keep-awake code calls.
    QVERIFY(fake.registerObject(QStringLiteral("/org/freedesktop/login1"), m_login, QDBusConnection::ExportAllSlots));
    QVERIFY(fake.registerService(QStringLiteral("org.freedesktop.login1")));
}

void KeepAwakeTest::OfferPower()
{
    QDBusConnection fake = Fake();
    QVERIFY(fake.registerObject(QStringLiteral("/org/freedesktop/PowerManagement/Inhibit"), m_power,
                                QDBusConnection::ExportAllSlots));
    QVERIFY(fake.registerService(QStringLiteral("org.freedesktop.PowerManagement")));
}

void KeepAwakeTest::firstPokeTakesSleepOnlyBlockInhibitor()
{
    OfferLogin();
    std::unique_ptr<KeepAwake> keepAwake = CreateSystemKeepAwake();
    // Poke returns before the bus call is made, so the results below are awaited with QTRY.
    keepAwake->Poke();
    QTRY_COMPARE_WITH_TIMEOUT(m_login->m_calls.size(), 1, 5000);
    // Sleep only: the screen saver and the lock stay as the user set them.
    QCOMPARE(m_login->m_calls.constFirst(),
             QStringLiteral("sleep|block|Tesmara Fenrowtool|Camera operation in progress"));
    // NewestHeld becomes true once an answer has been built and some copy of the descriptor is
    // still open.
    QTRY_VERIFY_WITH_TIMEOUT(m_login->NewestHeld(), 5000);
    QVERIFY(m_power->m_held.isEmpty());
}

void KeepAwakeTest::furtherPokesKeepTheOneInhibitor()
{
    OfferLogin();
    std::unique_ptr<KeepAwake> keepAwake = CreateSystemKeepAwake();
    keepAwake->Poke();
    QTRY_VERIFY_WITH_TIMEOUT(m_login->NewestHeld(), 5000);
    keepAwake->Poke();
    keepAwake->Poke();
    // The wait gives any extra Inhibit call from the two later Pokes time to arrive; the count
    // must stay at one.
    QTest::qWait(300);
    QCOMPARE(m_login->m_calls.size(), 1);
    QVERIFY(m_login->NewestHeld());
}

void KeepAwakeTest::releaseClosesTheInhibitor()
{
    OfferLogin();
    std::unique_ptr<KeepAwake> keepAwake = CreateSystemKeepAwake();
    keepAwake->Poke();
    QTRY_VERIFY_WITH_TIMEOUT(m_login->NewestHeld(), 5000);
    keepAwake->Release();
    // Releasing closes the descriptor rather than calling the service again, so the call count
    // stays at one.
    QTRY_VERIFY_WITH_TIMEOUT(!m_login->NewestHeld(), 5000);
    QCOMPARE(m_login->m_calls.size(), 1);
}

void KeepAwakeTest::nextRunTakesANewInhibitor()
{
    OfferLogin();
    std::unique_ptr<KeepAwake> keepAwake = CreateSystemKeepAwake();
    keepAwake->Poke();
    QTRY_VERIFY_WITH_TIMEOUT(m_login->NewestHeld(), 5000);
    keepAwake->Release();
    QTRY_VERIFY_WITH_TIMEOUT(!m_login->NewestHeld(), 5000);
    keepAwake->Poke();
    QTRY_COMPARE_WITH_TIMEOUT(m_login->m_calls.size(), 2, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(m_login->NewestHeld(), 5000);
}

void KeepAwakeTest::destroyingReleases()
{
    OfferLogin();
    std::unique_ptr<KeepAwake> keepAwake = CreateSystemKeepAwake();
    keepAwake->Poke();
    QTRY_VERIFY_WITH_TIMEOUT(m_login->NewestHeld(), 5000);
    keepAwake.reset();
    // Checked without QTRY: the descriptor must already be closed when the destructor returns.
    QVERIFY(!m_login->NewestHeld());
}

void KeepAwakeTest::slowBusDoesNotHoldUpTheCaller()
{
    OfferLogin();
    // 1500 ms against the 100 ms bound below, so any wait for the reply would fail the timing
    // check.
    m_login->m_replyDelayMs = 1500;
    std::unique_ptr<KeepAwake> keepAwake = CreateSystemKeepAwake();
    QElapsedTimer clock;
    clock.start();
    keepAwake->Poke();
    keepAwake->Poke();
    // Both Pokes must return well before the 1500 ms reply arrives.
    QVERIFY2(clock.elapsed() < 100, qPrintable(QString::number(clock.elapsed())));
    QTRY_VERIFY_WITH_TIMEOUT(m_login->NewestHeld(), 5000);
    clock.restart();
    // NewestHeld was already true while the delayed reply held its copy, so this Release can come
    // before the answer reaches the caller. The inhibitor must still be closed once the answer
    // arrives.
    keepAwake->Release();
    QVERIFY2(clock.elapsed() < 100, qPrintable(QString::number(clock.elapsed())));
    QTRY_VERIFY_WITH_TIMEOUT(!m_login->NewestHeld(), 5000);
}

void KeepAwakeTest::powerManagementStandsInWithoutLogin()
{
    // Only the power-management name is offered. The login name is absent on the bus.
    OfferPower();
    std::unique_ptr<KeepAwake> keepAwake = CreateSystemKeepAwake();
    keepAwake->Poke();
    QTRY_COMPARE_WITH_TIMEOUT(m_power->m_held.size(), 1, 5000);
    keepAwake->Poke();
    QTest::qWait(300);
    // A second Poke while a cookie is held asks for no further cookie.
    QCOMPARE(m_power->m_held.size(), 1);
    keepAwake->Release();
    QTRY_VERIFY_WITH_TIMEOUT(m_power->m_held.isEmpty(), 5000);
}

void KeepAwakeTest::noServiceMeansNothingHeld()
{
    // Neither fake is exported, so Poke, Release and destruction must all go through without any
    // service to call.
    std::unique_ptr<KeepAwake> keepAwake = CreateSystemKeepAwake();
    keepAwake->Poke();
    QTest::qWait(300);
    keepAwake->Release();
    keepAwake.reset();
    // m_login and m_power still exist here because init creates them whether or not they are
    // exported.
    QVERIFY(m_login->m_calls.isEmpty());
    QVERIFY(m_power->m_held.isEmpty());
}

// A guiless test main gives the QCoreApplication and event loop that QTRY, qWait and the fakes'
// timers need.
QTEST_GUILESS_MAIN(KeepAwakeTest)
#include "KeepAwakeTest.moc"
