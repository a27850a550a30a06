/*
 * Parses the head of an HTTP request, turns its target into a file path below a root folder, and
 * works out which bytes a Range header asks for. The steps feed each other: the parsed head yields
 * a raw target and range text, the target is percent-decoded and then resolved on disk, and the
 * range text can be interpreted once the file size is known. The functions keep no shared state,
 * and only the resolving step touches the file system.
 */
#include "Http.h"

#include <sys/stat.h>

#include <cctype>
#include <vector>

namespace contentserver {

namespace {

bool IsTokenChar(char c) {
    // The character functions are undefined for negative values, which a plain `char` above 0x7f
    // may have, hence the cast.
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u)) return true;
    for (char t : std::string_view("!#$%&'*+-.^_`|~"))
        if (c == t) return true;
    return false;
}

// The result is a view into the caller's text, so it is valid only as long as that text is.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decimal digits only, no sign, no overflow.
std::optional<std::uint64_t> ParseDecimal(std::string_view s) {
    // Nineteen digits always fit: 9999999999999999999 is below the 64-bit limit of
    // 18446744073709551615. Longer input is refused even when it is only leading zeros.
    if (s.empty() || s.size() > 19) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return v;
}

// Whether `p` is `root` itself or lies below it, compared component by component.
bool Inside(const std::filesystem::path& root, const std::filesystem::path& p) {
    // Comparing whole components keeps /srv/data2 out of /srv/data, which a plain text prefix
    // would let in. The root must not end in a slash, since that adds an empty last component that
    // no file below it matches.
    auto r = root.begin(), q = p.begin();
    for (; r != root.end(); ++r, ++q) {
        if (q == p.end() || *q != *r) return false;
    }
    return true;
}

}  // namespace

RequestHead ParseRequestHead(std::string_view head) {
    RequestHead out;
    // Every early return below reports 400 unless it sets another code. A status of 0 at the end
    // means the request was accepted.
    out.status = 400;
    if (head.size() > kMaxHeadBytes) {
        out.status = 431;
        return out;
    }
    std::vector<std::string_view> lines;
    while (!head.empty()) {
        const std::size_t nl = head.find('\n');
        if (nl == std::string_view::npos) return out;  // the head must end with a blank line
        std::string_view line = head.substr(0, nl);
        // One carriage return before the newline belongs to the line ending. Any other left in the
        // line makes the request bad.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        head.remove_prefix(nl + 1);
        if (line.empty()) {
            if (lines.empty()) continue;    // stray blank lines before the request line
            if (!head.empty()) return out;  // bytes after the head: no request bodies here
            break;
        }
        for (char c : line)
            if (c == '\0' || c == '\r') return out;
        lines.push_back(line);
        if (head.empty()) return out;  // no blank line after this one
    }
    if (lines.empty()) return out;

    // Request line: METHOD SP target SP HTTP/1.x
    const std::string_view request = lines[0];
    const std::size_t sp1 = request.find(' ');
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6. An extra space further on ends up in the
    // version text and fails the exact comparison.
    const std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : request.find(' ', sp1 + 1);
    if (sp1 == std::string_view::npos || sp2 == std::string_view::npos || sp1 == 0 || sp2 == sp1 + 1) return out;
    const std::string_view method = request.substr(0, sp1);
    const std::string_view target = request.substr(sp1 + 1, sp2 - sp1 - 1);
    const std::string_view version = request.substr(sp2 + 1);
    for (char c : method)
        if (!IsTokenChar(c)) return out;
    for (char c : target)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return out;
    if (version != "HTTP/1.1" && version != "HTTP/1.0") return out;

    bool haveRange = false;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        // `front()` is valid here because empty lines were never stored.
        if (line.front() == ' ' || line.front() == '\t') return out;  // obsolete line folding
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) return out;
        const std::string_view name = line.substr(0, colon);
        for (char c : name)
            if (!IsTokenChar(c)) return out;
        if (EqualsNoCase(name, "range")) {
            // A second Range header makes the whole request bad rather than letting one of them
            // win. Other headers are checked for form and then dropped.
            if (haveRange) return out;
            haveRange = true;
            out.range = std::string(Trim(line.substr(colon + 1)));
        }
    }
    out.method = std::string(method);
    out.target = std::string(target);
    // Other methods get 405 only after the whole head has parsed, so a malformed request still
    // reports 400, and the method and target are filled in either way.
    out.status = (method == "GET" || method == "HEAD") ? 0 : 405;
    return out;
}

std::optional<std::string> DecodeTargetPath(std::string_view target) {
    if (target.empty() || target.front() != '/') return std::nullopt;
    // The query is cut off before decoding, so an encoded %3F stays part of the path: "/a%20b?x=1"
    // becomes "/a b".
    const std::size_t end = target.find_first_of("?#");
    if (end != std::string_view::npos) target = target.substr(0, end);
    std::string out;
    out.reserve(target.size());
    for (std::size_t i = 0; i < target.size(); ++i) {
        char c = target[i];
        if (c == '%') {
            if (i + 2 >= target.size()) return std::nullopt;
            const int hi = HexValue(target[i + 1]), lo = HexValue(target[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            c = static_cast<char>(hi * 16 + lo);
            i += 2;
        }
        // Tested after decoding so that %00 is caught as well; a null byte would end the path
        // early in C calls.
        if (c == '\0') return std::nullopt;
        out.push_back(c);
    }
    return out;
}

// The root must already be canonical, because it is compared with a canonical result. The path
// must be decoded already, so that an encoded ".." or slash is seen here as what it stands for.
std::optional<std::filesystem::path> ResolveUnderRoot(const std::filesystem::path& root, std::string_view path) {
    std::filesystem::path joined = root;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
        if (segment.empty() || segment == ".") continue;
        if (segment == ".." || segment.find('\0') != std::string_view::npos) return std::nullopt;
        // A segment holds no slash, so it can't be an absolute path, which `/=` would let replace
        // the root.
        joined /= std::filesystem::path(std::string(segment));
    }
    std::error_code ec;
    // Follows symbolic links and fails if the file doesn't exist. The containment test therefore
    // looks at the real location, and a link that leads out of the root is refused.
    const std::filesystem::path resolved = std::filesystem::canonical(joined, ec);
    if (ec || resolved == root || !Inside(root, resolved)) return std::nullopt;
    // Folders, devices and pipes are turned away; just regular files pass.
    struct stat st {};
    if (::stat(resolved.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return resolved;
}

// Text that is malformed, uses another unit or lists several ranges gives a default `ByteRange`,
// as if no range had been asked for. Otherwise the result is a part, with both ends inclusive, or
// unsatisfiable.
ByteRange ParseRange(std::string_view value, std::uint64_t size) {
    ByteRange whole;
    value = Trim(value);
    if (value.size() < 6 || !EqualsNoCase(value.substr(0, 6), "bytes=")) return whole;
    const std::string_view spec = Trim(value.substr(6));
    if (spec.find(',') != std::string_view::npos) return whole;
    const std::size_t dash = spec.find('-');
    if (dash == std::string_view::npos) return whole;
    const std::string_view a = Trim(spec.substr(0, dash)), b = Trim(spec.substr(dash + 1));
    ByteRange r;
    if (a.empty()) {  // the last n bytes
        const auto n = ParseDecimal(b);
        if (!n) return whole;
        if (*n == 0 || size == 0) {
            r.kind = ByteRange::kUnsatisfiable;
            return r;
        }
        r.kind = ByteRange::kPart;
        // With a size of 1000, "bytes=-200" gives 800 to 999. Asking for more than the file holds
        // gives all of it, because the minimum stops the subtraction from wrapping.
        r.first = size - std::min(*n, size);
        r.last = size - 1;
        return r;
    }
    const auto first = ParseDecimal(a);
    if (!first) return whole;
    // An empty file would make `size - 1` wrap, so 0 stands in; the check against the size further
    // down then rejects any first byte.
    std::uint64_t last = size == 0 ? 0 : size - 1;
    if (!b.empty()) {
        const auto l = ParseDecimal(b);
        if (!l || *l < *first) return whole;
        // An end past the file is cut back: "bytes=500-5000" on 1000 bytes gives 500 to 999.
        last = std::min(last, *l);
    }
    if (*first >= size) {
        r.kind = ByteRange::kUnsatisfiable;
        return r;
    }
    r.kind = ByteRange::kPart;
    r.first = *first;
    r.last = last;
    return r;
}

}  // namespace contentserver
