#include "tests/support/BlockedSlot.h"
#include "tests/support/ModalAnswerer.h"

#include "core/app/InstanceSlots.h"
#include "core/res/StringIds.h"
#include "gui/app/Application.h"
#include "gui/common/InstanceSuffix.h"
#include "gui/common/UiStrings.h"

#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

using fenrow::test::ModalAnswerer;

// Copies of the program are real processes (app_probe) sharing a slot folder
// of the test's own; the test process itself plays the copy that starts last.
class InstanceSlotTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void eleventhCopyIsRefusedAndBringsTheFirstForward();
    void slotOfAnEndedCopyIsTakenAgain();
    void slotThatCannotBeOpenedEndsTheClaimSilently();

private:
    // Starts a copy and returns its slot number (0 when it was refused).
    int StartCopy();
    QString SlotFile(int position) const;

    std::unique_ptr<QTemporaryDir> m_folder;
    std::vector<std::unique_ptr<QProcess>> m_copies;
};

void InstanceSlotTest::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    qputenv(fenrow::app::kSlotDirectoryVariable, QFile::encodeName(m_folder->filePath(QStringLiteral("slots"))));
}

void InstanceSlotTest::cleanup()
{
    for (auto& copy : m_copies) {
        copy->kill();
        copy->waitForFinished(5000);
    }
    m_copies.clear();
    m_folder.reset();
}

namespace {

QByteArray ReadLine(QProcess& process)
{
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(10000))
            return {};
    }
    return process.readLine().trimmed();
}

}  // namespace

int InstanceSlotTest::StartCopy()
{
    auto copy = std::make_unique<QProcess>();
    copy->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    copy->start(QStringLiteral(APP_PROBE_PATH), {QStringLiteral("slot")});
    if (!copy->waitForStarted(10000))
        return -1;
    const QByteArray line = ReadLine(*copy);
    m_copies.push_back(std::move(copy));
    if (line.startsWith("slot "))
        return line.mid(5).toInt();
    return 0;
}

QString InstanceSlotTest::SlotFile(int position) const
{
    return m_folder->filePath(QStringLiteral("slots/") +
                              QString::fromLatin1(fenrow::app::kInstanceSlotNames[position - 1].data()) +
                              QStringLiteral(".lock"));
}

void InstanceSlotTest::eleventhCopyIsRefusedAndBringsTheFirstForward()
{
    for (int position = 1; position <= fenrow::app::kInstanceSlotCount; ++position)
        QCOMPARE(StartCopy(), position);

    ModalAnswerer answerer;
    const ModalAnswerer::Answered tooMany = answerer.AnswerMessageBox(QMessageBox::Ok);

    Application app;
    QVERIFY(!app.ClaimInstanceSlot());
    QCOMPARE(app.m_instance, 0);
    QCOMPARE(answerer.Seen().size(), 1);
    QVERIFY(tooMany.Done());
    QCOMPARE(tooMany->className, QStringLiteral("QMessageBox"));
    QCOMPARE(tooMany->text, Tr(Ids::kTooManyCopies));
    QCOMPARE(tooMany->text, QStringLiteral("Up to 10 tools can be launched at the same time."));
    QCOMPARE(tooMany->title, Tr(Ids::kAppTitle));
    QCOMPARE(tooMany->icon, QMessageBox::Warning);
    QCOMPARE(tooMany->buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

    // The first copy was minimised; it restores its window on the request.
    QProcess& first = *m_copies.front();
    QCOMPARE(ReadLine(first), QByteArray("came-forward minimized=0 visible=1"));

    // Nobody gave up a slot: all ten copies still run.
    for (auto& copy : m_copies)
        QCOMPARE(copy->state(), QProcess::Running);
}

void InstanceSlotTest::slotOfAnEndedCopyIsTakenAgain()
{
    QCOMPARE(StartCopy(), 1);
    QCOMPARE(StartCopy(), 2);
    QCOMPARE(StartCopy(), 3);

    // The copy in slot 2 ends abruptly, without any chance to clean up.
    m_copies[1]->kill();
    QVERIFY(m_copies[1]->waitForFinished(10000));

    Application app;
    QVERIFY(app.ClaimInstanceSlot());
    QCOMPARE(app.m_instance, 2);
    QCOMPARE(GetInstanceNumber(), 2);
    QCOMPARE(GetInstanceSuffix(), QStringLiteral(" (2)"));

    // A copy that ends normally frees its slot as well.
    m_copies[2]->closeWriteChannel();
    QVERIFY(m_copies[2]->waitForFinished(10000));
    QCOMPARE(m_copies[2]->exitCode(), 0);
    QCOMPARE(StartCopy(), 3);
    QCOMPARE(StartCopy(), 4);
}

void InstanceSlotTest::slotThatCannotBeOpenedEndsTheClaimSilently()
{
    QCOMPARE(StartCopy(), 1);
    // Slot 2's name exists but cannot be opened.
    const fenrow::test::BlockedSlot blocked(fenrow::app::InstanceSlotDirectory(), 2);
    QVERIFY(blocked.Holds());

    ModalAnswerer answerer([](QWidget* modal) { modal->close(); });
    Application app;
    QVERIFY(!app.ClaimInstanceSlot());
    QCOMPARE(app.m_instance, 0);
    QCOMPARE(GetInstanceSuffix(), QString());
    QCoreApplication::processEvents();
    QVERIFY2(answerer.SeenObjectNames().isEmpty(), "no message may be shown");
    QVERIFY2(!QFile::exists(SlotFile(3)), "later slots must not be tried");

    // Another process fares no better, even with slots 3 to 10 free.
    QCOMPARE(StartCopy(), 0);
}

QTEST_MAIN(InstanceSlotTest)
#include "InstanceSlotTest.moc"
