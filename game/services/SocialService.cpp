/*
 * Init always succeeds and calls done, which must not be empty, before returning.
 */
#include "services/SocialService.h"

#include "engine/core/Log.h"

void SocialService::Init(const std::function<void(bool)>& done) {
    initialized_ = true;
    done(true);
}

void SocialService::ActivateApp() {
    ++activations_;
    engine::Log::Info("social: app activated");
}
