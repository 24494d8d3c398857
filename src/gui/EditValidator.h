#pragma once

#include <QValidator>

namespace kavindo {

// The input rules of one edit of the settings dialog: a limit, and optionally
// digits only or upper case. The limit counts bytes of the stored UTF-8 text,
// because the values end in fixed byte fields and in scrambled forms that grow
// with every byte, not with every character.
//
// Typing is refused once it would break a rule. A text put in from the file
// that already breaks the limit stays as it is, so that nothing read is cut
// silently; the dialog then refuses to save it until the user shortens it.
class EditValidator : public QValidator {
    Q_OBJECT
public:
    enum class Style { Plain, DigitsOnly, UpperCase };

    EditValidator(int maxBytes, Style style, QObject* parent);

    int maxBytes() const { return m_maxBytes; }
    bool withinLimit(const QString& text) const;

    State validate(QString& input, int& pos) const override;

private:
    int m_maxBytes;
    Style m_style;
};

} // namespace kavindo
