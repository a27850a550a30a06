#pragma once
// The onset detector the beat tracker stands on (aubio), opened the first time a recording
// is analysed. Linked directly, the library would load with every start of the game, and
// with it the dozens of codec libraries it depends on (well over a hundred shared objects,
// most of start-up's dynamic linking), though only an import of the player's own MP3 or a
// content tool ever uses it. A build that links it statically (the browser's) compiles
// AubioLibraryLinked.cpp instead of AubioLibraryDynamic.cpp, and calls it directly.
#include <aubio/aubio.h>

#include <string>

namespace mapdesign {

struct AubioLibrary {
    decltype(&::new_aubio_onset) newOnset;
    decltype(&::del_aubio_onset) delOnset;
    decltype(&::aubio_onset_set_threshold) setThreshold;
    decltype(&::aubio_onset_set_minioi_ms) setMinioiMs;
    decltype(&::aubio_onset_set_silence) setSilence;
    decltype(&::aubio_onset_do) onsetDo;
    decltype(&::aubio_onset_get_descriptor) getDescriptor;
    decltype(&::aubio_onset_get_last_s) getLastS;
    decltype(&::new_fvec) newFvec;
    decltype(&::del_fvec) delFvec;

    // The library's functions, loaded once (safe from any thread); nullptr when it cannot be
    // opened, with the reason in *error.
    static const AubioLibrary* Get(std::string* error);

private:
    // Fills the functions in, or says why not; defined by whichever binding file is built.
    static bool Bind(AubioLibrary& lib, std::string& error);
};

}  // namespace mapdesign
