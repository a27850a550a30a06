#pragma once
// Files that hold player data are replaced atomically: the new bytes go to a temporary file
// in the same folder (a name no other write uses: the process id and a counter), are flushed and synced to the disk,
// and the temporary file is then renamed over the target. A crash at any moment leaves either the old or the new
// content, never a mix. The folder itself is not synced after the rename: that would add a second journal commit to
// every save (several milliseconds on a busy disk) and only decides whether a power cut keeps the newest or the
// previous record, both of them whole.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class AtomicFile {
public:
    // Replaces (or creates) the file at `path` with `bytes`. The folder must exist. On
    // failure the old file is untouched and `error` (if given) tells why.
    static bool Write(const std::string& path, std::string_view bytes, std::string* error = nullptr);

    // Reads the whole file. nullopt with `error` set when it is missing or unreadable;
    // `missing` tells the two apart.
    static std::optional<std::string> Read(const std::string& path, std::string* error = nullptr,
                                           bool* missing = nullptr);

    // Moves an unusable file out of the way under a name that does not exist yet:
    // path + ".corrupt-" + the local date and time (+ "-N" when taken). Returns the new path,
    // or empty when the rename failed (`error` tells why).
    static std::string KeepAside(const std::string& path, std::string* error = nullptr);

    // The temporary file the next Write of this process uses for `path`:
    // path + ".tmp-" + process id + "-" + a counter. Two writers of the same file, in two
    // processes or two threads, never share one.
    static std::string TempPathFor(const std::string& path);

    // Deletes the temporary files writers left behind when they were killed mid-write
    // (names ending in ".tmp-<pid>-<n>") anywhere under `folder`, and returns how many went.
    // Only call it while holding the folder's lock, before this process writes: then no
    // live writer can own one of them.
    static int RemoveStaleTemporaries(const std::string& folder);
};

}  // namespace engine
