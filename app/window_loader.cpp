#include "app/window_loader.h"

#include "files/own_executable.h"
#include "text/translation.h"

#include <dlfcn.h>

namespace quilvern {

namespace {

// Where the module lies relative to the executable's folder; the build sets
// it so that the build tree and the installed tree agree.
#ifndef QUILVERN_WINDOW_MODULE
#error "QUILVERN_WINDOW_MODULE must name the window module relative to the executable"
#endif
constexpr const char* ModuleRelativePath = QUILVERN_WINDOW_MODULE;

std::string LoaderError(const std::string& fallback)
{
    const char* text = dlerror();
    return text ? text : fallback;
}

}  // namespace

LoadedWindow OpenWindowModule(int& argc, char** argv, WizardCore& core, const RecordingPage& state)
{
    const std::string folder = FolderOf(OwnExecutablePath());
    if (folder.empty())
        return {nullptr, Translate("the wizard's own folder is unknown, so its window module cannot be found")};
    const std::string path = folder + ModuleRelativePath;
    // Every symbol now: a module that does not fit fails here, not later
    // in the middle of a step.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // Translators: %1 is the module's path.
    if (!module) return {nullptr, LoaderError(FillIn(Translate("cannot load %1"), {path}))};
    dlerror();
    void* entry = dlsym(module, OpenWindowSymbol);
    // Translators: %1 is a function's name, %2 the module's path.
    if (!entry) return {nullptr, LoaderError(FillIn(Translate("%1 is missing in %2"), {OpenWindowSymbol, path}))};
    const auto open = reinterpret_cast<OpenWindowFunction>(entry);
    return {std::unique_ptr<WindowSession>(open(argc, argv, core, state)), {}};
}

}  // namespace quilvern
