#pragma once

#include <QDialog>

#include <string>

class QPlainTextEdit;
class QPushButton;

// The agreement the user must accept before the main window opens. exec()
// gives QDialog::Accepted only for "Agree"; "Decline", Esc, Enter on the
// opening focus and every other way of closing give QDialog::Rejected.
class AgreementDialog : public QDialog
{
    Q_OBJECT

public:
    // languageId picks the agreement text; the interface language's when 0.
    explicit AgreementDialog(int languageId = 0, QWidget* parent = nullptr);

    // The agreement text exactly as the program carries it (UTF-8 bytes).
    const std::string& Text() const { return m_text; }

    // The agreement text of a language, falling back to English; empty when
    // the program carries none.
    static std::string AgreementText(int languageId);

private:
    std::string m_text;
    QPlainTextEdit* m_textEdit = nullptr;
    QPushButton* m_agreeButton = nullptr;
    QPushButton* m_declineButton = nullptr;
};
