#include "gui/log/LogWindow.h"

#include "core/list/DisplayText.h"
#include "core/log/ErrorEntryText.h"
#include "core/log/LogEntry.h"
#include "core/res/ListWidths.h"
#include "core/res/StringIds.h"
#include "core/res/StringTable.h"
#include "gui/common/BusyFlag.h"
#include "gui/common/DialogUnits.h"
#include "gui/common/ProgramIcon.h"
#include "gui/common/TextFit.h"
#include "gui/common/UiStrings.h"
#include "gui/common/WarningBox.h"
#include "gui/common/WindowThread.h"
#include "gui/log/LogIcons.h"
#include "gui/log/LogListView.h"

#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QTimer>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <vector>

namespace {

// Process-wide busy flags of the three commands (window thread only), so a
// second press while the first is still being handled does nothing.
bool g_stopBusy = false;
bool g_saveBusy = false;
bool g_closeBusy = false;

// Column widths of the English table, for a table that is missing or too
// short: a column of width 0 could not even be seen.
constexpr int kDefaultWidths[3] = {55, 155, 115};
// A date and time as the log shows it, with the widest digits of a year.
constexpr char kWidestDateTime[] = "2026/12/14 08:49:43";
// The message the Message column was sized for.
constexpr LogCode kWidestMessageCode = LogCode::Mounted;
// The list's smallest height, in dialog units: its header and about five
// rows.
constexpr int kSmallestListHeight = 70;
// The template's margin at the window's left edge, in dialog units.
constexpr int kLeftMargin = 7;

}  // namespace

LogWindow::LogWindow(LogWindowOwner& owner, const QString& instanceSuffix, const StringTable* strings)
    : QDialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                           Qt::WindowCloseButtonHint)
    , m_owner(owner)
    , m_strings(strings ? *strings : UiStrings())
    , m_log(m_strings, *this)
{
    setObjectName(QStringLiteral("logWindow"));
    setModal(false);
    setWindowTitle(FromBytes(m_strings.Get(Ids::kLogWindowTitle)) + instanceSuffix);
    // The window manager shows this icon for the minimised window too, so
    // nothing needs painting while minimised.
    const QIcon icon = ProgramIcon();
    if (!icon.isNull())
        setWindowIcon(icon);

    CreateControls();
    SetUpColumns();
    m_log.Pending().Clear();

    const DialogUnits units(font());
    resize(units.x(526), units.y(290));
    RecordOpeningLayout();
}

LogWindow::~LogWindow()
{
    Q_ASSERT(IsWindowThread());
    if (!m_ownerNotified) {
        m_ownerNotified = true;
        m_owner.OnLogWindowDestroyed();
    }
}

void LogWindow::CreateControls()
{
    const DialogUnits units(font());
    auto key = [this](std::string_view name) { return FromBytes(m_strings.Get(name)); };

    // Created in the tab order of the window: list, Save, Stop, Close.
    m_list = new LogListView(this);
    m_list->setGeometry(units.rect(7, 22, 510, 217));
    m_list->setAccessibleName(key("a11y.log_list"));

    m_saveButton = new QPushButton(key("log.button_save"), this);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setGeometry(units.rect(453, 245, 64, 14));
    m_saveButton->setEnabled(false);
    m_saveButton->setVisible(false);

    m_stopButton = new QPushButton(key("log.button_stop"), this);
    m_stopButton->setObjectName(QStringLiteral("stopButton"));
    m_stopButton->setGeometry(units.rect(360, 270, 64, 13));

    m_closeButton = new QPushButton(key("log.button_close"), this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setGeometry(units.rect(453, 270, 64, 13));

    m_counter = new QLabel(key("log.counter_initial"), this);
    m_counter->setObjectName(QStringLiteral("counterLabel"));
    m_counter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_counter->setGeometry(units.rect(450, 11, 67, 9));
    // Screen readers read the counter as the list's label.
    m_counter->setBuddy(m_list);

    // Above the list, left of the counter: what a Stop has set going.
    m_stopNotice = new QLabel(this);
    m_stopNotice->setObjectName(QStringLiteral("stopNoticeLabel"));
    m_stopNotice->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_separator = new QFrame(this);
    m_separator->setObjectName(QStringLiteral("separatorLine"));
    m_separator->setFrameShape(QFrame::HLine);
    m_separator->setFrameShadow(QFrame::Sunken);
    m_separator->setGeometry(units.rect(7, 264, 510, 1));

    // A translation longer than the English text widens its control to the
    // left, into the free room of the template. Stop is sized for the longer
    // of its two texts, so that Stop Now never changes the layout.
    m_stopButton->setText(FromBytes(m_strings.Get(Ids::kStopNow)));
    FitRowToTheRight({m_stopButton, m_closeButton}, units.x(7));
    m_stopButton->setText(key("log.button_stop"));
    FitRowToTheRight({m_stopButton, m_closeButton}, units.x(7));
    GrowLeftToFit(*m_saveButton, units.x(7));
    GrowLeftToFit(*m_counter, units.x(7));
    m_stopNotice->setGeometry(QRect(QPoint(units.x(7), m_counter->geometry().top()),
                                    QPoint(m_counter->geometry().left() - units.x(4), m_counter->geometry().bottom())));

    // A hidden, disabled default button takes Enter, so Enter does nothing
    // unless a button has the focus.
    m_okButton = new QPushButton(key("common.button_ok"), this);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_okButton->setGeometry(units.rect(0, 0, 50, 14));
    m_okButton->setDefault(true);
    m_okButton->setEnabled(false);
    m_okButton->setVisible(false);

    m_listMenu = new QMenu(this);
    m_listMenu->setObjectName(QStringLiteral("logListMenu"));
    m_runAgainAction = m_listMenu->addAction(FromBytes(m_strings.Get(Ids::kRunAgainOnFailed)));
    m_runAgainAction->setObjectName(QStringLiteral("runAgainOnFailedAction"));
    m_runAgainAction->setEnabled(false);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, &LogWindow::OnListMenu);
    connect(m_runAgainAction, &QAction::triggered, this, [this] {
        // The menu is modal to nothing: a run may have begun since it opened.
        if (!m_runInProgress && !m_failedCameras.empty())
            m_owner.RunAgainOnFailedCameras();
    });

    connect(m_stopButton, &QPushButton::clicked, this, &LogWindow::OnStop);
    connect(m_saveButton, &QPushButton::clicked, this, &LogWindow::OnSave);
    connect(m_closeButton, &QPushButton::clicked, this, &LogWindow::reject);
}

void LogWindow::SetUpColumns()
{
    std::vector<int> widths;
    LoadListWidths(widths, 10, 16, m_strings.Language());
    int w[3] = {kDefaultWidths[0], kDefaultWidths[1], kDefaultWidths[2]};
    if (widths.size() >= 3 && widths[0] > 0 && widths[1] > 0 && widths[2] > 0) {
        w[0] = widths[0];
        w[1] = widths[1];
        w[2] = widths[2];
    }

    struct Column
    {
        int header;
        int width;
    };
    // clang-format off
    const Column columns[LogListView::kColumnCount] = {
        {Ids::kHeaderCode, w[0]},
        {Ids::kHeaderDateTime, w[2]},
        {Ids::kHeaderHostName, w[2]},
        {Ids::kHeaderMessage, w[1]},
        {Ids::kHeaderCapacity, w[1]},
        {Ids::kHeaderStream, w[2]},
        {Ids::kHeaderUpload, w[2]},
        {Ids::kHeaderEvent, w[2]},
        {Ids::kHeaderTimer, w[2]},
        {Ids::kHeaderManual, w[2]},
    };
    // clang-format on
    QStringList headers;
    for (const Column& column : columns)
        headers << FromBytes(m_strings.Get(column.header));
    m_list->setHeaderLabels(headers);

    // The table's widths were made for the templates' font: scaled to this
    // font they keep room for what each column was sized to hold. The date
    // and time and the longest message of a camera that was reached must
    // show whole in every language, and so must every header.
    const DialogUnits units(font());
    std::string noSettings;
    noSettings = ErrorEntryText(kWidestMessageCode, m_strings).value_or("");
    const QFontMetrics metrics = m_list->fontMetrics();
    const int cellMargins = 2 * (m_list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_list) + 1) +
                            metrics.averageCharWidth();
    for (int i = 0; i < LogListView::kColumnCount; ++i) {
        int width = std::max(units.scaledWidth(columns[i].width), m_list->header()->sectionSizeHint(i));
        if (columns[i].header == Ids::kHeaderDateTime)
            width = std::max(width, metrics.horizontalAdvance(QLatin1String(kWidestDateTime)) + cellMargins);
        else if (columns[i].header == Ids::kHeaderMessage)
            width = std::max(width, metrics.horizontalAdvance(FromBytes(noSettings)) + cellMargins);
        m_list->setColumnWidth(i, width);
    }
}

void LogWindow::RecordOpeningLayout()
{
    m_initialWindow = QRect(QPoint(0, 0), size());
    m_initialList = m_list->geometry();
    m_initialCounter = m_counter->geometry();
    m_initialNotice = m_stopNotice->geometry();
    m_initialSave = m_saveButton->geometry();
    m_initialSeparator = m_separator->geometry();
    m_initialStop = m_stopButton->geometry();
    m_initialClose = m_closeButton->geometry();
    m_layoutReady = true;
    setMinimumSize(SmallestSize());
}

QSize LogWindow::SmallestSize() const
{
    // The controls on the right follow the right edge: the window narrows
    // until the leftmost of them meets the left margin. The list takes every
    // change of height.
    const DialogUnits units(font());
    const int leftmost =
        std::min({m_initialCounter.left(), m_initialSave.left(), m_initialStop.left(), m_initialClose.left()});
    const int narrower = std::max(0, leftmost - units.x(kLeftMargin));
    const int lower = std::max(0, m_initialList.height() - units.y(kSmallestListHeight));
    return m_initialWindow.size() - QSize(narrower, lower);
}

void LogWindow::ApplyLayout()
{
    // Every position comes from the opening layout, so moving the window
    // changes nothing and repeated resizing cannot drift. In client
    // coordinates the left and top edges never move.
    const int dx = width() - m_initialWindow.width();
    const int dy = height() - m_initialWindow.height();
    m_list->setGeometry(m_initialList.adjusted(0, 0, dx, dy));
    m_counter->setGeometry(m_initialCounter.translated(dx, 0));
    m_stopNotice->setGeometry(m_initialNotice.adjusted(0, 0, dx, 0));
    m_saveButton->setGeometry(m_initialSave.translated(dx, dy));
    m_separator->setGeometry(m_initialSeparator.adjusted(0, dy, dx, dy));
    m_stopButton->setGeometry(m_initialStop.translated(dx, dy));
    m_closeButton->setGeometry(m_initialClose.translated(dx, dy));
}

void LogWindow::resizeEvent(QResizeEvent* event)
{
    const bool maximized = isMaximized();
    if (m_layoutReady) {
        ApplyLayout();
        if (m_lastSizeMaximized && !maximized)
            EnsureSelectionVisible();
    }
    m_lastSizeMaximized = maximized;
    QDialog::resizeEvent(event);
}

void LogWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        // Some window managers report the new state after the new size; look
        // again once both have arrived.
        if ((change->oldState() & Qt::WindowMaximized) && !isMaximized())
            QTimer::singleShot(0, this, &LogWindow::EnsureSelectionVisible);
    }
    QDialog::changeEvent(event);
}

void LogWindow::EnsureSelectionVisible()
{
    const int row = m_list->GetSelectedRow();
    if (row >= 0)
        m_list->EnsureRowVisible(row);
}

void LogWindow::OnStop()
{
    const BusyGuard guard(g_stopBusy);
    if (!guard.Entered())
        return;
    if (!m_stopAsked) {
        // The cameras in progress may take up to their time-outs; the button
        // stays, so that a camera that never answers can be given up.
        m_stopAsked = true;
        m_stopButton->setText(FromBytes(m_strings.Get(Ids::kStopNow)));
        m_stopNotice->setText(FromBytes(m_strings.Get(Ids::kStoppingAfterInProgress)));
        m_owner.StopRun();
        return;
    }
    m_stopButton->setEnabled(false);
    m_stopNotice->setText(FromBytes(m_strings.Get(Ids::kGivingUpInProgress)));
    m_owner.GiveUpRun();
}

void LogWindow::OnListMenu(const QPoint& position)
{
    Q_ASSERT(IsWindowThread());
    m_runAgainAction->setEnabled(!m_runInProgress && !m_failedCameras.empty());
    m_listMenu->popup(m_list->viewport()->mapToGlobal(position));
}

void LogWindow::OnSave()
{
    const BusyGuard guard(g_saveBusy);
    if (!guard.Entered())
        return;
    m_owner.SaveLogAs();
}

void LogWindow::accept()
{
    Q_ASSERT(IsWindowThread());
    // Enter never closes the log window.
}

void LogWindow::reject()
{
    Q_ASSERT(IsWindowThread());
    // While a run is in progress the window stays: its worker still writes
    // into the list and the pending text.
    if (m_closing || m_runInProgress)
        return;
    const BusyGuard guard(g_closeBusy);
    if (!guard.Entered())
        return;

    if (m_owner.IsLogSaved()) {
        DestroyWindow();
        return;
    }

    const QPointer<LogWindow> self(this);
    m_owner.SetMainWindowEnabled(false);
    const bool yes =
        AskWarningQuestion(this, FromBytes(m_strings.Get(Ids::kAppTitle)),
                           FromBytes(m_strings.Get(Ids::kAskCloseLogUnsaved)), QStringLiteral("closeLogQuestion"));
    if (!self)
        return;
    if (yes) {
        m_owner.SetLogSaved(true);
        m_owner.SetMainWindowEnabled(true);
        DestroyWindow();
    } else {
        m_owner.SetMainWindowEnabled(true);
    }
}

void LogWindow::DestroyWindow()
{
    m_closing = true;
    hide();
    // The owner forgets the window at once, so a run started before the
    // deferred delete makes a new one; the list and pending text go with it.
    if (!m_ownerNotified) {
        m_ownerNotified = true;
        m_owner.OnLogWindowDestroyed();
    }
    deleteLater();
}

void LogWindow::PrepareForRun()
{
    RunOnWindowThread(this, [this] {
        m_runInProgress = true;
        m_stopAsked = false;
        m_saveButton->setEnabled(true);
        m_stopButton->setText(FromBytes(m_strings.Get("log.button_stop")));
        m_stopButton->setEnabled(true);
        m_stopNotice->clear();
        m_closeButton->setEnabled(false);
        m_runAgainAction->setEnabled(false);
    });
}

void LogWindow::FinishRunState()
{
    RunOnWindowThread(this, [this] {
        m_runInProgress = false;
        m_stopAsked = false;
        m_saveButton->setEnabled(true);
        m_stopButton->setEnabled(false);
        m_stopButton->setText(FromBytes(m_strings.Get("log.button_stop")));
        m_stopNotice->clear();
        m_closeButton->setEnabled(true);
        m_closeButton->setFocus(Qt::OtherFocusReason);
    });
}

void LogWindow::ShowSaveButton(bool shown)
{
    RunOnWindowThread(this, [this, shown] {
        m_saveButton->setEnabled(shown);
        m_saveButton->setVisible(shown);
    });
}

void LogWindow::RestoreAndRaise()
{
    RunOnWindowThread(this, [this] {
        if (isMinimized())
            setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        show();
        raise();
        activateWindow();
    });
}

void LogWindow::ResetForRun()
{
    RunOnWindowThread(this, [this] {
        m_list->DeleteAllItems();
        m_list->SetIcons(LoadLogIcons());
        m_cameraRowsLogged = 0;
        m_failedCameras.clear();
    });
}

void LogWindow::AddRow(const LogRow& row)
{
    RunOnWindowThread(this, [this, &row] {
        // Every entry but 001, 002 and 003 is a camera's, one per camera in
        // list order.
        if (row.code != LogCode::Started && row.code != LogCode::Completed && row.code != LogCode::Canceled) {
            if (!IsInformationCode(row.code))
                m_failedCameras.push_back(m_cameraRowsLogged);
            ++m_cameraRowsLogged;
        }
        const int n = m_list->AppendRow(FromBytes(row.codeText), row.icon);
        // The host is the camera list's bytes, which need not be UTF-8: it
        // is shown as the camera list shows it.
        // clang-format off
        const QString texts[] = {
            FromBytes(row.timeText),
            FromBytes(DisplayUtf8(row.host)),
            FromBytes(row.message),
            FromBytes(row.details[0]),
            FromBytes(row.details[1]),
            FromBytes(row.details[2]),
            FromBytes(row.details[3]),
            FromBytes(row.details[4]),
            FromBytes(row.details[5]),
        };
        // clang-format on
        for (int column = 1; column < LogListView::kColumnCount; ++column)
            m_list->SetItemText(n, column, texts[column - 1]);
        m_list->SetRowAccessibleText(n, AccessibleRowText(row));
        m_list->EnsureRowVisible(n);
    });
}

QString LogWindow::AccessibleRowText(const LogRow& row) const
{
    // The icon is all that tells an error from information on the screen.
    // The log has no rows of the other two icons.
    const QString kind = FromBytes(m_strings.Get(row.icon == LogIcon::kError ? "a11y.error" : "a11y.information"));
    const QString host = FromBytes(DisplayUtf8(row.host));
    const QString message = QStringLiteral("%1 (%2)").arg(FromBytes(row.message), FromBytes(row.codeText));
    return host.isEmpty() ? QStringLiteral("%1: %2").arg(kind, message)
                          : QStringLiteral("%1, %2: %3").arg(kind, host, message);
}

void LogWindow::SetCounter(const std::string& text)
{
    RunOnWindowThread(this, [this, &text] { m_counter->setText(FromBytes(text)); });
}
