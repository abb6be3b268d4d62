#include "gui/app/EulaDlg.h"

#include "core/platform/Platform.h"
#include "core/res/StringIds.h"
#include "core/res/StringTable.h"
#include "gui/common/DialogUnits.h"
#include "gui/common/UiStrings.h"

#include "res/EmbeddedResources.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include <string>

std::string CQNCEULADlg::AgreementText(int languageId)
{
    std::string_view bytes = fenrow::res::Find("eula/" + std::to_string(languageId) + ".txt");
    if (bytes.empty())
        bytes = fenrow::res::Find("eula/" + std::to_string(fenrow::platform::kLangEnglish) + ".txt");
    return std::string(bytes);
}

CQNCEULADlg::CQNCEULADlg(int languageId, QWidget* parent)
    // A caption without a close button: the agreement is answered with its
    // two buttons (or Esc), never dismissed on the side.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("eulaDialog"));
    // The bare program title, without the instance suffix, in every copy.
    setWindowTitle(Tr(Ids::kAppTitle));

    // Always the program's own text, never a satellite's: the agreement is
    // part of the product, not of a translation someone placed beside it.
    m_strText = AgreementText(languageId ? languageId : UiStrings().Language());

    const DialogUnits units(font());
    setFixedSize(units.x(358), units.y(300));

    m_pTextEdit = new QPlainTextEdit(this);
    m_pTextEdit->setObjectName(QStringLiteral("agreementTextEdit"));
    m_pTextEdit->setGeometry(units.rect(6, 6, 348, 270));
    m_pTextEdit->setReadOnly(true);
    m_pTextEdit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_pTextEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pTextEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pTextEdit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_pTextEdit->setPlainText(FromBytes(m_strText));

    m_pAgreeButton = new QPushButton(Tr("eula.button_agree"), this);
    m_pAgreeButton->setObjectName(QStringLiteral("agreeButton"));
    m_pAgreeButton->setGeometry(units.rect(69, 279, 50, 14));
    connect(m_pAgreeButton, &QPushButton::clicked, this, &QDialog::accept);

    m_pDeclineButton = new QPushButton(Tr("eula.button_decline"), this);
    m_pDeclineButton->setObjectName(QStringLiteral("declineButton"));
    m_pDeclineButton->setGeometry(units.rect(223, 279, 50, 14));
    connect(m_pDeclineButton, &QPushButton::clicked, this, &QDialog::reject);

    // Tab order follows the template: Agree, Decline, text.
    setTabOrder(m_pAgreeButton, m_pDeclineButton);
    setTabOrder(m_pDeclineButton, m_pTextEdit);

    // Accepting must be a deliberate choice: Enter at once declines.
    m_pDeclineButton->setDefault(true);
    m_pDeclineButton->setFocus(Qt::OtherFocusReason);
}
