#pragma once
// libcurl, opened the first time the game makes a request. Linked directly it would load
// at every start with the two dozen libraries behind it (TLS, Kerberos, LDAP, SSH, IDN, …),
// about 15 ms of dynamic linking before the first frame, though most sessions ask for
// nothing until a song is downloaded.
#include <curl/curl.h>

#include <string>

namespace engine {

struct CurlLibrary {
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_easy_init) easy_init;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_multi_init) multi_init;
    decltype(&::curl_multi_cleanup) multi_cleanup;
    decltype(&::curl_multi_add_handle) multi_add_handle;
    decltype(&::curl_multi_remove_handle) multi_remove_handle;
    decltype(&::curl_multi_perform) multi_perform;
    decltype(&::curl_multi_info_read) multi_info_read;

    // The library's functions, loaded on the first call (safe from any thread); nullptr when
    // it cannot be opened, with the reason in *error.
    static const CurlLibrary* Get(std::string* error = nullptr);
};

// The loaded library, where a request already exists (so Get succeeded).
inline const CurlLibrary& Curl() { return *CurlLibrary::Get(); }

}  // namespace engine
