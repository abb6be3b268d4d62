#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;

// The About box: icon, program name and version, two legal-notice lines and
// OK. While it exists the log window takes no input either, so that nothing
// runs behind a box the user is reading.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);
    ~AboutDialog() override;

    // How the About box finds the log window of the main window: the main
    // window installs a function that returns its log window, or null while
    // it has none, and removes it (passing nullptr) when it goes away. Asked
    // afresh when the box opens and when it closes, because the log window
    // may come or go in between.
    using LogWindowLookup = std::function<QWidget*()>;
    static void SetLogWindowLookup(LogWindowLookup lookup);

    // "<program> Version <n>" with the version number of this build, whatever
    // number the translated text carries.
    static QString VersionLine();

private:
    static void EnableLogWindow(bool enabled);
};
