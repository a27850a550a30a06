/*
 * Holds the single program identity, built with its defaults on first use and replaced whole by
 * Set.
 */
#include "engine/platform/AppIdentity.h"

namespace engine {

namespace {
AppIdentity& Current() {
    static AppIdentity identity;
    return identity;
}
}  // namespace

const AppIdentity& AppIdentity::Get() { return Current(); }
void AppIdentity::Set(AppIdentity identity) { Current() = std::move(identity); }

}  // namespace engine
