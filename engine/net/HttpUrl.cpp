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

}  // namespace

std::string EscapeUrlPath(std::string_view s, bool keepPercent) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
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
    if (total_ <= 0) return 0.0f;
    return std::clamp(static_cast<float>(static_cast<double>(body_.size()) / static_cast<double>(total_)), 0.0f, 1.0f);
}

}  // namespace engine
