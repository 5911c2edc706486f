// The one way in for every file the programs read: logs, folders of logs, limits files and plot
// workspaces. Opening never blocks (a FIFO or device put where a file was expected would hang the
// program in open), what is not a regular file is refused unless the kind of input may be a
// stream, a side file is bounded in size, and every refusal gives its reason.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvex {

enum class InputKind {
    // A log read once from start to end: a regular file, or a FIFO (whose open waits for its
    // writer, as a reader of a pipe expects). Folders and devices are refused.
    StreamedLog,
    // A log read in place (followed, or peeked at before a merge): a regular file only.
    RegularLog,
    // A limits file or a plot workspace: a regular file of at most kSideFileMaxBytes.
    SideFile,
};

// A limits file is a few kilobytes and a workspace some tens; anything near this is not one.
inline constexpr std::uint64_t kSideFileMaxBytes = 4u << 20;

// An open input; owns its descriptor.
class InputFile {
  public:
    InputFile() = default;
    ~InputFile();
    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&& other) noexcept;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    int fd() const { return fd_; }
    const struct stat& info() const { return info_; }
    bool regular() const { return S_ISREG(info_.st_mode); }
    // Gives the descriptor away (for fdopen); the InputFile no longer closes it.
    int release();

  private:
    friend bool openInput(const std::string&, InputKind, InputFile&, std::string&, bool*);
    int fd_ = -1;
    struct stat info_ {};
};

// Opens path as the kind says. False with the reason (without the path) when it is refused;
// missing, when given, tells whether nothing at all is there (a follower waits for a rotated
// log's successor, where any other refusal is final).
bool openInput(const std::string& path, InputKind kind, InputFile& file, std::string& reason,
               bool* missing = nullptr);

// Reads a whole side file of at most maxBytes. False with the reason (without the path).
bool readSideFile(const std::string& path, std::string& content, std::string& reason,
                  std::uint64_t maxBytes = kSideFileMaxBytes);

// The nesting depth a nested format (TOML, JSON) may reach in a side file: far above any real
// limits file or workspace, far below what a recursive parser's stack survives.
inline constexpr int kMaxNesting = 64;

// The deepest nesting of brackets and braces in text, outside quoted strings ("…" with backslash
// escapes, and '…'). For TOML (toml true) a comment runs from # to the line end, and the dotted
// keys of a key or table header ([a.b.c], a.b.c = 1) count as levels too, since the reader makes
// a table of each. Stops once the depth passes limit, so hostile input costs one pass at most.
int nestingDepth(std::string_view text, bool toml, int limit = kMaxNesting);

// A folder's *.log entries (and its sub-folders' when recursive), sorted by path. A folder that
// cannot be read, the top one or any below it, is an error naming it; a *.log entry that is a
// dangling or looping symbolic link, or not a regular file, is skipped with a warning naming it.
struct FolderListing {
    std::vector<std::string> logs;
    std::vector<std::string> warnings;
    std::string error;
};
FolderListing listFolderLogs(const std::string& folder, bool recursive);

}  // namespace orvex
