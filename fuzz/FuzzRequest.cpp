// The content server's handling of a request head: parsing, the target's path against a
// served root (with a file, a folder and links inside it), and the Range header.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Http.h"

namespace fs = std::filesystem;

namespace {
fs::path root;

void MakeRoot() {
    char tmpl[] = "/tmp/zimvora-fuzz-root-XXXXXX";
    const fs::path base = mkdtemp(tmpl);
    fs::create_directories(base / "root" / "zimvora");
    std::ofstream(base / "root" / "zimvora" / "7.mp3") << "mp3";
    std::ofstream(base / "outside.txt") << "secret";
    std::error_code ec;
    fs::create_symlink(base / "outside.txt", base / "root" / "out", ec);
    fs::create_directory_symlink(base, base / "root" / "up", ec);
    root = fs::canonical(base / "root");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (root.empty()) MakeRoot();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto head = contentserver::ParseRequestHead(text);
    if (head.status != 0) return 0;
    if (const auto path = contentserver::DecodeTargetPath(head.target)) {
        if (const auto file = contentserver::ResolveUnderRoot(root, *path)) {
            // Whatever the target, only the one file inside the root may come back.
            if (file->filename() != "7.mp3") std::abort();
        }
    }
    for (const std::uint64_t n : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{1000}, UINT64_MAX}) {
        const auto r = contentserver::ParseRange(head.range, n);
        if (r.kind == contentserver::ByteRange::kPart && (r.first > r.last || r.last >= n)) std::abort();
    }
    return 0;
}
