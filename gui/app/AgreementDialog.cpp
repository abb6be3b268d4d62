#include "gui/app/AgreementDialog.h"

#include "core/platform/Platform.h"
#include "core/res/StringIds.h"
#include "core/res/StringTable.h"
#include "gui/common/DialogUnits.h"
#include "gui/common/UiStrings.h"

#include "res/EmbeddedResources.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include <string>

std::string AgreementDialog::AgreementText(int languageId)
{
    std::string_view bytes = fenrow::res::Find("eula/" + std::to_string(languageId) + ".txt");
    if (bytes.empty())
        bytes = fenrow::res::Find("eula/" + std::to_string(fenrow::platform::kLangEnglish) + ".txt");
    return std::string(bytes);
}

AgreementDialog::AgreementDialog(int languageId, QWidget* parent)
    // A caption without a close button: the agreement is answered with its
    // two buttons (or Esc), never dismissed on the side.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("eulaDialog"));
    // The bare program title, without the instance suffix, in every copy.
    setWindowTitle(Tr(Ids::kAppTitle));

    // Always the program's own text, never a satellite's: the agreement is
    // part of the product, not of a translation someone placed beside it.
    m_text = AgreementText(languageId ? languageId : UiStrings().Language());

    const DialogUnits units(font());
    setFixedSize(units.x(358), units.y(300));

    m_textEdit = new QPlainTextEdit(this);
    m_textEdit->setObjectName(QStringLiteral("agreementTextEdit"));
    m_textEdit->setAccessibleName(Tr("a11y.agreement"));
    m_textEdit->setGeometry(units.rect(6, 6, 348, 270));
    m_textEdit->setReadOnly(true);
    m_textEdit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_textEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_textEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textEdit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_textEdit->setPlainText(FromBytes(m_text));

    m_agreeButton = new QPushButton(Tr("eula.button_agree"), this);
    m_agreeButton->setObjectName(QStringLiteral("agreeButton"));
    m_agreeButton->setGeometry(units.rect(69, 279, 50, 14));
    connect(m_agreeButton, &QPushButton::clicked, this, &QDialog::accept);

    m_declineButton = new QPushButton(Tr("eula.button_decline"), this);
    m_declineButton->setObjectName(QStringLiteral("declineButton"));
    m_declineButton->setGeometry(units.rect(223, 279, 50, 14));
    connect(m_declineButton, &QPushButton::clicked, this, &QDialog::reject);

    // Tab order follows the template: Agree, Decline, text.
    setTabOrder(m_agreeButton, m_declineButton);
    setTabOrder(m_declineButton, m_textEdit);

    // Accepting must be a deliberate choice: Enter at once declines.
    m_declineButton->setDefault(true);
    m_declineButton->setFocus(Qt::OtherFocusReason);
}
