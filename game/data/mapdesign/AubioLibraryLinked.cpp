// Used instead of AubioLibrary.cpp where aubio is linked statically (the browser build):
// the functions are called directly, nothing is opened.
#include "data/mapdesign/AubioLibrary.h"

namespace mapdesign {

namespace {

struct Loaded {
    AubioLibrary lib{};
    bool ok = false;
    std::string error;
};

Loaded Load() {
    Loaded l;
    l.lib = {&::new_aubio_onset,
             &::del_aubio_onset,
             &::aubio_onset_set_threshold,
             &::aubio_onset_set_minioi_ms,
             &::aubio_onset_set_silence,
             &::aubio_onset_do,
             &::aubio_onset_get_descriptor,
             &::aubio_onset_get_last_s,
             &::new_fvec,
             &::del_fvec};
    l.ok = true;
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
