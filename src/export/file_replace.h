// Replacing a file beside a log without losing anything: the new content goes to a recognisable
// temporary file in the same folder that is renamed over the target only when it is complete;
// the log itself is never a target; an existing target is replaced only when the caller could
// write it, and the new file keeps its mode; an interrupted export removes its temporary file,
// and a killed one's is removed by a later export.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvex {

// True when both paths name the same file (device and inode, symbolic links followed).
bool sameFile(const std::string& a, const std::string& b);

// The temporary name for target written by process pid: ".<name>.orvex-tmp-<pid>-XXXXXX" in the
// target's folder (the X are mkstemp's).
std::string temporaryTemplate(const std::string& target, pid_t pid);

// Removes the temporary files of target that an export left behind when it was killed: only
// names of exactly temporaryTemplate's form, regular files of this user, whose process is gone or
// that were not modified for kStaleAfterSeconds. Returns how many were removed.
inline constexpr std::time_t kStaleAfterSeconds = 10 * 60;
int removeStaleTemporaries(const std::string& target, std::time_t now);

// Makes SIGINT, SIGTERM and SIGHUP remove the temporary file being written before the process
// ends by that signal as usual (status 130, 143 or 129 in a shell). Signals that are ignored
// stay ignored. Call once from a program's main.
void removeTemporaryOnSignals();

struct ReplaceHooks {
    // For tests: called with the temporary file's path once its content is written.
    std::function<void(const std::string& temporary)> written;
    // Asked once the content is written and synced, just before the rename: false leaves the
    // target as it was (the temporary removed) and the reason kNotReplaced. Files written at once
    // that must replace their targets in order wait here for the one before.
    std::function<bool()> mayReplace;
};
inline constexpr std::string_view kNotReplaced = "an earlier file could not be written";

// Writes the content produced by fill (which gets a sink for the bytes and may be called with
// large amounts) to target. Returns an empty string on success, else the reason. An existing
// target is replaced only if it is a regular file or a symbolic link (the link itself is
// replaced), has a write permission bit and the caller may write it; the new file gets the old
// file's permissions (and owner, where allowed). Other names of a hard-linked target keep the old
// content. std::bad_alloc from fill leaves no temporary file and is passed on.
using ByteSink = std::function<bool(std::string_view bytes)>;
std::string replaceFile(const std::string& target, const std::function<bool(const ByteSink&)>& fill,
                        const ReplaceHooks& hooks = {});

// replaceFile for a file written while logs (and other inputs) are open: refused with "that is
// the log itself" when target names one of inputs under any name (the same path, a symbolic or a
// hard link), so an export can never overwrite what it was made from.
std::string replaceFileSparing(const std::string& target, const std::vector<std::string>& inputs,
                               const std::function<bool(const ByteSink&)>& fill,
                               const ReplaceHooks& hooks = {});

// The same for content already in memory (a picture a toolkit rendered).
std::string replaceFileWith(const std::string& target, const std::vector<std::string>& inputs,
                            std::string_view content, const ReplaceHooks& hooks = {});

}  // namespace orvex
