// The camera list of the main window: the fields and their checks, Add,
// Delete, select-all, the counter, the import and closing.
#include "tests/gui/MainWindowTestKit.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/PrivateUserSettings.h"

#include "core/res/StringIds.h"
#include "gui/common/DialogUnits.h"
#include "gui/common/UiStrings.h"
#include "gui/log/LogListView.h"
#include "gui/log/LogWindow.h"
#include "tests/support/Sandbox.h"

#include <QAccessible>
#include <QAction>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <QValidator>

#include <algorithm>
#include <functional>
#include <span>

using fenrow::test::ModalAnswerer;
using namespace gui_test;
using fenrow::test::Sandbox;

// Every case opens its own window. Wherever a modal box or file dialog is expected, a
// ModalAnswerer answer is set before the action that opens it.
class MainWindowCamerasTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensWithTheStartTextsAndEveryCommandInItsStartState();
    void fieldsHaveTheirLimits();
    void addRefusesInvalidInput_data();
    void addRefusesInvalidInput();
    void addAcceptsValidPorts_data();
    void addAcceptsValidPorts();
    void addAppendsRowsKeepsFieldsAndHidesPassword();
    void fullListRefusesAddBeforeCheckingFields();
    void deleteOfNonAdjacentRowsKeepsTheOthersInOrder();
    void ctrlAOnlySelectsRowsWhenTheListHasFocus();
    void deleteKeyInTheListIsTheDeleteButton();
    void screenReadersReadTheListsNameAndItsCounter();
    void escapeDoesNotCloseTheWindow();
    void importAddsEveryRowOfAGoodFile();
    void importRefusals_data();
    void importRefusals();
    void refusalsSayWhere_data();
    void refusalsSayWhere();
    void importLeavesRoomCheckToTheFreePlaces();
    void importIntoAFullList();
    void importReadsTheFileFormatsEdgeCases();
    void importOfMissingFileReports147();
    void commandsAreNotEnteredTwiceWhileTheirBoxIsOpen();
    void exitAsksOnlyWhileLogTextIsUnwritten();
    void aboutItemOpensTheAboutBox();
    void runWhoseWorkerCannotStartFillsTheEntriesAndGivesEverythingBack();

private:
    // The sandbox owns the folder that holds the settings file used by m_settings.
    std::unique_ptr<Sandbox> m_settingsSandbox;
    std::unique_ptr<fenrow::test::PrivateUserSettings> m_settings;
};

void MainWindowCamerasTest::init()
{
    // Settings of this case's own: what another case or program chose does
    // not reach the window.
    m_settingsSandbox = std::make_unique<Sandbox>();
    // FromBytes converts the sandbox's byte path to a QString for the settings object.
    m_settings = std::make_unique<fenrow::test::PrivateUserSettings>(FromBytes(m_settingsSandbox->File("settings")));
}

void MainWindowCamerasTest::cleanup()
{
    // The settings are released while their folder still exists; the sandbox goes after them.
    m_settings.reset();
    m_settingsSandbox.reset();
}

void MainWindowCamerasTest::opensWithTheStartTextsAndEveryCommandInItsStartState()
{
    // The window opens with the private settings of init, so nothing chosen in an earlier case can
    // change these start texts.
    auto window = OpenMainWindow();
    QCOMPARE(window->windowTitle(), QStringLiteral("Tesmara Fenrowtool"));
    QCOMPARE(window->objectName(), QStringLiteral("ZOVazeradOdor_OZ"));
    QCOMPARE(Edit(*window, "hostEdit")->text(), QString());
    QCOMPARE(Edit(*window, "portEdit")->text(), QStringLiteral("80"));
    QCOMPARE(Edit(*window, "accountEdit")->text(), QStringLiteral("root"));
    QCOMPARE(Edit(*window, "passwordEdit")->text(), QString());
    // The counter shows the row count and the 64-row limit.
    QCOMPARE(Counter(*window), QStringLiteral("0 / 64"));
    QCOMPARE(window->focusWidget(), Edit(*window, "hostEdit"));

    QCOMPARE(Button(*window, "addCameraButton")->text(), QStringLiteral("Add Camera Information"));
    // The four operations that act on rows start disabled; Add, Import and Exit need no rows.
    for (const char* name : {"unmountButton", "mountButton", "acquireButton", "deleteCameraButton"})
        QVERIFY2(!Button(*window, name)->isEnabled(), name);
    for (const char* name : {"addCameraButton", "importCameraFileButton", "exitButton"})
        QVERIFY2(Button(*window, name)->isEnabled(), name);
    // The backup-file controls exist but nothing shows them.
    QVERIFY(!Edit(*window, "backupFileEdit")->isVisible());
    QVERIFY(!Button(*window, "browseButton")->isVisible());
    QVERIFY(!Find<QLabel>(*window, "backupFileLabel")->isVisible());

    CameraListView* list = CameraList(*window);
    QCOMPARE(list->columnCount(), 3);
    QCOMPARE(list->headerItem()->text(0), QStringLiteral("Host Name"));
    QCOMPARE(list->headerItem()->text(1), QStringLiteral("HTTP Port"));
    QCOMPARE(list->headerItem()->text(2), QStringLiteral("Administrator Account"));
    // The English table's 115 and 80, scaled from the templates' font to the
    // window's, and never narrower than the header.
    const DialogUnits units(window->font());
    // Each width is the larger of the scaled width and what the header text needs. For example, a
    // scaled 130 against a header hint of 140 gives 140.
    QCOMPARE(list->columnWidth(0), std::max(units.scaledWidth(115), list->header()->sectionSizeHint(0)));
    QCOMPARE(list->columnWidth(1), std::max(units.scaledWidth(80), list->header()->sectionSizeHint(1)));
    // However small the font, the first column is never below 115 px.
    QVERIFY(list->columnWidth(0) >= 115);
    // The third column takes whatever is left, so the three columns fill the viewport exactly.
    QCOMPARE(list->columnWidth(0) + list->columnWidth(1) + list->columnWidth(2), list->viewport()->width());
    QVERIFY(!list->header()->sectionsClickable());
    QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);

    // Tab follows the layout's order and skips what is disabled or hidden.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    Edit(*window, "hostEdit")->setFocus();
    QStringList visited;
    // Eight Tab presses visit the eight reachable widgets and wrap back to hostEdit. The disabled
    // operation buttons and the hidden backup controls are never reached.
    for (int i = 0; i < 8; ++i) {
        visited << window->focusWidget()->objectName();
        QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(visited, (QStringList{"hostEdit", "portEdit", "accountEdit", "passwordEdit", "addCameraButton",
                                   "importCameraFileButton", "cameraList", "exitButton"}));
    QCOMPARE(window->focusWidget()->objectName(), QStringLiteral("hostEdit"));
}

void MainWindowCamerasTest::fieldsHaveTheirLimits()
{
    auto window = OpenMainWindow();
    QCOMPARE(Edit(*window, "hostEdit")->maxLength(), 63);
    QCOMPARE(Edit(*window, "portEdit")->maxLength(), 5);
    QCOMPARE(Edit(*window, "accountEdit")->maxLength(), 8);
    QCOMPARE(Edit(*window, "passwordEdit")->maxLength(), 8);
    QCOMPARE(Edit(*window, "passwordEdit")->echoMode(), QLineEdit::Password);

    QLineEdit* port = Edit(*window, "portEdit");
    port->clear();
    port->setFocus();
    // Only digits get through, and maxLength stops at five. "8a-0 x1234" keeps 8, 0, 1, 2 and 3,
    // and the final 4 is refused.
    QTest::keyClicks(port, QStringLiteral("8a-0 x1234"));
    QCOMPARE(port->text(), QStringLiteral("80123"));  // digits only, five at most
}

void MainWindowCamerasTest::addRefusesInvalidInput_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("messageId");
    QTest::addColumn<int>("displayCode");
    QTest::addColumn<QString>("focusField");

    // clang-format off
    QTest::newRow("empty host") << "" << "80" << "root" << "pw" << Ids::kBadHostName << 103 << "hostEdit";
    // With every field wrong, only the host is reported. The fields are checked in the order host,
    // port, account, password.
    QTest::newRow("empty host wins over bad port") << "" << "1" << "" << "" << Ids::kBadHostName << 103 << "hostEdit";
    // Refused ports: values below 1024 other than 80, values above 65535, leading zeros even when
    // the number itself would pass, and an empty field.
    for (const char* port : {"1023", "81", "0", "65536", "99999", "080", "", "01024"}) {
        QTest::newRow(qPrintable(QStringLiteral("port '%1'").arg(QString::fromLatin1(port))))
            << "cam" << QString::fromLatin1(port) << "root" << "pw" << Ids::kBadPort << 104 << "portEdit";
    }
    QTest::newRow("empty account") << "cam" << "80" << "" << "pw" << Ids::kBadAccount << 105 << "accountEdit";
    QTest::newRow("empty password") << "cam" << "80" << "root" << "" << Ids::kBadPassword << 106 << "passwordEdit";
    // clang-format on
}

void MainWindowCamerasTest::addRefusesInvalidInput()
{
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, account);
    QFETCH(QString, password);
    QFETCH(int, messageId);
    QFETCH(int, displayCode);
    QFETCH(QString, focusField);

    auto window = OpenMainWindow();
    ModalAnswerer answerer;
    // The returned record is filled when the box opens and is read only after AddCamera has
    // returned.
    const auto box = answerer.AnswerMessageBox(QMessageBox::Ok);
    AddCamera(*window, host, port, account, password);

    QCOMPARE(answerer.Seen().size(), 1);
    QCOMPARE(box->text, ErrorText(messageId, displayCode));
    QCOMPARE(box->title, QStringLiteral("Tesmara Fenrowtool"));
    QCOMPARE(box->icon, QMessageBox::Warning);
    QCOMPARE(box->buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The box is owned by the main window, not shown on its own.
    QCOMPARE(box->ownerObjectName, window->objectName());
    QCOMPARE(CameraList(*window)->GetItemCount(), 0);
    // Focus moves to the field that failed its check, so the user can correct it at once.
    QCOMPARE(window->focusWidget()->objectName(), focusField);
    // The fields keep what was typed.
    QCOMPARE(Edit(*window, "portEdit")->text(), port);
    QCOMPARE(Edit(*window, "accountEdit")->text(), account);
}

void MainWindowCamerasTest::addAcceptsValidPorts_data()
{
    QTest::addColumn<QString>("port");
    QTest::newRow("80") << "80";
    QTest::newRow("1024") << "1024";
    QTest::newRow("8080") << "8080";
    QTest::newRow("65535") << "65535";
}

// 80, 1024 and 65535 are the edges of what the port check accepts.
void MainWindowCamerasTest::addAcceptsValidPorts()
{
    QFETCH(QString, port);
    auto window = OpenMainWindow();
    ModalAnswerer answerer;
    AddCamera(*window, QStringLiteral("cam"), port);
    QCOMPARE(answerer.Seen().size(), 0);
    QCOMPARE(CameraList(*window)->GetItemCount(), 1);
    QCOMPARE(CameraList(*window)->GetItemText(0, 1), port);
}

void MainWindowCamerasTest::addAppendsRowsKeepsFieldsAndHidesPassword()
{
    auto window = OpenMainWindow();
    ModalAnswerer answerer;
    AddCamera(*window, QStringLiteral("cam-a"), QStringLiteral("8080"), QStringLiteral("admin"),
              QStringLiteral("s3cret"));
    AddCamera(*window, QStringLiteral("cam-a"), QStringLiteral("8080"), QStringLiteral("admin"),
              QStringLiteral("s3cret"));
    Edit(*window, "hostEdit")->setText(QStringLiteral("cam-b"));
    QTest::mouseClick(Button(*window, "addCameraButton"), Qt::LeftButton);
    QCOMPARE(answerer.Seen().size(), 0);

    CameraListView* list = CameraList(*window);
    // An identical row is added again rather than merged.
    QCOMPARE(list->GetItemCount(), 3);  // duplicates are kept
    QCOMPARE(Counter(*window), QStringLiteral("3 / 64"));
    QCOMPARE(list->GetItemText(2, 0), QStringLiteral("cam-b"));
    QCOMPARE(list->GetItemText(2, 1), QStringLiteral("8080"));
    QCOMPARE(list->GetItemText(2, 2), QStringLiteral("admin"));
    // The password is kept with the row, while the loop below checks that no visible column shows
    // it.
    QCOMPARE(list->GetRowPassword(2), QStringLiteral("s3cret"));
    for (int row = 0; row < list->GetItemCount(); ++row) {
        for (int column = 0; column < list->columnCount(); ++column)
            QVERIFY(!list->GetItemText(row, column).contains(QStringLiteral("s3cret")));
    }
    // The fields keep their texts for the next camera.
    QCOMPARE(Edit(*window, "hostEdit")->text(), QStringLiteral("cam-b"));
    QCOMPARE(Edit(*window, "passwordEdit")->text(), QStringLiteral("s3cret"));
    // Rows enable the three operations. Delete waits for a selection, and adding a row selects
    // none.
    for (const char* name : {"unmountButton", "mountButton", "acquireButton"})
        QVERIFY2(Button(*window, name)->isEnabled(), name);
    QVERIFY(!Button(*window, "deleteCameraButton")->isEnabled());
}

void MainWindowCamerasTest::fullListRefusesAddBeforeCheckingFields()
{
    auto window = OpenMainWindow();
    ModalAnswerer answerer;
    // 64 rows reach the limit shown in the counter.
    for (int i = 0; i < 64; ++i)
        AddCamera(*window, QStringLiteral("cam-%1").arg(i));
    QCOMPARE(answerer.Seen().size(), 0);
    QCOMPARE(Counter(*window), QStringLiteral("64 / 64"));
    // The last row was scrolled into view.
    CameraListView* list = CameraList(*window);
    // The added row's rectangle overlaps the viewport, so the list scrolled to each new row.
    QVERIFY(list->visualItemRect(list->topLevelItem(63)).intersects(list->viewport()->rect()));

    const auto full = answerer.AnswerMessageBox(QMessageBox::Ok);
    // An empty host would fail its own check, but the full list is reported instead, so the row
    // count is checked before any field.
    AddCamera(*window, QString());  // empty host: the full list is reported first
    QCOMPARE(answerer.Seen().size(), 1);
    QCOMPARE(full->text, ErrorText(Ids::kTooManyCameras, 120));
    QCOMPARE(list->GetItemCount(), 64);
}

void MainWindowCamerasTest::deleteOfNonAdjacentRowsKeepsTheOthersInOrder()
{
    auto window = OpenMainWindow();
    for (int i = 0; i < 5; ++i)
        AddCamera(*window, QStringLiteral("cam-%1").arg(i), QStringLiteral("80"), QStringLiteral("root"),
                  QStringLiteral("pw%1").arg(i));
    CameraListView* list = CameraList(*window);
    QPushButton* deleteButton = Button(*window, "deleteCameraButton");

    // SelectRow with true adds to the selection. The rows are picked out of order (4, 0, 2), and
    // the survivors must still be cam-1 and cam-3 in their old order.
    list->SelectRow(4, true);
    list->SelectRow(0, true);
    list->SelectRow(2, true);
    QVERIFY(deleteButton->isEnabled());
    QTest::mouseClick(deleteButton, Qt::LeftButton);

    QCOMPARE(list->GetItemCount(), 2);
    QCOMPARE(list->GetItemText(0, 0), QStringLiteral("cam-1"));
    QCOMPARE(list->GetRowPassword(0), QStringLiteral("pw1"));
    QCOMPARE(list->GetItemText(1, 0), QStringLiteral("cam-3"));
    QCOMPARE(list->GetRowPassword(1), QStringLiteral("pw3"));
    QCOMPARE(Counter(*window), QStringLiteral("2 / 64"));
    QVERIFY(!deleteButton->isEnabled());
    // After a delete, focus rests on the list.
    QCOMPARE(window->focusWidget(), list);
    // Two rows remain, so the operations stay enabled.
    QVERIFY(Button(*window, "mountButton")->isEnabled());

    // Rows picked with the mouse: the focused row is among those deleted,
    // and the row that takes its place is not deleted with it.
    for (int i = 5; i < 9; ++i)
        AddCamera(*window, QStringLiteral("cam-%1").arg(i));
    // Clicks the centre of a row's rectangle in viewport coordinates. A plain click makes that row
    // current and the only one selected, and a Ctrl-click adds to the selection.
    const auto clickRow = [list](int row, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                          list->visualItemRect(list->topLevelItem(row)).center());
    };
    clickRow(1, {});
    clickRow(3, Qt::ControlModifier);
    // Rows now read cam-1, cam-3, cam-5, cam-6, cam-7, cam-8. Rows 1 and 3 are cam-3 and cam-6,
    // and cam-6 is also the current row.
    QCOMPARE(list->GetSelectedRows(), (std::vector<int>{1, 3}));
    QTest::mouseClick(deleteButton, Qt::LeftButton);
    // Removing cam-3 and cam-6 leaves cam-1, cam-5, cam-7 and cam-8. cam-7, which slides into the
    // current row's place, survives.
    QCOMPARE(list->GetItemCount(), 4);
    QCOMPARE(list->GetItemText(0, 0), QStringLiteral("cam-1"));
    QCOMPARE(list->GetItemText(1, 0), QStringLiteral("cam-5"));
    QCOMPARE(list->GetItemText(2, 0), QStringLiteral("cam-7"));
    QCOMPARE(list->GetItemText(3, 0), QStringLiteral("cam-8"));
    QCOMPARE(Counter(*window), QStringLiteral("4 / 64"));
    QVERIFY(!deleteButton->isEnabled());

    list->setFocus();
    // Ctrl+A with the list focused selects every row, so the next Delete empties the list.
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    QTest::mouseClick(deleteButton, Qt::LeftButton);
    QCOMPARE(list->GetItemCount(), 0);
    QCOMPARE(Counter(*window), QStringLiteral("0 / 64"));
    for (const char* name : {"unmountButton", "mountButton", "acquireButton", "deleteCameraButton"})
        QVERIFY2(!Button(*window, name)->isEnabled(), name);
}

void MainWindowCamerasTest::ctrlAOnlySelectsRowsWhenTheListHasFocus()
{
    auto window = OpenMainWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    for (int i = 0; i < 3; ++i)
        AddCamera(*window, QStringLiteral("cam-%1").arg(i));
    CameraListView* list = CameraList(*window);
    QLineEdit* host = Edit(*window, "hostEdit");

    host->setFocus();
    // With the host field focused, Ctrl+A selects neither rows nor text in the field.
    QTest::keyClick(host, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(list->GetSelectedRows().size(), std::size_t(0));
    QCOMPARE(host->selectedText(), QString());  // the field does not select its text either
    QVERIFY(!Button(*window, "deleteCameraButton")->isEnabled());

    list->setFocus();
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(list->GetSelectedRows(), (std::vector<int>{0, 1, 2}));
    QVERIFY(Button(*window, "deleteCameraButton")->isEnabled());
}

void MainWindowCamerasTest::deleteKeyInTheListIsTheDeleteButton()
{
    auto window = OpenMainWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    for (int i = 0; i < 4; ++i)
        AddCamera(*window, QStringLiteral("cam-%1").arg(i));
    CameraListView* list = CameraList(*window);
    QPushButton* deleteButton = Button(*window, "deleteCameraButton");

    // Nothing selected: the button is greyed, and the key does nothing.
    list->setFocus();
    // With no selection the button is disabled, and the Delete key does nothing.
    list->clearSelection();
    QVERIFY(!deleteButton->isEnabled());
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(list->GetItemCount(), 4);

    list->SelectRow(3, true);
    list->SelectRow(1, true);
    // Pressing the key with rows 3 and 1 selected removes cam-3 and cam-1, leaving cam-0 and
    // cam-2.
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(list->GetItemCount(), 2);
    QCOMPARE(list->GetItemText(0, 0), QStringLiteral("cam-0"));
    QCOMPARE(list->GetItemText(1, 0), QStringLiteral("cam-2"));
    QCOMPARE(Counter(*window), QStringLiteral("2 / 64"));
    QVERIFY(!deleteButton->isEnabled());
    QCOMPARE(window->focusWidget(), list);

    // In a field the key edits the field, whatever the list has selected.
    list->SelectRow(0, true);
    QLineEdit* host = Edit(*window, "hostEdit");
    host->setText(QStringLiteral("abc"));
    host->setFocus();
    host->setCursorPosition(0);
    // The cursor is at 0, so Delete removes "a" from "abc" and leaves "bc". The selected list row
    // stays.
    QTest::keyClick(host, Qt::Key_Delete);
    QCOMPARE(host->text(), QStringLiteral("bc"));
    QCOMPARE(list->GetItemCount(), 2);

    // The last rows go too, and the operations grey with an empty list.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(list->GetItemCount(), 0);
    QVERIFY(!Button(*window, "acquireButton")->isEnabled());
}

void MainWindowCamerasTest::screenReadersReadTheListsNameAndItsCounter()
{
    auto window = OpenMainWindow();
    AddCamera(*window, QStringLiteral("cam-0"));
    // The list's accessible name comes from the accessibility interface, which is what a screen
    // reader reads.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(CameraList(*window));
    QVERIFY(list);
    QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Camera List"));
    // The counter labels the list.
    QAccessibleInterface* counter = QAccessible::queryAccessibleInterface(Find<QLabel>(*window, "cameraCounterLabel"));
    QVERIFY(counter);
    QCOMPARE(counter->text(QAccessible::Name), QStringLiteral("1 / 64"));
    // The counter has one Labelled relation, and it points at the list.
    const auto labelled = counter->relations(QAccessible::Labelled);
    QCOMPARE(labelled.size(), 1);
    QCOMPARE(labelled.first().first->object(), CameraList(*window));
}

void MainWindowCamerasTest::escapeDoesNotCloseTheWindow()
{
    auto window = OpenMainWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    ModalAnswerer answerer;
    QTest::keyClick(Edit(*window, "hostEdit"), Qt::Key_Escape);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    // The short wait gives a deferred close a chance to happen before visibility is checked.
    QTest::qWait(50);
    QVERIFY(window->isVisible());
    QCOMPARE(answerer.Seen().size(), 0);
}

void MainWindowCamerasTest::importAddsEveryRowOfAGoodFile()
{
    Sandbox sandbox;
    const std::string path = sandbox.File("cameras.csv");
    // Comment lines begin with "#" and add no rows; the marker line with extra fields around it
    // adds none either. A quoted field may contain a comma. An empty account becomes root, and a
    // missing or empty port becomes 80.
    Sandbox::WriteFile(path,
                       "# cameras of the east wing\r\n"
                       ",,Fenrowtool,anything here\r\n"
                       "cam-1,admin,pw1,8080\r\n"
                       "# a comment between data lines\r\n"
                       "\"cam,2\",,pw2\r\n"
                       "cam-3,op,pw3,\r\n");
    auto window = OpenMainWindow();
    AddCamera(*window, QStringLiteral("typed"));
    ModalAnswerer answerer;
    // An open dialog for existing files, filtered to CSV files, with no name
    // filled in.
    QStringList filters;
    QString presetName;
    int fileMode = -1;
    // The answer reads the dialog's filters, file mode and preset name, then types the path into
    // the name field and accepts the dialog.
    const auto fileDialog = answerer.Answer([&](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        QVERIFY(dialog);
        filters = dialog->nameFilters();
        fileMode = dialog->fileMode();
        auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        presetName = nameEdit->text();
        nameEdit->setText(FromBytes(path));
        static_cast<QDialog*>(dialog)->accept();
    });
    QTest::mouseClick(Button(*window, "importCameraFileButton"), Qt::LeftButton);
    QCOMPARE(filters, QStringList{QStringLiteral("CSV Files (*.csv)")});
    // Any typed name comes back, so that the import reports a missing file itself.
    QCOMPARE(fileMode, int(QFileDialog::AnyFile));
    QCOMPARE(presetName, QString());

    // Only the file dialog was seen; no message box opened.
    QCOMPARE(answerer.Seen().size(), 1);  // the file dialog and no message
    QCOMPARE(fileDialog->title, QStringLiteral("Tesmara Fenrowtool"));
    CameraListView* list = CameraList(*window);
    QCOMPARE(list->GetItemCount(), 4);
    QCOMPARE(Counter(*window), QStringLiteral("4 / 64"));
    // Columns are host, port, account, password, which is not the file's order of host, account,
    // password, port. The first row is the one typed before the import.
    const QStringList expected[] = {
        {"typed", "80", "root", "pass"},
        {"cam-1", "8080", "admin", "pw1"},
        {"cam,2", "80", "root", "pw2"},
        {"cam-3", "80", "op", "pw3"},
    };
    for (int row = 0; row < 4; ++row) {
        QCOMPARE(list->GetItemText(row, 0), expected[row][0]);
        QCOMPARE(list->GetItemText(row, 1), expected[row][1]);
        QCOMPARE(list->GetItemText(row, 2), expected[row][2]);
        QCOMPARE(list->GetRowPassword(row), expected[row][3]);
    }
    QVERIFY(Button(*window, "acquireButton")->isEnabled());
}

void MainWindowCamerasTest::importRefusals_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("messageId");
    QTest::addColumn<int>("displayCode");

    // Files with no camera row: empty, comments only, or the marker alone.
    QTest::newRow("empty file") << QByteArray() << Ids::kCameraFileUnreadable << 408;
    QTest::newRow("comments only") << QByteArray("# a\n# b\n") << Ids::kCameraFileUnreadable << 408;
    QTest::newRow("marker only") << QByteArray("Fenrowtool\n# none\n") << Ids::kCameraFileUnreadable << 408;
    // The marker must match exactly: a different case, a trailing blank, quotes or a leading
    // byte-order mark each make the file unreadable.
    QTest::newRow("marker in another case")
        << QByteArray("fenrowtool\ncam,root,pw\n") << Ids::kCameraFileUnreadable << 408;
    QTest::newRow("marker with a blank") << QByteArray("Fenrowtool \ncam,root,pw\n") << Ids::kCameraFileUnreadable
                                         << 408;
    // An empty line after the marker, or a line with fewer than three fields, refuses the whole
    // file.
    QTest::newRow("empty data line") << QByteArray("Fenrowtool\ncam,root,pw\n\ncam2,root,pw\n")
                                     << Ids::kCameraFileUnreadable << 408;
    QTest::newRow("two fields") << QByteArray("Fenrowtool\ncam,root\n") << Ids::kCameraFileUnreadable << 408;
    // Field limits as in the window: the host may have 63 bytes at most, and the account and
    // password 8 each.
    QTest::newRow("empty host") << QByteArray("Fenrowtool\n,root,pw\n") << Ids::kBadHostName << 103;
    QTest::newRow("nine-byte account") << QByteArray("Fenrowtool\ncam,administr,pw\n") << Ids::kBadAccount << 105;
    // The first line is valid, yet the fault on the second refuses the whole file.
    QTest::newRow("second line without password")
        << QByteArray("Fenrowtool\ncam1,root,pw\ncam2,root,,80\n") << Ids::kBadPassword << 106;
    // A leading zero, a leading blank, and a value below 1024 other than 80 each refuse the port.
    QTest::newRow("port 08080") << QByteArray("Fenrowtool\ncam,root,pw,08080\n") << Ids::kBadPort << 104;
    QTest::newRow("port ' 80'") << QByteArray("Fenrowtool\ncam,root,pw, 80\n") << Ids::kBadPort << 104;
    QTest::newRow("port 1000") << QByteArray("Fenrowtool\ncam,root,pw,1000\n") << Ids::kBadPort << 104;
    // 4194304 is 4 × 1024 × 1024 bytes. importReadsTheFileFormatsEdgeCases reads a file one byte
    // shorter.
    QTest::newRow("4 MiB") << QByteArray(4194304, '#') << Ids::kCameraFileUnreadable << 408;
    QTest::newRow("empty last line") << QByteArray("Fenrowtool\r\ncam,root,pw\r\n\r\n") << Ids::kCameraFileUnreadable
                                     << 408;
    QTest::newRow("marker in quotes") << QByteArray("\"Fenrowtool\"\ncam,root,pw\n") << Ids::kCameraFileUnreadable
                                      << 408;
    QTest::newRow("byte-order mark") << QByteArray(
                                            "\xEF\xBB\xBF"
                                            "Fenrowtool\ncam,root,pw\n")
                                     << Ids::kCameraFileUnreadable << 408;
    QTest::newRow("nine-byte password") << QByteArray("Fenrowtool\ncam,root,123456789\n") << Ids::kBadPassword << 106;
    QTest::newRow("64-byte host") << QByteArray("Fenrowtool\n" + QByteArray(64, 'h') + ",root,pw\n")
                                  << Ids::kBadHostName << 103;
}

void MainWindowCamerasTest::importRefusals()
{
    QFETCH(QByteArray, content);
    QFETCH(int, messageId);
    QFETCH(int, displayCode);

    Sandbox sandbox;
    const std::string path = sandbox.File("cameras.csv");
    Sandbox::WriteFile(path, std::string_view(content.constData(), static_cast<std::size_t>(content.size())));
    auto window = OpenMainWindow();
    AddCamera(*window, QStringLiteral("kept"));

    ModalAnswerer answerer;
    answerer.AnswerFileDialog(FromBytes(path));
    const auto refusal = answerer.AnswerMessageBox(QMessageBox::Ok);
    QTest::mouseClick(Button(*window, "importCameraFileButton"), Qt::LeftButton);

    // Two seen: the file dialog and the refusal.
    QCOMPARE(answerer.Seen().size(), 2);
    QCOMPARE(refusal->text, ErrorText(messageId, displayCode));
    QCOMPARE(refusal->icon, QMessageBox::Warning);
    // All or nothing: the list is as it was.
    QCOMPARE(CameraList(*window)->GetItemCount(), 1);
    QCOMPARE(CameraList(*window)->GetItemText(0, 0), QStringLiteral("kept"));
    QCOMPARE(Counter(*window), QStringLiteral("1 / 64"));
}

void MainWindowCamerasTest::refusalsSayWhere_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("displayCode");
    QTest::addColumn<QString>("where");

    // line(n) is the translated where.line text with the number filled in. An empty line adds its
    // own note after a space.
    const auto line = [](int number) { return Tr("where.line").arg(number); };
    const QString empty = QLatin1Char(' ') + Tr("where.empty_line");
    QTest::newRow("empty data line") << QByteArray("Fenrowtool\ncam,root,pw\n\ncam2,root,pw\n") << 408
                                     << line(3) + empty;
    QTest::newRow("empty line before the marker")
        << QByteArray("\nFenrowtool\ncam,root,pw\n") << 408 << line(1) + empty;
    QTest::newRow("byte-order mark") << QByteArray(
                                            "\xEF\xBB\xBF"
                                            "Fenrowtool\ncam,root,pw\n")
                                     << 408 << line(1) + QLatin1Char(' ') + Tr("where.byte_order_mark");
    QTest::newRow("header row") << QByteArray("Fenrowtool\nhost,account,password,port\n") << 104 << line(2);
    QTest::newRow("password missing on line 4")
        << QByteArray("# list\nFenrowtool\ncam1,root,pw\ncam2,root,\"\"\n") << 106 << line(4);
    // A file refused as a whole has no line to name.
    QTest::newRow("no camera line") << QByteArray("Fenrowtool\n# none\n") << 408 << QString();
}

void MainWindowCamerasTest::refusalsSayWhere()
{
    QFETCH(QByteArray, content);
    QFETCH(int, displayCode);
    QFETCH(QString, where);

    Sandbox sandbox;
    const std::string path = sandbox.File("cameras.csv");
    Sandbox::WriteFile(path, std::string_view(content.constData(), static_cast<std::size_t>(content.size())));
    auto window = OpenMainWindow();
    ModalAnswerer answerer;
    answerer.AnswerFileDialog(FromBytes(path));
    const auto refusal = answerer.AnswerMessageBox(QMessageBox::Ok);
    QTest::mouseClick(Button(*window, "importCameraFileButton"), Qt::LeftButton);

    QCOMPARE(answerer.Seen().size(), 2);
    // The message and its code stay as they were; where is the second paragraph.
    QVERIFY2(refusal->text.endsWith(QStringLiteral("(%1)").arg(displayCode, 3, 10, QLatin1Char('0'))),
             qPrintable(refusal->text));
    QCOMPARE(refusal->informativeText, where);
    QCOMPARE(CameraList(*window)->GetItemCount(), 0);
}

void MainWindowCamerasTest::importLeavesRoomCheckToTheFreePlaces()
{
    Sandbox sandbox;
    const std::string three = sandbox.File("three.csv");
    const std::string two = sandbox.File("two.csv");
    Sandbox::WriteFile(three, "Fenrowtool\na,root,pw\nb,root,pw\nc,root,pw\n");
    // Without a final newline, the last line is still read as a row.
    Sandbox::WriteFile(two, "Fenrowtool\na,root,pw\nb,root,pw");
    auto window = OpenMainWindow();
    // 62 rows leave two free places. Three rows are refused as a whole, and two fit exactly.
    for (int i = 0; i < 62; ++i)
        AddCamera(*window, QStringLiteral("cam-%1").arg(i));

    ModalAnswerer answerer;
    answerer.AnswerFileDialog(FromBytes(three));
    const auto noRoom = answerer.AnswerMessageBox(QMessageBox::Ok);
    QTest::mouseClick(Button(*window, "importCameraFileButton"), Qt::LeftButton);
    QCOMPARE(answerer.Seen().size(), 2);
    QCOMPARE(noRoom->text, ErrorText(Ids::kTooManyCameras, 120));
    QCOMPARE(CameraList(*window)->GetItemCount(), 62);

    // Clear drops the earlier answers and everything seen, so the counts below cover only the
    // second import.
    answerer.Clear();
    answerer.AnswerFileDialog(FromBytes(two));
    QTest::mouseClick(Button(*window, "importCameraFileButton"), Qt::LeftButton);
    // Only the file dialog opens; the two rows fit without a message.
    QCOMPARE(answerer.Seen().size(), 1);
    QCOMPARE(CameraList(*window)->GetItemCount(), 64);
    QCOMPARE(Counter(*window), QStringLiteral("64 / 64"));
}

void MainWindowCamerasTest::importIntoAFullList()
{
    Sandbox sandbox;
    const std::string one = sandbox.File("one.csv");
    const std::string none = sandbox.File("none.csv");
    Sandbox::WriteFile(one, "Fenrowtool\na,root,pw\n");
    // After the comment, the marker alone: no camera rows.
    Sandbox::WriteFile(none, "# nothing but the marker\nFenrowtool\n");
    auto window = OpenMainWindow();
    for (int i = 0; i < 64; ++i)
        AddCamera(*window, QStringLiteral("cam-%1").arg(i));

    ModalAnswerer answerer;
    answerer.AnswerFileDialog(FromBytes(one));
    const auto noRoom = answerer.AnswerMessageBox(QMessageBox::Ok);
    // With the list full, a file of one row is refused for want of room.
    QTest::mouseClick(Button(*window, "importCameraFileButton"), Qt::LeftButton);
    answerer.AnswerFileDialog(FromBytes(none));
    const auto unreadable = answerer.AnswerMessageBox(QMessageBox::Ok);
    // With no rows to add, room is not the fault; the file is reported as unreadable.
    QTest::mouseClick(Button(*window, "importCameraFileButton"), Qt::LeftButton);
    // Four seen: two file dialogs and two message boxes.
    QCOMPARE(answerer.Seen().size(), 4);
    QCOMPARE(noRoom->text, ErrorText(Ids::kTooManyCameras, 120));
    QCOMPARE(unreadable->text, ErrorText(Ids::kCameraFileUnreadable, 408));
    QCOMPARE(CameraList(*window)->GetItemCount(), 64);
}

void MainWindowCamerasTest::importReadsTheFileFormatsEdgeCases()
{
    Sandbox sandbox;
    const std::string path = sandbox.File("cameras.csv");
    // Just under the size limit, padded with a comment; a blank before "#"
    // makes a data line, a doubled quote stands for one, a repeated host is
    // added again, and 0x1A ends the text.
    std::string content =
        "Fenrowtool\r\n"
        "\"ca\"\"m\",root,pw\r\n"
        " #cam,root,pw,1024\r\n"
        "cam-x,root,pw\n"
        "cam-x,,pw,65535\n";
    // Nothing after the 0x1A byte is read, so this line never becomes a row.
    const std::string tail =
        "\x1A"
        "this,is,never,read\n";
    content += "#";
    // The filler makes the total exactly 4194303. The size so far, already counting "#", plus the
    // filler, the "\n" and the tail adds up to that number, one byte under the refused 4194304.
    content += std::string(4194303 - content.size() - tail.size() - 1, 'c');
    content += "\n";
    content += tail;
    QCOMPARE(content.size(), std::size_t(4194303));
    Sandbox::WriteFile(path, content);

    auto window = OpenMainWindow();
    ModalAnswerer answerer;
    answerer.AnswerFileDialog(FromBytes(path));
    QTest::mouseClick(Button(*window, "importCameraFileButton"), Qt::LeftButton);
    QCOMPARE(answerer.Seen().size(), 1);
    CameraListView* list = CameraList(*window);
    QCOMPARE(list->GetItemCount(), 4);
    // The doubled quote inside "ca""m" stands for one, giving ca"m.
    QCOMPARE(list->GetItemText(0, 0), QStringLiteral("ca\"m"));
    // The leading blank means this line is not a comment, so " #cam" is a host, and 1024 shows in
    // the port column.
    QCOMPARE(list->GetItemText(1, 0), QStringLiteral(" #cam"));
    QCOMPARE(list->GetItemText(1, 1), QStringLiteral("1024"));
    QCOMPARE(list->GetItemText(2, 0), QStringLiteral("cam-x"));
    // The repeated host is added a second time; its empty account becomes root.
    QCOMPARE(list->GetItemText(3, 0), QStringLiteral("cam-x"));
    QCOMPARE(list->GetItemText(3, 1), QStringLiteral("65535"));
    QCOMPARE(list->GetItemText(3, 2), QStringLiteral("root"));
    QCOMPARE(Counter(*window), QStringLiteral("4 / 64"));
}

// The file dialog offers only existing files; the file can still be gone, or
// be no file at all, by the time it is opened.
void MainWindowCamerasTest::importOfMissingFileReports147()
{
    Sandbox sandbox;
    // A plain MainWindow lets ImportCameraFile be called with a path directly, with no file
    // dialog.
    MainWindow window;
    window.show();
    ModalAnswerer answerer;
    const auto missing = answerer.AnswerMessageBox(QMessageBox::Ok);
    const auto folder = answerer.AnswerMessageBox(QMessageBox::Ok);
    // The message boxes are what this checks, not the results.
    (void)window.ImportCameraFile(FromBytes(sandbox.File("gone.csv")));
    (void)window.ImportCameraFile(FromBytes(sandbox.Path()));
    QCOMPARE(answerer.Seen().size(), 2);
    QCOMPARE(missing->text, ErrorText(Ids::kCameraFileNotFound, 412));
    QCOMPARE(folder->text, ErrorText(Ids::kCameraFileUnreadable, 412));
    QCOMPARE(CameraList(window)->GetItemCount(), 0);
}

void MainWindowCamerasTest::commandsAreNotEnteredTwiceWhileTheirBoxIsOpen()
{
    auto window = OpenMainWindow();
    ModalAnswerer answerer;
    // While the first box is open the same command is given again; it must
    // return at once instead of opening a second box.
    const auto clickAgainThen = [&window](const char* button, std::function<void(QWidget*)> answer) {
        return [&window, button, answer](QWidget* box) {
            Button(*window, button)->click();
            answer(box);
        };
    };
    // The empty host brings up a warning, which the answer accepts after the repeated click.
    answerer.Answer(clickAgainThen("addCameraButton", [](QWidget* box) { qobject_cast<QDialog*>(box)->accept(); }));
    AddCamera(*window, QString());
    answerer.Answer(
        clickAgainThen("importCameraFileButton", [](QWidget* box) { qobject_cast<QDialog*>(box)->reject(); }));
    QTest::mouseClick(Button(*window, "importCameraFileButton"), Qt::LeftButton);
    answerer.Answer(clickAgainThen("exitButton", [](QWidget* box) {
        auto* question = qobject_cast<QMessageBox*>(box);
        // Answering No to the exit question keeps the window open.
        question->button(QMessageBox::No)->click();
    }));
    // An unsaved log is what makes Exit ask.
    window->SetLogSaved(false);
    QTest::mouseClick(Button(*window, "exitButton"), Qt::LeftButton);

    // Three boxes and no unexpected one: none of the repeated clicks opened a box of its own.
    QCOMPARE(answerer.Seen().size(), 3);
    QCOMPARE(answerer.UnexpectedCount(), 0);
    QVERIFY(window->isVisible());
    // Each command works again once its box has closed.
    const auto badHost = answerer.AnswerMessageBox(QMessageBox::Ok);
    AddCamera(*window, QString());
    QCOMPARE(answerer.Seen().size(), 4);
    QCOMPARE(badHost->text, ErrorText(Ids::kBadHostName, 103));
    // The log counts as saved again, so closing the window later asks nothing.
    window->SetLogSaved(true);
}

void MainWindowCamerasTest::exitAsksOnlyWhileLogTextIsUnwritten()
{
    auto window = OpenMainWindow();
    AddCamera(*window, QStringLiteral("cam"));
    ModalAnswerer answerer;

    // Exit asks only while the log is unsaved.
    window->SetLogSaved(false);
    const auto question = answerer.AnswerMessageBox(QMessageBox::No);
    QTest::mouseClick(Button(*window, "exitButton"), Qt::LeftButton);
    QCOMPARE(answerer.Seen().size(), 1);
    QCOMPARE(question->text, Tr(Ids::kAskExitUnsaved));
    QVERIFY(
        question->text.startsWith(QStringLiteral("The log file is not saved yet.\nAre you sure you want to close")));
    QCOMPARE(question->icon, QMessageBox::Warning);
    QCOMPARE(question->buttons, QMessageBox::Yes | QMessageBox::No);
    // No is the default button, so Enter keeps the window open.
    QCOMPARE(question->defaultButton, QMessageBox::No);
    QCOMPARE(question->title, QStringLiteral("Tesmara Fenrowtool"));
    QVERIFY(window->isVisible());
    QCOMPARE(CameraList(*window)->GetItemCount(), 1);

    // The window's close button and the menu's Close ask the same question.
    const auto closeButtonQuestion = answerer.AnswerMessageBox(QMessageBox::No);
    // close() returns false when the answer refuses the close.
    QVERIFY(!window->close());
    const auto closeItemQuestion = answerer.AnswerMessageBox(QMessageBox::No);
    window->findChild<QAction*>(QStringLiteral("closeAction"))->trigger();
    QCOMPARE(answerer.Seen().size(), 3);
    QCOMPARE(closeButtonQuestion->text, Tr(Ids::kAskExitUnsaved));
    QCOMPARE(closeItemQuestion->text, Tr(Ids::kAskExitUnsaved));
    QVERIFY(window->isVisible());
    QCOMPARE(CameraList(*window)->GetItemCount(), 1);

    // Yes closes the window. It is hidden with a Rejected result, and every row, with its
    // password, is cleared.
    answerer.AnswerMessageBox(QMessageBox::Yes);
    QTest::mouseClick(Button(*window, "exitButton"), Qt::LeftButton);
    QCOMPARE(answerer.Seen().size(), 4);
    QVERIFY(!window->isVisible());
    QCOMPARE(window->result(), int(QDialog::Rejected));
    QCOMPARE(CameraList(*window)->GetItemCount(), 0);  // rows and their passwords are gone

    auto saved = OpenMainWindow();
    QTest::mouseClick(Button(*saved, "exitButton"), Qt::LeftButton);
    // The new window's log counts as saved, so Exit asks nothing and the count stays at four.
    QCOMPARE(answerer.Seen().size(), 4);  // no question while the log is written
    QVERIFY(!saved->isVisible());
}

void MainWindowCamerasTest::aboutItemOpensTheAboutBox()
{
    auto window = OpenMainWindow();
    QAction* about = window->AboutAction();
    QVERIFY(about);
    QCOMPARE(about->text(), QStringLiteral("About Tesmara Fenrowtool"));
    QCOMPARE(about->shortcut(), QKeySequence(Qt::Key_F1));
    QMenu* menu = window->findChild<QMenu*>(QStringLiteral("systemMenu"));
    QVERIFY(menu);
    QVERIFY(menu->actions().contains(about));
    // The entry before the last one in the system menu is a separator.
    QVERIFY(menu->actions().at(menu->actions().size() - 2)->isSeparator());

    ModalAnswerer answerer;
    // The answer accepts whatever dialog opens; its class name is recorded for the check below.
    const auto aboutBox = answerer.Answer([](QWidget* widget) { qobject_cast<QDialog*>(widget)->accept(); });
    about->trigger();
    QCOMPARE(answerer.Seen().size(), 1);
    QCOMPARE(aboutBox->className, QStringLiteral("AboutDialog"));
}

// A run whose worker thread cannot be started: the entries were filled from
// the list, then everything is given back as after a run, with nothing logged.
void MainWindowCamerasTest::runWhoseWorkerCannotStartFillsTheEntriesAndGivesEverythingBack()
{
    MainWindow window;
    int starts = 0;
    // The worker start is replaced by one that counts its calls and fails, so the run stops right
    // after the entries are filled.
    window.SetWorkerStartForTesting([&starts](RunHost&) {
        ++starts;
        return false;
    });
    window.show();
    AddCamera(window, QStringLiteral("cam-a"), QStringLiteral("8080"), QStringLiteral("admin"), QStringLiteral("pw-a"));
    AddCamera(window, QStringLiteral("cam-b"), QStringLiteral("65535"), QStringLiteral("op"), QStringLiteral("pw-b"));
    ModalAnswerer answerer;
    QTest::mouseClick(Button(window, "mountButton"), Qt::LeftButton);

    // A failed start shows no message box.
    QCOMPARE(answerer.Seen().size(), 0);
    QCOMPARE(starts, 1);
    // One entry per row in list order, with the port as a number and the password taken from the
    // row.
    QCOMPARE(window.GetEntries().size(), std::size_t{2});
    QCOMPARE(static_cast<int>(window.GetRunOperation()), 1);
    const std::span<const CameraEntry> entries = window.GetEntries();
    QCOMPARE(entries[0].host, std::string("cam-a"));
    QCOMPARE(int(entries[0].port), 8080);
    QCOMPARE(entries[0].account, std::string("admin"));
    QCOMPARE(entries[0].password, std::string("pw-a"));
    QCOMPARE(int(entries[1].port), 65535);
    QCOMPARE(entries[1].password, std::string("pw-b"));

    // Afterwards the window is not busy, the log counts as saved, and the keep-awake timer is
    // stopped.
    QVERIFY(!window.IsBusy());
    QVERIFY(window.IsLogSaved());
    QVERIFY(!window.IsKeepAwakeTimerRunning());
    // The log window opened for the run stays, empty and with its commands
    // as after a run.
    LogWindow* logWindow = window.CurrentLogWindow();
    QVERIFY(logWindow);
    // The log window opened for the run has no lines and nothing pending.
    QCOMPARE(logWindow->List().GetItemCount(), 0);
    QVERIFY(logWindow->Log().Pending().Empty());
    QVERIFY(!Button(*logWindow, "stopButton")->isEnabled());
    QVERIFY(Button(*logWindow, "closeButton")->isEnabled());
    // Every command the run disabled is enabled again.
    for (const char* name :
         {"acquireButton", "mountButton", "unmountButton", "exitButton", "addCameraButton", "importCameraFileButton"})
        QVERIFY2(Button(window, name)->isEnabled(), name);
    QVERIFY(window.findChild<QAction*>(QStringLiteral("closeAction"))->isEnabled());
    QVERIFY(window.AboutAction()->isEnabled());
}

// QTEST_MAIN creates the QApplication that the widgets need.
QTEST_MAIN(MainWindowCamerasTest)
#include "MainWindowCamerasTest.moc"
