/*
 * Guards a data folder with a non-blocking exclusive flock and ties it to an object's lifetime:
 * the descriptor opened in Acquire stays open as long as the returned FolderLock lives, and its
 * destructor closes it.
 */
#include "engine/storage/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace engine {

std::unique_ptr<FolderLock> FolderLock::Acquire(const std::string& folder, std::string* error, bool* busy) {
    if (busy) *busy = false;
    auto fail = [&](const std::string& why) -> std::unique_ptr<FolderLock> {
        if (error) *error = why;
        return nullptr;
    };
    if (folder.empty()) return fail("no data folder given");
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // This test decides, not the result of create_directories: a folder that already exists
    // passes, a plain file of that name fails.
    if (!std::filesystem::is_directory(folder, ec)) return fail("the data folder " + folder + " is not a folder");
    const std::string file = (std::filesystem::path(folder) / kFileName).string();
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot open " + file + ": " + std::strerror(errno));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because close may overwrite errno and the branches below still need it.
        const int e = errno;
        ::close(fd);
        if (e == EWOULDBLOCK) {
            if (busy) *busy = true;
            return fail("another instance is using the data folder " + folder);
        }
        return fail("cannot lock " + file + ": " + std::strerror(e));
    }
    // The holder's process id, for a person looking at the folder.
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Done only once the lock is held, so an instance that loses cannot wipe the holder's id.
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t n = ::pwrite(fd, pid.data(), pid.size(), 0);
    }
    std::unique_ptr<FolderLock> lock(new FolderLock());
    lock->fd_ = fd;
    lock->folder_ = folder;
    return lock;
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the last descriptor drops the lock
}

}  // namespace engine
