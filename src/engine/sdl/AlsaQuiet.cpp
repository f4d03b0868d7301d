#include "engine/sdl/AlsaQuiet.h"

#include <dlfcn.h>

namespace engine {

namespace {

using ErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt,
                              ...);
using SetHandler = int (*)(ErrorHandler handler);

void Silent(const char*, int, const char*, int, const char*, ...) {}

SetHandler Setter(void* library) {
    return library ? reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler")) : nullptr;
}

}  // namespace

// SDL opens the same shared library by the same name, so the handler set here is the one it meets.
// Without ALSA on the machine there is nothing to quieten.
AlsaQuiet::AlsaQuiet() : library_(dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL)) {
    if (SetHandler set = Setter(library_)) set(&Silent);
}

AlsaQuiet::~AlsaQuiet() {
    if (SetHandler set = Setter(library_)) set(nullptr);  // ALSA's own handler again
    if (library_) dlclose(library_);
}

}  // namespace engine
