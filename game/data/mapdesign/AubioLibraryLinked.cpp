// Used instead of AubioLibraryDynamic.cpp where aubio is linked statically (the browser
// build): the functions are called directly, nothing is opened.
#include "data/mapdesign/AubioLibrary.h"

namespace mapdesign {

bool AubioLibrary::Bind(AubioLibrary& lib, std::string&) {
    lib = AubioLibrary{&::new_aubio_onset,
                       &::del_aubio_onset,
                       &::aubio_onset_set_threshold,
                       &::aubio_onset_set_minioi_ms,
                       &::aubio_onset_set_silence,
                       &::aubio_onset_do,
                       &::aubio_onset_get_descriptor,
                       &::aubio_onset_get_last_s,
                       &::new_fvec,
                       &::del_fvec};
    return true;
}

}  // namespace mapdesign
