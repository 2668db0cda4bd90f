#pragma once

namespace quilvern {

// Qt's own messages on stderr. Qt warns about the environment in normal runs
// ("XDG_RUNTIME_DIR not set", no web browser found, ...), which a script
// calling the wizard would see as output; those are dropped unless
// diagnostics are on, and so are its complaints about standard folders.
// Other critical and fatal messages always pass.

// Installs the filter; call before the application object is made.
void InstallQtMessageFilter();

}  // namespace quilvern
