#pragma once

#include "platform/inputmethod/FrameworkControl.h"

#include <QString>
#include <QStringList>

namespace kavindo {

// IBus through its own bus (its address from IBUS_ADDRESS or `ibus address`).
// IBus has one engine for every application; a composing engine is replaced
// by the keyboard engine (xkb:...) of its layout for the identifier, then the
// operator's engine is set again. The engine is set on the bus, not with the
// `ibus engine` command, which also runs setxkbmap: on GNOME's XWayland that
// loses the desktop's keyboard options.
class IBusControl : public FrameworkControl {
public:
    ~IBusControl() override;

    std::string_view name() const override { return "ibus"; }
    bool answers() override;
    std::optional<std::string> composingMode(std::string& error) override;
    bool passKeys(std::string& error) override;
    bool putBack(const std::string& mode, std::string& error) override;
    void roundTrip() override;

private:
    bool connect(std::string& error);
    void disconnect();
    QStringList keyboardEngines();

    QString m_connection; // the name of our connection to its bus, while connected
    QString m_passingEngine; // the keyboard engine for the composing one found last
};

// The keyboard engine of a layout and variant as IBus names them
// ("xkb:us::eng"): the one IBus lists for them, else US English, which IBus
// always has. "default" (or nothing) is the desktop's own layout.
QString KeyboardEngineFor(const QString& layout, const QString& variant, const QStringList& engines);

} // namespace kavindo
