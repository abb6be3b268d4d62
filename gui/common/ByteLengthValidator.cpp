/*
 * Counts the text's UTF-8 bytes on each edit; over the limit is Invalid, so the edit is refused.
 */
#include "gui/common/ByteLengthValidator.h"

ByteLengthValidator::ByteLengthValidator(int maxBytes, QObject* parent) : QValidator(parent), m_maxBytes(maxBytes) {}

QValidator::State ByteLengthValidator::validate(QString& input, int& pos) const
{
    Q_UNUSED(pos);
    return input.toUtf8().size() <= m_maxBytes ? Acceptable : Invalid;
}
