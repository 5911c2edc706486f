// Safe replacement of an export file.
#include "export/file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <memory>

namespace orvex {
namespace {

// The temporary files being written, for the signal handler. A handler can reach nothing but
// process-wide state, so these preallocated slots are the export's only globals; a slot is
// filled before its file can hold anything worth keeping and cleared before the rename. A few
// exports may run at once (the files of one command); a further one goes unregistered.
constexpr int kInFlightSlots = 4;
char gInFlight[kInFlightSlots][PATH_MAX];
volatile std::sig_atomic_t gInFlightSet[kInFlightSlots] = {};
std::atomic<bool> gInFlightTaken[kInFlightSlots] = {};

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::string_view kTempMarker = ".orvex-tmp-";
constexpr std::size_t kRandomChars = 6;  // mkstemp's
constexpr off_t kWritebackStep = off_t{4} << 20;

extern "C" void removeInFlightThenDie(int signal) {
    for (int slot = 0; slot < kInFlightSlots; ++slot) {
        if (gInFlightSet[slot] != 0) ::unlink(gInFlight[slot]);
    }
    // SA_RESETHAND restored the default action: once this handler returns, the signal (blocked
    // while it runs) ends the process as it would have without the handler.
    ::raise(signal);
}

// Blocks the cleanup signals while the in-flight name and the file system disagree.
class SignalsHeld {
  public:
    SignalsHeld() {
        sigset_t set;
        sigemptyset(&set);
        for (const int s : kCleanupSignals) sigaddset(&set, s);
        ::sigprocmask(SIG_BLOCK, &set, &saved_);
    }
    ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &saved_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

  private:
    sigset_t saved_;
};

// The temporary file: created with a recognisable name, registered for the signal handler and
// removed unless it was renamed into place.
class TemporaryFile {
  public:
    explicit TemporaryFile(const std::string& target)
        : path_(temporaryTemplate(target, ::getpid())) {
        const SignalsHeld held;
        fd_ = ::mkstemp(path_.data());
        created_ = fd_ >= 0;
        if (created_ && path_.size() < PATH_MAX) {
            for (int slot = 0; slot < kInFlightSlots && slot_ < 0; ++slot) {
                if (!gInFlightTaken[slot].exchange(true)) slot_ = slot;
            }
        }
        if (slot_ >= 0) {
            std::memcpy(gInFlight[slot_], path_.c_str(), path_.size() + 1);
            gInFlightSet[slot_] = 1;
        }
    }
    ~TemporaryFile() {
        const SignalsHeld held;
        if (fd_ >= 0) ::close(fd_);
        if (created_ && !renamed_) ::unlink(path_.c_str());
        release();
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    bool created() const { return created_; }
    // Closes the descriptor; false with errno set when the close reports an error.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }
    bool renameTo(const std::string& target) {
        const SignalsHeld held;
        renamed_ = ::rename(path_.c_str(), target.c_str()) == 0;
        if (renamed_) release();
        return renamed_;
    }

  private:
    void release() {
        if (slot_ < 0) return;
        gInFlightSet[slot_] = 0;
        gInFlightTaken[slot_].store(false);
        slot_ = -1;
    }

    std::string path_;
    int fd_ = -1;
    int slot_ = -1;  // of the signal handler's table, or -1
    bool created_ = false;
    bool renamed_ = false;
};

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Why target may not be replaced (empty when it may), and the mode and owner it has.
std::string checkTarget(const std::string& target, struct stat& existing, bool& exists) {
    exists = false;
    struct stat followed {};
    if (::stat(target.c_str(), &followed) == 0 && S_ISDIR(followed.st_mode)) {
        return std::strerror(EISDIR);
    }
    if (::lstat(target.c_str(), &existing) != 0) return {};
    if (S_ISLNK(existing.st_mode)) return {};  // the link is replaced, what it names untouched
    if (!S_ISREG(existing.st_mode)) return "not a regular file";
    // A file nobody may write was protected on purpose, even from root.
    if ((existing.st_mode & 0222) == 0) return std::strerror(EACCES);
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return std::strerror(errno);
    exists = true;
    return {};
}

bool isNumber(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// The pid in a temporary's name made for the file called base, or -1 when the name is not one.
long temporaryPid(std::string_view name, std::string_view base) {
    std::string prefix = ".";
    prefix.append(base).append(kTempMarker);
    if (!name.starts_with(prefix)) return -1;
    name.remove_prefix(prefix.size());
    const std::size_t dash = name.find('-');
    if (dash == std::string_view::npos || dash > 9 || !isNumber(name.substr(0, dash))) return -1;
    const std::string_view random = name.substr(dash + 1);
    if (random.size() != kRandomChars) return -1;
    for (const char c : random) {
        const bool alnum =
            (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum) return -1;
    }
    return std::stol(std::string(name.substr(0, dash)));
}

bool processGone(long pid) {
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

std::string temporaryTemplate(const std::string& target, pid_t pid) {
    const std::size_t slash = target.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    return target.substr(0, nameStart) + "." + target.substr(nameStart) + std::string(kTempMarker) +
           std::to_string(pid) + "-" + std::string(kRandomChars, 'X');
}

int removeStaleTemporaries(const std::string& target, std::time_t now) {
    const std::size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string base = target.substr(slash == std::string::npos ? 0 : slash + 1);
    // Closed however the loop ends: running out of memory in it is passed on.
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (dir == nullptr) return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir.get())) {
        const long pid = temporaryPid(entry->d_name, base);
        if (pid < 0) continue;
        const std::string path = (slash == std::string::npos ? "" : folder) + entry->d_name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
            continue;
        }
        const bool old = now - st.st_mtime >= kStaleAfterSeconds;
        if ((old || processGone(pid)) && ::unlink(path.c_str()) == 0) ++removed;
    }
    return removed;
}

void removeTemporaryOnSignals() {
    for (const int s : kCleanupSignals) {
        struct sigaction current {};
        if (::sigaction(s, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = removeInFlightThenDie;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        ::sigaction(s, &action, nullptr);
    }
}

std::string replaceFile(const std::string& target, const std::function<bool(const ByteSink&)>& fill,
                        const ReplaceHooks& hooks) {
    struct stat existing {};
    bool exists = false;
    if (std::string refused = checkTarget(target, existing, exists); !refused.empty()) {
        return refused;
    }
    removeStaleTemporaries(target, std::time(nullptr));
    TemporaryFile temp(target);
    if (!temp.created()) return std::strerror(errno);
    int error = 0;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode = exists ? existing.st_mode & 0777 : 0666 & ~mask;
    if (::fchmod(temp.fd(), mode) != 0) error = errno;
    if (exists && error == 0 &&
        (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid())) {
        // Root re-exporting a user's file leaves it the user's; others keep their own ownership.
        [[maybe_unused]] const int ignored = ::fchown(temp.fd(), existing.st_uid, existing.st_gid);
    }
    // Writeback of what is written starts every few megabytes, so the disk works while the
    // rest is produced and the closing fsync waits for the last piece only.
    off_t written = 0;
    off_t flushed = 0;
    const ByteSink sink = [&](std::string_view bytes) {
        if (error == 0 && !writeAll(temp.fd(), bytes)) error = errno;
        written += static_cast<off_t>(bytes.size());
        if (error == 0 && written - flushed >= kWritebackStep) {
            ::sync_file_range(temp.fd(), flushed, written - flushed, SYNC_FILE_RANGE_WRITE);
            flushed = written;
        }
        return error == 0;
    };
    if (error == 0 && !fill(sink) && error == 0) error = EIO;
    if (error == 0 && ::fsync(temp.fd()) != 0) error = errno;
    if (!temp.close() && error == 0) error = errno;
    if (error == 0 && hooks.written) hooks.written(temp.path());
    if (error == 0 && hooks.mayReplace && !hooks.mayReplace()) return std::string(kNotReplaced);
    if (error == 0 && !temp.renameTo(target)) error = errno;
    return error == 0 ? std::string{} : std::strerror(error);
}

std::string replaceFileSparing(const std::string& target, const std::vector<std::string>& inputs,
                               const std::function<bool(const ByteSink&)>& fill,
                               const ReplaceHooks& hooks) {
    for (const std::string& input : inputs) {
        if (target == input || sameFile(target, input)) return "that is the log itself";
    }
    return replaceFile(target, fill, hooks);
}

std::string replaceFileWith(const std::string& target, const std::vector<std::string>& inputs,
                            std::string_view content, const ReplaceHooks& hooks) {
    return replaceFileSparing(
        target, inputs, [content](const ByteSink& sink) { return sink(content); }, hooks);
}

}  // namespace orvex
