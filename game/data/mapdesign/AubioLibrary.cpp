/*
 * Binds the aubio functions on the first Get and keeps the outcome, success or failure, so a
 * failed load is not tried again.
 */
#include "data/mapdesign/AubioLibrary.h"

namespace mapdesign {

namespace {

struct Loaded {
    AubioLibrary lib{};
    bool ok = false;
    std::string error;
};

}  // namespace

const AubioLibrary* AubioLibrary::Get(std::string* error) {
    static const Loaded loaded = [] {
        Loaded l;
        l.ok = Bind(l.lib, l.error);
        return l;
    }();
    if (!loaded.ok) {
        if (error) *error = loaded.error;
        return nullptr;
    }
    return &loaded.lib;
}

}  // namespace mapdesign
