#pragma once
// The content server's request handling that needs no socket: reading a request head,
// mapping its target onto a file under the served root, and reading a Range header. Kept
// apart from the server loop so that it can be tested and fuzzed on its own.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace contentserver {

constexpr std::size_t kMaxHeadBytes = 16384;  // request line and headers together

struct RequestHead {
    int status = 0;      // 0 when the head is usable, else the status to answer with
    std::string method;  // "GET", "HEAD", ...
    std::string target;  // as sent: "/zimvora/7.mp3?x=1"
    std::string range;   // the Range header's value, empty when absent
};

// Parses a request head: everything up to and including the blank line that ends it.
// Malformed heads give 400, methods other than GET and HEAD 405.
RequestHead ParseRequestHead(std::string_view head);

// The path part of a request target, percent-decoded. nullopt for targets that are not an
// origin-form path ("/..."), bad escapes, or an encoded NUL.
std::optional<std::string> DecodeTargetPath(std::string_view target);

// Maps a decoded request path onto a regular file under `root` (itself resolved: the
// canonical form of the served folder). Every symbolic link is resolved first; the file
// is served only when its resolved path lies inside the root. Empty segments and "." are
// skipped, ".." is refused. nullopt means "not found".
std::optional<std::filesystem::path> ResolveUnderRoot(const std::filesystem::path& root, std::string_view path);

struct ByteRange {
    enum Kind { kWhole, kPart, kUnsatisfiable } kind = kWhole;
    std::uint64_t first = 0, last = 0;  // inclusive, for kPart
};

// Reads a Range header value against a body of `size` bytes. One "bytes=" range is
// honoured (a-b, a-, -n); anything the server does not take (several ranges, other
// units, bad syntax) serves the whole body, as HTTP allows; a range that starts past
// the end is unsatisfiable (416).
ByteRange ParseRange(std::string_view value, std::uint64_t size);

}  // namespace contentserver
