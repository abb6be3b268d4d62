#pragma once

#include "gui/main/CameraListView.h"
#include "gui/main/MainWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

#include <memory>
#include <vector>

class LogWindow;

// Small helpers for driving the main window the way a user does.
namespace gui_test {

template <typename T>
T* Find(QWidget& window, const char* name)
{
    return window.findChild<T*>(QString::fromLatin1(name));
}

inline QPushButton* Button(QWidget& window, const char* name)
{
    return Find<QPushButton>(window, name);
}

inline QLineEdit* Edit(QWidget& window, const char* name)
{
    return Find<QLineEdit>(window, name);
}

inline CameraListView* CameraList(QWidget& window)
{
    return Find<CameraListView>(window, "cameraList");
}

inline QString Counter(QWidget& window)
{
    return Find<QLabel>(window, "cameraCounterLabel")->text();
}

// Types the four fields (replacing their texts) and clicks Add.
void TypeCamera(QWidget& window, const QString& host, const QString& port, const QString& account,
                const QString& password);
void AddCamera(QWidget& window, const QString& host, const QString& port = QStringLiteral("80"),
               const QString& account = QStringLiteral("root"), const QString& password = QStringLiteral("pass"));

// A shown, initialised main window.
std::unique_ptr<MainWindow> OpenMainWindow();

// "%s (%03d)" as the window shows it, for the interface language.
QString ErrorText(int messageId, int displayCode);

// A row of the log window: its code and host.
struct Row
{
    QString code;
    QString host;
};
std::vector<Row> RowsOf(LogWindow& logWindow);
// "001, 005 host, ..., 002": the rows as one line, for comparisons.
QString Describe(const std::vector<Row>& rows);

}  // namespace gui_test
