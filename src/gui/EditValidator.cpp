#include "gui/EditValidator.h"

#include <algorithm>

namespace kavindo {

EditValidator::EditValidator(int maxBytes, Style style, QObject* parent)
    : QValidator(parent)
    , m_maxBytes(maxBytes)
    , m_style(style)
{
}

bool EditValidator::withinLimit(const QString& text) const
{
    return text.toUtf8().size() <= m_maxBytes;
}

QValidator::State EditValidator::validate(QString& input, int& pos) const
{
    if (m_style == Style::UpperCase) {
        input = input.toUpper();
        pos = std::min(pos, static_cast<int>(input.size()));
    }
    if (m_style == Style::DigitsOnly
        && std::any_of(input.cbegin(), input.cend(), [](QChar c) { return c < u'0' || c > u'9'; }))
        return Invalid;
    return withinLimit(input) ? Acceptable : Invalid;
}

} // namespace kavindo
