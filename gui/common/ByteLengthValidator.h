#pragma once

#include <QValidator>

// Refuses any text whose UTF-8 form is longer than a byte limit, so that a
// field holds no more than the input check will take: the limits of host
// name, account and password are byte counts, and one character may take up
// to four bytes.
class ByteLengthValidator : public QValidator
{
    Q_OBJECT

public:
    ByteLengthValidator(int maxBytes, QObject* parent = nullptr);

    State validate(QString& input, int& pos) const override;

private:
    int m_maxBytes;
};
