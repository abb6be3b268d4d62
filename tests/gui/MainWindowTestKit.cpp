/*
 * Implements the out-of-line helpers for driving a main window in tests. TypeCamera fills the
 * host, port, account and password fields by object name, and AddCamera then clicks Add.
 * OpenMainWindow shows and activates a new window. RowsOf and Describe turn a log window's list
 * into one line a test can compare.
 */
#include "tests/gui/MainWindowTestKit.h"

#include "core/list/CameraInput.h"
#include "gui/common/UiStrings.h"
#include "gui/log/LogListView.h"
#include "gui/log/LogWindow.h"

#include <QTest>

namespace gui_test {

void TypeCamera(QWidget& window, const QString& host, const QString& port, const QString& account,
                const QString& password)
{
    // setText, not typed keys: the tests need texts the port field's digit
    // filter would keep a user from typing, such as an empty port.
    Edit(window, "hostEdit")->setText(host);
    Edit(window, "portEdit")->setText(port);
    Edit(window, "accountEdit")->setText(account);
    Edit(window, "passwordEdit")->setText(password);
}

void AddCamera(QWidget& window, const QString& host, const QString& port, const QString& account,
               const QString& password)
{
    TypeCamera(window, host, port, account, password);
    QTest::mouseClick(Button(window, "addCameraButton"), Qt::LeftButton);
}

std::unique_ptr<MainWindow> OpenMainWindow()
{
    auto window = std::make_unique<MainWindow>();
    window->show();
    window->activateWindow();
    return window;
}

QString ErrorText(int messageId, int displayCode)
{
    return FromBytes(FormatErrorMessage(UiStrings(), messageId, static_cast<DisplayCode>(displayCode)));
}

// Takes column 0 as the code and column 2 as the host of each row, from row 0 up to GetItemCount()
// - 1; an empty list gives an empty vector.
std::vector<Row> RowsOf(LogWindow& logWindow)
{
    std::vector<Row> rows;
    LogListView& list = logWindow.List();
    for (int row = 0; row < list.GetItemCount(); ++row)
        rows.push_back({list.GetItemText(row, 0), list.GetItemText(row, 2)});
    return rows;
}

// A row with an empty host adds only its code, so rows {"001", ""} and {"005", "cam0"} give "001,
// 005 cam0".
QString Describe(const std::vector<Row>& rows)
{
    QStringList texts;
    for (const Row& row : rows)
        texts << row.code + (row.host.isEmpty() ? QString() : QLatin1Char(' ') + row.host);
    return texts.join(QStringLiteral(", "));
}

}  // namespace gui_test
