#pragma once
// What a signal that ends the process takes with it: the run's folder, and
// a file being written under a temporary name in the user's folder (a copy
// cut short must not stay there, hidden and full-size). Every signal whose
// default is to end the process is caught for this, unless it is ignored or
// handled already (nohup's SIG_IGN, a sanitizer's handler); the handler
// cleans up and ends the process by the same signal. SIGPIPE no longer ends
// the process: a write to a closed pipe (a diagnostic line read by
// `| head`) just fails; nor does SIGXFSZ: a write past the file size limit
// (ulimit -f) fails with EFBIG, its reason. Programs the wizard starts get the default
// dispositions back (handlers do not survive exec, SIG_IGN would).
namespace quilvern {

// Installs the handlers; later calls do nothing.
void InstallSignalCleanup();

// On such a signal, the run folder `name` inside the open folder `parent`,
// open itself as `folder`, is removed with what lies in it on its own file
// system. The descriptors must stay open until ReleaseRunFolder.
void GuardRunFolder(int parent, int folder, const char* name);
void ReleaseRunFolder();

// On such a signal, the file `name` in the open folder `folder` is removed.
// The name is copied before this returns. Returns the guard for
// ReleaseFile, -1 when every guard is in use (the file then stays).
int GuardFile(int folder, const char* name);
void ReleaseFile(int guard);

}  // namespace quilvern
