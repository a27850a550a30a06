/*
 * Replaces files whole, reads them back, moves damaged ones aside and clears leftover temporaries.
 * Write fills a temporary next to the target, syncs it and renames it over the target, so readers
 * see the old content or the new, not a mixture. TempName and IsTemporaryName must agree on the
 * name pattern, since the cleanup recognises leftovers by name alone. Failures come back as return
 * values, with text in the optional error string, which is left untouched on success.
 */
#include "engine/storage/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace engine {

namespace {
// Atomic so that concurrent writes in one process get different names; the process id in TempName
// separates processes.
std::atomic<unsigned long long> tempCounter{0};

std::string TempName(const std::string& path, unsigned long long n) {
    return path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(n);
}

// Built by appending: GCC 12 reports a false -Wrestrict on chained operator+ at -O3.
std::string ErrnoText(const std::string& what, const std::string& path) {
    // Reads errno, so it has to run before any close or unlink, which could overwrite the value.
    std::string out(what);
    out.append(" ").append(path).append(": ").append(std::strerror(errno));
    return out;
}

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

bool WriteAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        // write may take only part of the data, so the loop goes on from where it stopped; a call
        // interrupted by a signal is repeated. Empty input succeeds without a call.
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Syncs the folder holding `path` so that a rename inside it is durable.
void SyncFolder(const std::string& path) {
    // A bare file name has an empty parent path, which stands for the current folder. Failures
    // here are ignored.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}
}  // namespace

// Predicts the name the next Write will use. It holds only until some Write, for any path, takes
// the number.
std::string AtomicFile::TempPathFor(const std::string& path) { return TempName(path, tempCounter.load() + 1); }

bool AtomicFile::Write(const std::string& path, std::string_view bytes, std::string* error) {
    // The temporary shares the target's folder, because rename cannot cross file systems.
    const std::string tmp = TempName(path, ++tempCounter);
    // O_EXCL: a name left by an earlier process with the same id is never written into.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        SetError(error, ErrnoText("cannot create", tmp));
        return false;
    }
    if (!WriteAll(fd, bytes)) {
        SetError(error, ErrnoText("cannot write", tmp));
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    }
    // The content is synced before the rename, so the target name is not switched to data that may
    // still be unwritten.
    if (::fsync(fd) != 0) {
        SetError(error, ErrnoText("cannot sync", tmp));
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    }
    // A failed close can report a late write error. The descriptor is not closed again, since its
    // number may already be reused.
    if (::close(fd) != 0) {
        SetError(error, ErrnoText("cannot close", tmp));
        ::unlink(tmp.c_str());
        return false;
    }
    // Until this succeeds the old target is untouched, so each failure path only has to remove the
    // temporary.
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        SetError(error, ErrnoText(std::string("cannot rename ").append(tmp).append(" to"), path));
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

std::optional<std::string> AtomicFile::Read(const std::string& path, std::string* error, bool* missing) {
    if (missing) *missing = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Lets the caller tell an absent file from one that exists but cannot be opened. errno is
        // read before the error text is built.
        if (missing) *missing = (errno == ENOENT);
        SetError(error, ErrnoText("cannot open", path));
        return std::nullopt;
    }
    std::string text;
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Whatever was read so far is dropped: the caller gets the whole content or nothing.
            SetError(error, ErrnoText("cannot read", path));
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return text;
}

std::string AtomicFile::KeepAside(const std::string& path, std::string* error) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path + ".corrupt-" + stamp;
    // The stamp resolves to one second, so later files within it get "-1" up to "-999". An empty
    // result means the file could not be moved.
    for (int i = 0; i < 1000; ++i) {
        std::string candidate(base);
        if (i > 0) candidate.append("-").append(std::to_string(i));
        // link + unlink never replaces an existing name, unlike rename.
        if (::link(path.c_str(), candidate.c_str()) == 0) {
            ::unlink(path.c_str());
            SyncFolder(path);
            return candidate;
        }
        if (errno == EEXIST) continue;
        // Folders that refuse hard links: rename after checking the name is free.
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0) continue;
        if (::rename(path.c_str(), candidate.c_str()) == 0) {
            SyncFolder(path);
            return candidate;
        }
        SetError(error, ErrnoText("cannot move aside", path));
        return {};
    }
    SetError(error, "cannot find a free name to move aside " + path);
    return {};
}

namespace {
// "<anything>.tmp-<digits>-<digits>", as TempName writes them.
bool IsTemporaryName(const std::string& name) {
    // For "save.tmp-812-3" the rest is "812-3" with its dash at 3. An empty stem, a missing number
    // or a second dash is refused.
    const size_t at = name.rfind(".tmp-");
    if (at == std::string::npos || at == 0) return false;
    const std::string_view rest = std::string_view(name).substr(at + 5);
    const size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size()) return false;
    for (size_t i = 0; i < rest.size(); ++i)
        if (i != dash && (rest[i] < '0' || rest[i] > '9')) return false;
    return true;
}
}  // namespace

// Matches names from any process id, so call it while no Write is under way in the folder or below
// it.
int AtomicFile::RemoveStaleTemporaries(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    int removed = 0;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    // A folder that cannot be opened or a failed step ends the walk with the count so far. Each
    // increment sets ec anew, so a failed check or removal skips just that entry.
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Never follow a link out of the folder, and leave folders alone.
        if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
        if (!IsTemporaryName(it->path().filename().string())) continue;
        if (fs::remove(it->path(), ec)) ++removed;
    }
    return removed;
}

}  // namespace engine
