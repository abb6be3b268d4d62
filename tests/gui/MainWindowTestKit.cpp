#include "tests/gui/MainWindowTestKit.h"

#include "core/list/CameraInput.h"
#include "gui/common/UiStrings.h"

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

}  // namespace gui_test
