#pragma once
// An exclusive lock on a data folder for the life of the process: two instances of the app
// writing one save record would each overwrite the other's progress. The lock is an
// advisory lock (flock) on the file ".lock" inside the folder; the system drops it when
// the process ends, however it ends, so a crash never leaves the folder locked.
#include <memory>
#include <string>

namespace engine {

class FolderLock {
public:
    static constexpr const char* kFileName = ".lock";

    // Takes the lock, creating the folder and the lock file when needed. nullptr with
    // `error` set when another process holds it (`busy` true) or the file cannot be made.
    static std::unique_ptr<FolderLock> Acquire(const std::string& folder, std::string* error = nullptr,
                                               bool* busy = nullptr);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    const std::string& folder() const { return folder_; }

private:
    FolderLock() = default;
    int fd_ = -1;
    std::string folder_;
};

}  // namespace engine
