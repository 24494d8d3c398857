#pragma once

#include <string>

namespace kavindo {

// The input method framework the session's variables route the applications'
// keys through (XMODIFIERS=@im=NAME, GTK_IM_MODULE, QT_IM_MODULE; null when
// unset): "fcitx", "ibus", another framework's name, or empty when they name
// none or one that never composes (the toolkit's own simple module, XIM's
// "none").
std::string FrameworkNamedBy(const char* xmodifiers, const char* gtkModule, const char* qtModule);

// The same, from this process's environment.
std::string FrameworkNamedByEnvironment();

} // namespace kavindo
