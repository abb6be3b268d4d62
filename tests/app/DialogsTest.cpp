/*
 * Each test builds a dialog, sometimes runs it modally through Exec, and checks its texts,
 * widgets, geometry and result code. The language-wide tests take one data row per supported
 * language and switch the global UI strings. cleanup runs after every test and resets the shared
 * state the tests change, so each test starts with English strings and no log-window lookup.
 */
#include "tests/support/ModalAnswerer.h"

#include "core/platform/Platform.h"
#include "core/res/StringIds.h"
#include "core/res/StringTable.h"
#include "gui/app/AgreementDialog.h"
#include "gui/common/AboutDialog.h"
#include "gui/common/DialogUnits.h"
#include "gui/common/UiStrings.h"

#include "res/EmbeddedResources.h"

#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <string>

using fenrow::test::ModalAnswerer;

namespace fp = fenrow::platform;

// The agreement dialog and the About box, opened for real under the
// offscreen platform. With FENROW_SCREENSHOT_DIR set, the test also saves
// pictures of both dialogs in English and Japanese there.
class DialogsTest : public QObject
{
    Q_OBJECT

private slots:
    // Restores the About box's log-window lookup and the UI strings that tests change, so no test
    // sees another's settings.
    void cleanup();

    void agreementTextOfEachLanguage_data();
    void agreementTextOfEachLanguage();
    void agreementTextFallsBackToEnglish();
    void agreementTextCannotBeEdited();
    void agreementOpensWithDeclineFocusedAndDefault();
    void agreementResult_data();
    void agreementResult();
    void agreementHasNoCloseButton();
    void agreementFollowsItsTemplate();

    void aboutShowsTitleVersionAndNotices_data();
    void aboutShowsTitleVersionAndNotices();
    void aboutDisablesTheLogWindowWhileOpen();
    void aboutLooksTheLogWindowUpAgainWhenClosing();
    void aboutWithoutLogWindowChangesNothing();
    void aboutOkIsDefault();

    void screenshots();
};

namespace {

// Runs the dialog modally and applies the answer only once this dialog is the modal shown; any
// other modal that appears is closed so exec() cannot wait forever. Returns exec()'s result code.
int Exec(QDialog& dialog, const std::function<void(QDialog*)>& answer)
{
    ModalAnswerer answerer([&](QWidget* modal) {
        if (modal == &dialog)
            answer(&dialog);
        else
            modal->close();
    });
    return dialog.exec();
}

}  // namespace

void DialogsTest::cleanup()
{
    AboutDialog::SetLogWindowLookup(nullptr);
    SetUiStrings(StringTable::ForLanguage(fp::kLangEnglish));
}

void DialogsTest::agreementTextOfEachLanguage_data()
{
    QTest::addColumn<int>("language");
    // One data row per supported language, named by its numeric id.
    for (int language : fp::kSupportedLanguages)
        QTest::newRow(std::to_string(language).c_str()) << language;
}

void DialogsTest::agreementTextOfEachLanguage()
{
    QFETCH(int, language);
    const std::string_view bytes = fenrow::res::Find("eula/" + std::to_string(language) + ".txt");
    // Find() gives an empty view for an unknown name, so the size check fails both on a missing
    // text and on a suspiciously short one.
    QVERIFY(bytes.size() > 500);

    // The dialog is built without a language, so this expects it to take the language of the
    // strings set here.
    SetUiStrings(StringTable::ForLanguage(language));
    AgreementDialog dialog;
    QCOMPARE(dialog.Text(), std::string(bytes));
    auto edit = dialog.findChild<QPlainTextEdit*>(QStringLiteral("agreementTextEdit"));
    QVERIFY(edit);
    // Shown exactly as carried, with its line breaks.
    QCOMPARE(edit->toPlainText(), FromBytes(std::string(bytes)));
    // Each line break starts a new block: a text with 2 newlines must give 3 blocks.
    QCOMPARE(edit->document()->blockCount(), FromBytes(std::string(bytes)).count(QLatin1Char('\n')) + 1);

    // The text tells the user which buttons to press; they must be the
    // buttons of the same language.
    const StringTable& strings = StringTable::ForLanguage(language);
    const QString text = FromBytes(std::string(bytes));
    QVERIFY2(text.contains(FromBytes(strings.Get("eula.button_agree"))), "agreement names the Agree button");
    QVERIFY2(text.contains(FromBytes(strings.Get("eula.button_decline"))), "agreement names the Decline button");
    QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("agreeButton"))->text(),
             FromBytes(strings.Get("eula.button_agree")));
    QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("declineButton"))->text(),
             FromBytes(strings.Get("eula.button_decline")));
}

void DialogsTest::agreementTextFallsBackToEnglish()
{
    const std::string english(fenrow::res::Find("eula/1033.txt"));
    // A language with no agreement text of its own gets the English text, from the static lookup
    // and from a dialog built for it alike.
    QCOMPARE(AgreementDialog::AgreementText(1049), english);
    QCOMPARE(AgreementDialog(1049).Text(), english);
}

void DialogsTest::agreementTextCannotBeEdited()
{
    AgreementDialog dialog(fp::kLangEnglish);
    dialog.show();
    auto edit = dialog.findChild<QPlainTextEdit*>(QStringLiteral("agreementTextEdit"));
    QVERIFY(edit);
    QVERIFY(edit->isReadOnly());
    QCOMPARE(edit->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    const QString before = edit->toPlainText();
    edit->setFocus();
    // Typing, Delete and Backspace are all tried; none may change the text.
    QTest::keyClicks(edit, QStringLiteral("changed"));
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->toPlainText(), before);
    // Selecting is allowed, so the text can be copied.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    // selectedText() turns each line break into one paragraph-separator character, so a full
    // selection has the same length as the plain text.
    QCOMPARE(edit->textCursor().selectedText().size(), before.size());
}

void DialogsTest::agreementOpensWithDeclineFocusedAndDefault()
{
    AgreementDialog dialog(fp::kLangEnglish);
    QString focused;
    bool declineDefault = false;
    // The starting values are the opposite of what is expected, so the checks fail if the answer
    // never runs.
    bool agreeDefault = true;
    const int result = Exec(dialog, [&](QDialog* shown) {
        focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        declineDefault = shown->findChild<QPushButton*>(QStringLiteral("declineButton"))->isDefault();
        agreeDefault = shown->findChild<QPushButton*>(QStringLiteral("agreeButton"))->isDefault();
        // Return presses the default button, which is Decline, so the result must be Rejected.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    QCOMPARE(focused, QStringLiteral("declineButton"));
    QVERIFY(declineDefault);
    QVERIFY(!agreeDefault);
    QCOMPARE(result, int(QDialog::Rejected));
}

void DialogsTest::agreementResult_data()
{
    // Way codes used by agreementResult: 0 clicks Agree, 1 clicks Decline, 2 presses Escape, 3
    // closes the window, 4 moves focus back and presses Return.
    QTest::addColumn<int>("way");
    QTest::addColumn<int>("result");
    QTest::newRow("Agree") << 0 << int(QDialog::Accepted);
    QTest::newRow("Decline") << 1 << int(QDialog::Rejected);
    QTest::newRow("Esc") << 2 << int(QDialog::Rejected);
    QTest::newRow("closed") << 3 << int(QDialog::Rejected);
    QTest::newRow("Enter on Agree after Tab back") << 4 << int(QDialog::Accepted);
}

void DialogsTest::agreementResult()
{
    QFETCH(int, way);
    QFETCH(int, result);
    AgreementDialog dialog(fp::kLangEnglish);
    const int answer = Exec(dialog, [way](QDialog* shown) {
        switch (way) {
        case 0:
            shown->findChild<QPushButton*>(QStringLiteral("agreeButton"))->click();
            break;
        case 1:
            shown->findChild<QPushButton*>(QStringLiteral("declineButton"))->click();
            break;
        case 2:
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            break;
        case 3:
            shown->close();
            break;
        default:
            // Accepting takes a deliberate move to Agree first.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            break;
        }
    });
    QCOMPARE(answer, result);
}

void DialogsTest::agreementHasNoCloseButton()
{
    AgreementDialog dialog(fp::kLangEnglish);
    const Qt::WindowFlags flags = dialog.windowFlags();
    // With CustomizeWindowHint and only the title hint, the title bar stays but the close button
    // and system menu are gone.
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowSystemMenuHint));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Tesmara Fenrowtool"));
}

void DialogsTest::agreementFollowsItsTemplate()
{
    AgreementDialog dialog(fp::kLangEnglish);
    const DialogUnits units(dialog.font());
    // DialogUnits turns template units into pixels for the dialog's font. The text box runs from y
    // 6 to 276 and the buttons start at 279, three units below it.
    QCOMPARE(dialog.size(), QSize(units.x(358), units.y(300)));
    QCOMPARE(dialog.findChild<QPlainTextEdit*>(QStringLiteral("agreementTextEdit"))->geometry(),
             units.rect(6, 6, 348, 270));
    QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("agreeButton"))->geometry(), units.rect(69, 279, 50, 14));
    QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("declineButton"))->geometry(), units.rect(223, 279, 50, 14));
}

void DialogsTest::aboutShowsTitleVersionAndNotices_data()
{
    QTest::addColumn<int>("language");
    for (int language : fp::kSupportedLanguages)
        QTest::newRow(std::to_string(language).c_str()) << language;
}

void DialogsTest::aboutShowsTitleVersionAndNotices()
{
    QFETCH(int, language);
    const StringTable& strings = StringTable::ForLanguage(language);
    SetUiStrings(strings);
    AboutDialog about;
    QCOMPARE(about.windowTitle(), FromBytes(strings.Get(Ids::kAboutTitle)));
    const QString version = about.findChild<QLabel*>(QStringLiteral("versionLabel"))->text();
    // The version line must start with the program title and end with the version in every
    // language; the full English line is checked below.
    QVERIFY2(version.endsWith(QStringLiteral(" 2.0.0.17")), qPrintable(version));
    QVERIFY2(version.startsWith(QStringLiteral("Tesmara Fenrowtool")), qPrintable(version));
    QCOMPARE(about.findChild<QLabel*>(QStringLiteral("legal1Label"))->text(), FromBytes(strings.Get("about.legal1")));
    QCOMPARE(about.findChild<QLabel*>(QStringLiteral("legal2Label"))->text(), FromBytes(strings.Get("about.legal2")));
    const QString qtNotice = about.findChild<QLabel*>(QStringLiteral("qtNoticeLabel"))->text();
    QCOMPARE(qtNotice, FromBytes(strings.Get("about.qt")));
    // In every language the Qt notice must name both Qt and LGPL.
    QVERIFY2(qtNotice.contains(QStringLiteral("Qt")) && qtNotice.contains(QStringLiteral("LGPL")),
             qPrintable(qtNotice));
    QVERIFY(!about.findChild<QLabel*>(QStringLiteral("iconLabel"))->pixmap().isNull());
    if (language == fp::kLangEnglish) {
        QCOMPARE(version, QStringLiteral("Tesmara Fenrowtool Version 2.0.0.17"));
        QCOMPARE(about.windowTitle(), QStringLiteral("About Tesmara Fenrowtool"));
    }
    // Every line fits: nothing is cut off at the right.
    for (QLabel* label : about.findChildren<QLabel*>()) {
        // Empty labels are skipped; every other label must be at least as wide as its size hint.
        if (!label->text().isEmpty())
            QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
    }
}

void DialogsTest::aboutDisablesTheLogWindowWhileOpen()
{
    QWidget logWindow;
    logWindow.show();
    // The lookup returns this widget, so the About box treats it as the log window.
    AboutDialog::SetLogWindowLookup([&logWindow] { return &logWindow; });
    bool enabledWhileOpen = true;
    {
        AboutDialog about;
        Exec(about, [&](QDialog* shown) {
            enabledWhileOpen = logWindow.isEnabled();
            shown->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
        });
        // exec() has returned but the box still exists; only its destruction at the end of this
        // block enables the window again.
        QVERIFY2(!logWindow.isEnabled(), "still disabled until the box is destroyed");
    }
    QVERIFY(!enabledWhileOpen);
    QVERIFY(logWindow.isEnabled());
}

void DialogsTest::aboutLooksTheLogWindowUpAgainWhenClosing()
{
    // Held by a unique_ptr so it can be destroyed while the box is still open.
    auto first = std::make_unique<QWidget>();
    QWidget* current = first.get();
    AboutDialog::SetLogWindowLookup([&current] { return current; });
    {
        AboutDialog about;
        QVERIFY(!first->isEnabled());
        // The log window goes away while the box is open.
        first.reset();
        // The lookup now yields null, so on closing the box must look the window up again instead
        // of touching the destroyed one.
        current = nullptr;
    }
    QWidget second;
    current = &second;
    {
        AboutDialog about;
        // The lookup now yields the second widget, which the new box disables and its destruction
        // enables again.
        QVERIFY(!second.isEnabled());
    }
    QVERIFY(second.isEnabled());
}

void DialogsTest::aboutWithoutLogWindowChangesNothing()
{
    QWidget other;
    other.show();
    {
        AboutDialog about;
        Exec(about, [](QDialog* shown) { QTest::keyClick(shown, Qt::Key_Escape); });
    }
    // The first box ran with no lookup set, as cleanup leaves it; the second uses a lookup that
    // yields null. Neither may disable an unrelated window.
    AboutDialog::SetLogWindowLookup([] { return nullptr; });
    {
        AboutDialog about;
    }
    QVERIFY(other.isEnabled());
}

void DialogsTest::aboutOkIsDefault()
{
    AboutDialog about;
    QString focused;
    const int result = Exec(about, [&](QDialog*) {
        focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        // Return presses the focused default OK button, so exec() must give Accepted.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    QCOMPARE(focused, QStringLiteral("okButton"));
    QVERIFY(about.findChild<QPushButton*>(QStringLiteral("okButton"))->isDefault());
    QCOMPARE(result, int(QDialog::Accepted));
    // English text is expected because cleanup sets English strings after every test.
    QCOMPARE(about.findChild<QPushButton*>(QStringLiteral("okButton"))->text(), QStringLiteral("OK"));
}

void DialogsTest::screenshots()
{
    const QString folder = qEnvironmentVariable("FENROW_SCREENSHOT_DIR");
    if (folder.isEmpty())
        QSKIP("FENROW_SCREENSHOT_DIR not set");
    QVERIFY(QDir().mkpath(folder));
    // Each language is paired with a file suffix, giving for example agreement-ja.png and
    // about-ja.png.
    for (const auto& [language, suffix] : {std::pair{fp::kLangEnglish, "en"}, std::pair{fp::kLangJapanese, "ja"}}) {
        SetUiStrings(StringTable::ForLanguage(language));
        AgreementDialog agreement(language);
        agreement.show();
        // grab() renders the shown dialog into a pixmap, and save() picks PNG from the file
        // extension.
        QVERIFY(agreement.grab().save(folder + QStringLiteral("/agreement-%1.png").arg(QLatin1String(suffix))));
        AboutDialog about;
        about.show();
        QVERIFY(about.grab().save(folder + QStringLiteral("/about-%1.png").arg(QLatin1String(suffix))));
    }
}

QTEST_MAIN(DialogsTest)
#include "DialogsTest.moc"
