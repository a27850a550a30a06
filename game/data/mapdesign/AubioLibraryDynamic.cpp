// Opens aubio at its first use (every build with shared libraries).
#include <dlfcn.h>

#include "data/mapdesign/AubioLibrary.h"

namespace mapdesign {

namespace {

template <class F>
bool Symbol(void* handle, const char* name, F& fn, std::string& error) {
    fn = reinterpret_cast<F>(dlsym(handle, name));
    if (!fn) error = std::string("aubio: ") + ZIMVORA_AUBIO_SONAME + " has no " + name;
    return fn != nullptr;
}

}  // namespace

bool AubioLibrary::Bind(AubioLibrary& a, std::string& error) {
    // Never closed: the detector's code stays mapped for the rest of the run.
    void* h = dlopen(ZIMVORA_AUBIO_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* why = dlerror();
        error = std::string("aubio: cannot load ") + ZIMVORA_AUBIO_SONAME + ": " + (why ? why : "unknown error");
        return false;
    }
    return Symbol(h, "new_aubio_onset", a.newOnset, error) && Symbol(h, "del_aubio_onset", a.delOnset, error) &&
           Symbol(h, "aubio_onset_set_threshold", a.setThreshold, error) &&
           Symbol(h, "aubio_onset_set_minioi_ms", a.setMinioiMs, error) &&
           Symbol(h, "aubio_onset_set_silence", a.setSilence, error) && Symbol(h, "aubio_onset_do", a.onsetDo, error) &&
           Symbol(h, "aubio_onset_get_descriptor", a.getDescriptor, error) &&
           Symbol(h, "aubio_onset_get_last_s", a.getLastS, error) && Symbol(h, "new_fvec", a.newFvec, error) &&
           Symbol(h, "del_fvec", a.delFvec, error);
}

}  // namespace mapdesign
