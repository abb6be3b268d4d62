#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// The copy in slot 1 listens on a local socket so that a copy refused
// because ten copies run can ask it to come forward. The socket lies in the
// slot folder, next to the slot files, so it is shared by every user.
QString FirstCopyServerName();

// Asks the first copy to restore and activate its window. Waits at most a
// second; false when no first copy answered.
[[nodiscard]] bool AskFirstCopyToComeForward();

class FirstCopyListener : public QObject
{
    Q_OBJECT

public:
    explicit FirstCopyListener(QObject* parent = nullptr);
    ~FirstCopyListener() override;

    // Only the copy holding slot 1 listens; any socket left by an earlier
    // first copy is stale and is replaced.
    [[nodiscard]] bool Listen();

    // Shows the main window normally (restoring it when minimised) and
    // activates its last active window: a modal box over it, if one is
    // open. Does nothing while the copy has no main window yet.
    static void BringMainWindowForward();

signals:
    void comeForwardRequested();

private:
    void OnNewConnection();

    QLocalServer* m_server = nullptr;
};
