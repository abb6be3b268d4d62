#include "gui/common/ByteLengthValidator.h"

CByteLengthValidator::CByteLengthValidator(int maxBytes, QObject* parent)
    : QValidator(parent)
    , m_nMaxBytes(maxBytes)
{
}

QValidator::State CByteLengthValidator::validate(QString& input, int& pos) const
{
    Q_UNUSED(pos);
    return input.toUtf8().size() <= m_nMaxBytes ? Acceptable : Invalid;
}
