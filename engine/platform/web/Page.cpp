/*
 * Resolves page-relative addresses through JavaScript's URL class and writes fetched bytes into
 * the page's file system, reporting a failed write by log and return value.
 */
#include "engine/platform/web/Page.h"

#include <emscripten.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"

namespace {
// Resolved against the document (the main thread) or the worker's script, which sit side by side.
EM_JS(char*, ZvPageUrl, (const char* relative), {
    var base = self.document ? self.document.baseURI : self.location.href;
    return allocateUTF8(new URL(UTF8ToString(relative), base).href);
});
}  // namespace

namespace engine::web {

std::string PageUrl(std::string_view relative) {
    // A string_view need not end in a zero, which the script reads up to.
    const std::string rel(relative);
    char* u = ZvPageUrl(rel.c_str());
    std::string out = u ? u : "";
    // allocateUTF8 took this from the heap, so it is freed once copied.
    std::free(u);
    return out;
}

bool KeepFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::error_code ec;
    // With ec this does not throw; a missing folder then fails the write.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::string why;
    if (!AtomicFile::Write(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &why)) {
        Log::Warning("the fetched file cannot be kept in the page's file system: " + path + " (" + why + ")");
        return false;
    }
    return true;
}

}  // namespace engine::web
