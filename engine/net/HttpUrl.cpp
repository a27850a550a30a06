/*
 * Converts between local paths and file URLs and computes the progress fraction. EscapeUrlPath and
 * UnescapeUrlPath are the two directions of the percent coding; FileUrl uses the first and
 * LocalPathOf the second, so a path survives the round trip.
 */
#include <algorithm>

#include "engine/net/HttpRequest.h"
#include "engine/net/HttpUrl.h"

// What every HTTP backend shares: URL forms and the progress figure.
namespace engine {

namespace {
bool UnreservedInPath(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '~' || c == '/';
}

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string UnescapeUrlPath(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // An incomplete or invalid escape is copied as it stands: "a%20b" gives "a b", but "100%"
        // and "%zz" stay unchanged.
        if (s[i] == '%' && i + 2 < s.size() && Hex(s[i + 1]) >= 0 && Hex(s[i + 2]) >= 0) {
            out.push_back(static_cast<char>(Hex(s[i + 1]) * 16 + Hex(s[i + 2])));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

std::string LocalPathOf(const std::string& url) {
    if (!HttpRequest::IsFileUrl(url)) return url;
    std::string_view path = std::string_view(url).substr(7);
    if (path.rfind("localhost/", 0) == 0) path.remove_prefix(9);  // file://localhost/x is /x
    return UnescapeUrlPath(path);
}

std::string EscapeUrlPath(std::string_view s, bool keepPercent) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so bytes from 128 up give valid table indexes: C3 becomes "%C3".
    for (unsigned char c : s) {
        if (UnreservedInPath(c) || (keepPercent && c == '%') || c == ':' || c == '@' || c == '+' || c == ',' ||
            c == '=' || c == '&' || c == '!' || c == '$' || c == '(' || c == ')' || c == '*' || c == ';' || c == '\'') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

bool HttpRequest::IsFileUrl(std::string_view url) { return url.rfind("file://", 0) == 0; }

std::string HttpRequest::FileUrl(std::string_view path) { return "file://" + EscapeUrlPath(path, false); }

float HttpRequest::downloadProgress() const {
    if (done_ && error_.empty()) return 1.0f;
    // Guards the division; a failed request keeps the fraction it reached.
    if (total_ <= 0) return 0.0f;
    return std::clamp(static_cast<float>(static_cast<double>(body_.size()) / static_cast<double>(total_)), 0.0f, 1.0f);
}

}  // namespace engine
