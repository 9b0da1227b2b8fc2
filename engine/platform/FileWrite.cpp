/*
 * Puts new content in place of a file in one step, reporting a problem as a string where empty
 * means success. The target is first resolved through its links, then a callback fills a temporary
 * file, which is flushed, given the old permissions and renamed into place. The overload that
 * takes bytes only supplies such a callback, so both forms share one order of steps. Messages are
 * built from errno, so each must be made before another call can change it.
 */
#include "engine/platform/FileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {
namespace fs = std::filesystem;
namespace {

// More links than this in a chain is a loop (the kernel's own limit is 40).
constexpr int kMaxLinks = 40;

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

std::string Errno(const fs::path& p, std::string_view what) {
    return p.string() + ": " + std::string(what) + " (" + std::strerror(errno) + ")";
}

// Flushes the finished temporary file to disk; errors name the file the caller asked for.
std::string SyncFile(const fs::path& tmp, const fs::path& p) {
    int fd = ::open(tmp.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Errno(p, "cannot be reopened to flush");
    const bool ok = ::fsync(fd) == 0;
    // close() may overwrite errno, and the message must tell why fsync() failed.
    const int err = errno;
    ::close(fd);
    errno = err;
    return ok ? std::string() : Errno(p, "cannot be flushed to disk");
}

}  // namespace

WriteTarget ResolveWriteTarget(const fs::path& target) {
    fs::path p = target;
    for (int hops = 0;; ++hops) {
        // lstat, not stat: the link itself must be seen so that the loop can follow it by hand.
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0) {
            // Also reached at the end of a dangling link, whose missing target then becomes the
            // file to create.
            if (errno == ENOENT) return {p, {}};
            return {p, Errno(p, "cannot be examined")};
        }
        if (S_ISREG(st.st_mode)) return {p, {}};
        if (!S_ISLNK(st.st_mode)) {
            std::string where =
                p == target ? target.string() : target.string() + " (through links to " + p.string() + ")";
            return {p, where + ": " + KindOf(st.st_mode) + ", not a regular file; not written"};
        }
        // `hops` counts the links already followed: the 40th is followed at hops 39, the 41st
        // refused at hops 40, which also ends a cycle.
        if (hops >= kMaxLinks) return {p, target.string() + ": too many symbolic links; not written"};
        std::error_code ec;
        fs::path next = fs::read_symlink(p, ec);
        if (ec) return {p, target.string() + ": the link cannot be read (" + ec.message() + "); not written"};
        // A relative link counts from its own folder: /a/x pointing to ../b/y gives /a/../b/y.
        p = next.is_absolute() ? next : p.parent_path() / next;
    }
}

std::string ReplaceFile(const fs::path& target, const FillTempFile& fill,
                        const BeforeReplace& beforeReplace) {
    WriteTarget where = ResolveWriteTarget(target);
    if (!where.error.empty()) return where.error;
    const fs::path& file = where.path;
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    // Built from the resolved path, so both names share a folder; rename() cannot cross file
    // systems.
    fs::path tmp = file;
    tmp += ".tmp";
    // A stale temporary file of an interrupted run (or anything else under that name) is not written through.
    fs::remove(tmp, ec);
    auto fail = [&](std::string why) {
        fs::remove(tmp, ec);
        return why;
    };
    if (std::string why = fill(tmp); !why.empty()) return fail(why);
    // Flushed before the rename, or a crash could leave the new name on incomplete content.
    if (std::string why = SyncFile(tmp, target); !why.empty()) return fail(why);
    // The replaced file keeps its permissions.
    struct stat old {};
    // The mask drops the file type bits. With no old file, stat fails and the mode set by `fill`
    // stays.
    if (::stat(file.c_str(), &old) == 0) ::chmod(tmp.c_str(), old.st_mode & 07777);
    if (beforeReplace && !beforeReplace()) return fail(target.string() + ": the write was abandoned");
    if (::rename(tmp.c_str(), file.c_str()) != 0) return fail(Errno(target, "cannot be replaced"));
    // Make the rename itself durable.
    fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
    // The new file is already in place, so a failure from here on is not reported.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return {};
}

std::string ReplaceFile(const fs::path& target, std::string_view bytes, const BeforeReplace& beforeReplace) {
    return ReplaceFile(
        target,
        [&target, bytes](const fs::path& tmp) -> std::string {
            // O_EXCL: the temporary name was just cleared, so anything there now is not ours to write
            // through.
            int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0) return Errno(target, "cannot be written");
            size_t off = 0;
            while (off < bytes.size()) {
                // write() may take only part: if 4096 of 10000 bytes go out, the next round offers
                // the remaining 5904.
                ssize_t w = ::write(fd, bytes.data() + off, bytes.size() - off);
                if (w < 0) {
                    if (errno == EINTR) continue;
                    std::string why = Errno(target, "cannot be written");
                    ::close(fd);
                    return why;
                }
                off += static_cast<size_t>(w);
            }
            // Some file systems report a failed write only at close.
            if (::close(fd) != 0) return Errno(target, "cannot be written");
            return {};
        },
        beforeReplace);
}

}  // namespace engine
