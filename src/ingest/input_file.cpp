// The input gate: open without blocking, look at what was opened, then decide.
#include "ingest/input_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace orvex {
namespace {

std::string tooLarge(std::uint64_t maxBytes) {
    return "larger than " + std::to_string(maxBytes >> 20) + " MB, too large for this kind of file";
}

// Why a file of this type may not be read as kind, or empty when it may.
std::string refusal(mode_t mode, InputKind kind) {
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return std::strerror(EISDIR);
    if (kind == InputKind::StreamedLog) {
        if (S_ISFIFO(mode) || S_ISSOCK(mode)) return {};
        // A device never ends (/dev/zero) or is a terminal: neither is a log.
        if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a log file";
    }
    return "not a regular file";
}

// A FIFO's open waits for its writer; the first, non-blocking open only established that the
// name is one. The second open must reach the same FIFO.
bool reopenBlocking(const std::string& path, int& fd, struct stat& info, std::string& reason) {
    const int again = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    struct stat now {};
    if (again < 0 || ::fstat(again, &now) != 0) {
        reason = std::strerror(errno);
        if (again >= 0) ::close(again);
        return false;
    }
    if (now.st_dev != info.st_dev || now.st_ino != info.st_ino) {
        ::close(again);
        reason = "it changed while it was opened";
        return false;
    }
    ::close(fd);
    fd = again;
    info = now;
    return true;
}

bool endsWithLog(std::string_view name) {
    return name.size() > 4 && name.substr(name.size() - 4) == ".log";
}

std::string joined(const std::string& folder, const char* name) {
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// One folder's entries into listing; false with listing.error set when a folder cannot be read.
bool listInto(const std::string& folder, bool recursive, FolderListing& listing) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY | O_NONBLOCK);
    DIR* opened = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (opened == nullptr) {
        listing.error = "Cannot open " + folder + ": " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return false;
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opened, ::closedir);
    std::vector<std::string> folders;
    errno = 0;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = joined(folder, entry->d_name);
        struct stat link {};
        struct stat target {};
        const bool linkRead =
            ::fstatat(::dirfd(dir.get()), entry->d_name, &link, AT_SYMLINK_NOFOLLOW) == 0;
        if (recursive && linkRead && S_ISDIR(link.st_mode)) {
            folders.push_back(path);  // a link to a folder is not followed: it could loop
        } else if (endsWithLog(name)) {
            if (::fstatat(::dirfd(dir.get()), entry->d_name, &target, 0) != 0) {
                const bool dangling = errno == ENOENT;
                listing.warnings.push_back(path + ": " +
                                           (dangling ? std::string("a dangling symbolic link")
                                                     : std::string(std::strerror(errno))) +
                                           ", skipped");
            } else if (S_ISREG(target.st_mode)) {
                listing.logs.push_back(path);
            } else if (!S_ISDIR(target.st_mode)) {
                listing.warnings.push_back(path + ": not a regular file, skipped");
            }
        }
        errno = 0;
    }
    if (errno != 0) {
        listing.error = "Cannot read " + folder + ": " + std::strerror(errno);
        return false;
    }
    return std::all_of(folders.begin(), folders.end(),
                       [&](const std::string& sub) { return listInto(sub, recursive, listing); });
}

}  // namespace

InputFile::~InputFile() {
    if (fd_ >= 0) ::close(fd_);
}

InputFile::InputFile(InputFile&& other) noexcept : fd_(other.release()), info_(other.info_) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        info_ = other.info_;
        fd_ = other.release();
    }
    return *this;
}

int InputFile::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

bool openInput(const std::string& path, InputKind kind, InputFile& file, std::string& reason,
               bool* missing) {
    if (missing != nullptr) *missing = false;
    InputFile opened;
    // A FIFO given as a streamed log is opened as its reader expects, waiting for the writer.
    // Probing it with a non-blocking open first would let a quick writer open, write and close
    // before the waiting open, which would then wait for a second writer that never comes.
    struct stat named {};
    const bool fifo = kind == InputKind::StreamedLog && ::stat(path.c_str(), &named) == 0 &&
                      S_ISFIFO(named.st_mode);
    opened.fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | (fifo ? 0 : O_NONBLOCK));
    if (opened.fd_ < 0 || ::fstat(opened.fd_, &opened.info_) != 0) {
        if (missing != nullptr) *missing = opened.fd_ < 0 && (errno == ENOENT || errno == ENOTDIR);
        reason = std::strerror(errno);
        return false;
    }
    reason = refusal(opened.info_.st_mode, kind);
    if (!reason.empty()) return false;
    if (kind == InputKind::SideFile &&
        static_cast<std::uint64_t>(opened.info_.st_size) > kSideFileMaxBytes) {
        reason = tooLarge(kSideFileMaxBytes);
        return false;
    }
    // Only a name that became a FIFO between the look and the open needs a second, waiting open.
    if (!fifo && S_ISFIFO(opened.info_.st_mode) &&
        !reopenBlocking(path, opened.fd_, opened.info_, reason)) {
        return false;
    }
    // Reads of a regular file never wait; a stream's reads may, as its reader expects.
    const int flags = ::fcntl(opened.fd_, F_GETFL);
    if (flags >= 0) ::fcntl(opened.fd_, F_SETFL, flags & ~O_NONBLOCK);
    file = std::move(opened);
    return true;
}

bool readSideFile(const std::string& path, std::string& content, std::string& reason,
                  std::uint64_t maxBytes) {
    InputFile file;
    if (!openInput(path, InputKind::SideFile, file, reason)) return false;
    if (static_cast<std::uint64_t>(file.info().st_size) > maxBytes) {
        reason = tooLarge(maxBytes);
        return false;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.fd(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            reason = std::strerror(errno);
            return false;
        }
        if (got == 0) break;
        // It may have grown since it was opened.
        if (text.size() + static_cast<std::size_t>(got) > maxBytes) {
            reason = tooLarge(maxBytes);
            return false;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    content = std::move(text);
    return true;
}

int nestingDepth(std::string_view text, bool toml, int limit) {
    int depth = 0;
    int deepest = 0;
    int dots = 0;       // dotted keys of the TOML key being read
    bool inKey = toml;  // TOML: reading a key (line start, header, inline table)
    for (std::size_t i = 0; i < text.size() && deepest <= limit; ++i) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            // Skip the string; a backslash escapes in "…" only.
            for (++i; i < text.size() && text[i] != c; ++i) {
                if (c == '"' && text[i] == '\\') ++i;
            }
            continue;
        }
        if (toml && c == '#') {
            while (i < text.size() && text[i] != '\n') ++i;
            dots = 0;
            inKey = true;
            continue;
        }
        if (c == '[' || c == '{') {
            ++depth;
            if (c == '{') inKey = true;
        } else if (c == ']' || c == '}') {
            depth = std::max(0, depth - 1);
            dots = 0;
        } else if (toml && c == '.' && inKey) {
            ++dots;
        } else if (toml && c == '=') {
            inKey = false;
            dots = 0;
        } else if (toml && (c == '\n' || c == ',')) {
            inKey = c == '\n' || depth > 0;
            dots = 0;
        }
        deepest = std::max(deepest, depth + dots);
    }
    return deepest;
}

FolderListing listFolderLogs(const std::string& folder, bool recursive) {
    FolderListing listing;
    if (!listInto(folder, recursive, listing)) {
        listing.logs.clear();
        return listing;
    }
    std::sort(listing.logs.begin(), listing.logs.end());
    return listing;
}

}  // namespace orvex
