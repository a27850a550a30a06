#include "data/mapdesign/AubioLibrary.h"

#include <dlfcn.h>

namespace mapdesign {

namespace {

struct Loaded {
    AubioLibrary lib{};
    bool ok = false;
    std::string error;
};

template <class F>
bool Bind(void* handle, const char* name, F& fn, std::string& error) {
    fn = reinterpret_cast<F>(dlsym(handle, name));
    if (!fn) error = std::string("aubio: ") + ZIMVORA_AUBIO_SONAME + " has no " + name;
    return fn != nullptr;
}

Loaded Load() {
    Loaded l;
    // Never closed: the detector's code stays mapped for the rest of the run.
    void* h = dlopen(ZIMVORA_AUBIO_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* why = dlerror();
        l.error = std::string("aubio: cannot load ") + ZIMVORA_AUBIO_SONAME + ": " + (why ? why : "unknown error");
        return l;
    }
    AubioLibrary& a = l.lib;
    l.ok = Bind(h, "new_aubio_onset", a.newOnset, l.error) && Bind(h, "del_aubio_onset", a.delOnset, l.error) &&
           Bind(h, "aubio_onset_set_threshold", a.setThreshold, l.error) &&
           Bind(h, "aubio_onset_set_minioi_ms", a.setMinioiMs, l.error) &&
           Bind(h, "aubio_onset_set_silence", a.setSilence, l.error) && Bind(h, "aubio_onset_do", a.onsetDo, l.error) &&
           Bind(h, "aubio_onset_get_descriptor", a.getDescriptor, l.error) &&
           Bind(h, "aubio_onset_get_last_s", a.getLastS, l.error) && Bind(h, "new_fvec", a.newFvec, l.error) &&
           Bind(h, "del_fvec", a.delFvec, l.error);
    return l;
}

}  // namespace

const AubioLibrary* AubioLibrary::Get(std::string* error) {
    static const Loaded loaded = Load();
    if (!loaded.ok) {
        if (error) *error = loaded.error;
        return nullptr;
    }
    return &loaded.lib;
}

}  // namespace mapdesign
