#include "engine/net/CurlLibrary.h"

#include <dlfcn.h>

namespace engine {

namespace {

struct Loaded {
    CurlLibrary lib{};
    bool ok = false;
    std::string error;
};

template <class F>
bool Bind(void* handle, const char* name, F& fn, std::string& error) {
    fn = reinterpret_cast<F>(dlsym(handle, name));
    if (!fn) error = std::string(ZIMVORA_CURL_SONAME) + " has no " + name;
    return fn != nullptr;
}

Loaded Load() {
    Loaded l;
    // Never closed: transfers may run until the end of the session.
    void* h = dlopen(ZIMVORA_CURL_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* why = dlerror();
        l.error = std::string("cannot load ") + ZIMVORA_CURL_SONAME + ": " + (why ? why : "unknown error");
        return l;
    }
    CurlLibrary& c = l.lib;
    l.ok =
        Bind(h, "curl_global_init", c.global_init, l.error) && Bind(h, "curl_easy_init", c.easy_init, l.error) &&
        Bind(h, "curl_easy_setopt", c.easy_setopt, l.error) && Bind(h, "curl_easy_getinfo", c.easy_getinfo, l.error) &&
        Bind(h, "curl_easy_cleanup", c.easy_cleanup, l.error) &&
        Bind(h, "curl_easy_strerror", c.easy_strerror, l.error) && Bind(h, "curl_multi_init", c.multi_init, l.error) &&
        Bind(h, "curl_multi_cleanup", c.multi_cleanup, l.error) &&
        Bind(h, "curl_multi_add_handle", c.multi_add_handle, l.error) &&
        Bind(h, "curl_multi_remove_handle", c.multi_remove_handle, l.error) &&
        Bind(h, "curl_multi_perform", c.multi_perform, l.error) &&
        Bind(h, "curl_multi_info_read", c.multi_info_read, l.error);
    // Once per process, before any handle (libcurl asks for it before other threads run
    // its functions; the game's requests all live on the main thread).
    if (l.ok) c.global_init(CURL_GLOBAL_DEFAULT);
    return l;
}

}  // namespace

const CurlLibrary* CurlLibrary::Get(std::string* error) {
    // Never destroyed: the client's own static may still clean up its handles at exit.
    static const Loaded* const loaded = new Loaded(Load());
    if (!loaded->ok) {
        if (error) *error = loaded->error;
        return nullptr;
    }
    return &loaded->lib;
}

}  // namespace engine
