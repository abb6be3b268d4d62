/*
 * Shows the about box: the program icon, a version line carrying the build's version, two legal
 * lines, Qt's notice and an OK button, all placed in dialog units. Labels that need more room are
 * widened, and the button and the box move right with them. While the box exists, the window
 * returned by the registered lookup, if any, is disabled; the destructor enables it again.
 */
#include "gui/common/AboutDialog.h"

#include "core/app/Version.h"
#include "core/res/StringIds.h"
#include "gui/common/DialogUnits.h"
#include "gui/common/ProgramIcon.h"
#include "gui/common/UiStrings.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

namespace {

AboutDialog::LogWindowLookup& Lookup()
{
    // A function-local static, made on first use. Until SetLogWindowLookup stores a function,
    // EnableLogWindow does nothing.
    static AboutDialog::LogWindowLookup lookup;
    return lookup;
}

}  // namespace

void AboutDialog::SetLogWindowLookup(LogWindowLookup lookup)
{
    Lookup() = std::move(lookup);
}

void AboutDialog::EnableLogWindow(bool enabled)
{
    if (!Lookup())
        return;
    // The lookup may return null, and then nothing is changed.
    if (QWidget* logWindow = Lookup()())
        logWindow->setEnabled(enabled);
}

QString AboutDialog::VersionLine()
{
    const QString version = QString::fromStdString(fenrow::app::GetFileVersionString());
    QString text = Tr("about.version");
    // The last dotted number in the text is the version; the build's wins.
    static const QRegularExpression number(QStringLiteral("\\d+(\\.\\d+)+"));
    QRegularExpressionMatch last;
    for (auto it = number.globalMatch(text); it.hasNext();)
        last = it.next();
    if (last.hasMatch())
        text.replace(last.capturedStart(), last.capturedLength(), version);
    else if (!version.isEmpty())
        text += QLatin1Char(' ') + version;
    return text;
}

AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("aboutDialog"));
    setWindowTitle(Tr(Ids::kAboutTitle));

    const DialogUnits units(font());
    setFixedSize(units.x(256), units.y(63));

    auto icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("iconLabel"));
    const QRect iconRect = units.rect(10, 10, 20, 20);
    icon->setGeometry(iconRect);
    // The pixmap is square, sized by the shorter side of the icon's rectangle.
    icon->setPixmap(ProgramIcon().pixmap(qMin(iconRect.width(), iconRect.height())));

    auto version = new QLabel(VersionLine(), this);
    version->setObjectName(QStringLiteral("versionLabel"));
    version->setGeometry(units.rect(35, 10, 147, 8));

    auto legal1 = new QLabel(Tr("about.legal1"), this);
    legal1->setObjectName(QStringLiteral("legal1Label"));
    legal1->setGeometry(units.rect(35, 24, 147, 8));

    auto legal2 = new QLabel(Tr("about.legal2"), this);
    legal2->setObjectName(QStringLiteral("legal2Label"));
    legal2->setGeometry(units.rect(35, 36, 147, 8));

    // Qt's licence asks for its notice beside ours, with a pointer to the
    // licence texts.
    auto qtNotice = new QLabel(Tr("about.qt"), this);
    qtNotice->setObjectName(QStringLiteral("qtNoticeLabel"));
    qtNotice->setGeometry(units.rect(35, 48, 147, 8));

    // The legal lines may be longer than the template's width in some
    // languages; widen the labels rather than cut the text off.
    int rightmost = 0;
    for (QLabel* label : {version, legal1, legal2, qtNotice}) {
        // The size hint is the width the whole text needs on one line.
        const int needed = label->sizeHint().width();
        if (needed > label->width())
            label->resize(needed, label->height());
        rightmost = qMax(rightmost, label->geometry().right());
    }
    // The button stays 198 units from the left unless a label ends further right; then it starts 8
    // units past that label.
    const int buttonLeft = qMax(units.x(198), rightmost + units.x(8));

    auto ok = new QPushButton(Tr("common.button_ok"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setGeometry(buttonLeft, units.y(42), units.x(50), units.y(14));
    ok->setDefault(true);
    ok->setFocus(Qt::OtherFocusReason);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // 58 units is the button's 50 plus an 8-unit margin. Only the width grows; the height stays.
    if (buttonLeft + units.x(58) > width())
        setFixedSize(buttonLeft + units.x(58), height());

    // Paired with the destructor, so the log window stays disabled for the box's whole life,
    // however it is closed.
    EnableLogWindow(false);
}

AboutDialog::~AboutDialog()
{
    EnableLogWindow(true);
}
