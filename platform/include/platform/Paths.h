// Fixed folders of the program, per user and safe to share a machine.
//
//   program folder  folder of the running executable, with a trailing '/'
//   root            $BRELO_ROOT, else $XDG_CONFIG_HOME/brelo (~/.config/brelo)
//   registry root   <root>/registry
//   trace folder    $BRELO_ROOT/log when BRELO_ROOT is set,
//                   else $XDG_STATE_HOME/brelo (~/.local/state/brelo)
//   documents       $HOME/Documents
//   temp folder     a private per-user folder (0700), created on first use
#pragma once
#include <string>

namespace brelo {

// Folder of the running program with its trailing '/'. Tests may override it.
std::string ProgramFolder();
void SetProgramFolderForTests(const std::string& folder);  // "" restores the real one
// Full path of the running program file.
std::string ProgramFilePath();

std::string BreloRoot();
std::string RegistryRoot();
std::string TraceFolder();
std::string DocumentsFolder();
// Private temp folder of this user, mode 0700, with trailing '/'.
// Returns "" when it cannot be made private (owned by another user, ...).
std::string PrivateTempFolder();

// Creates a folder and its parents; true when it exists afterwards.
bool MakeFolders(const std::string& path, unsigned mode = 0755);

// Joins two path pieces with exactly one '/'.
std::string JoinPath(const std::string& a, const std::string& b);

// Writes `data` to `path` through a temp file in the same folder and a
// rename, so a crash never leaves a half-written file. fsyncs before rename.
// On failure the old file is untouched, the temp file is gone and errno
// holds the cause.
bool WriteFileAtomic(const std::string& path, const std::string& data, unsigned mode = 0644);

// Removes the temp files that WriteFileAtomic left beside `path` when the
// process writing them died before its rename (a process that is still
// running keeps its own). Returns how many were removed.
int RemoveStaleTempFiles(const std::string& path);

// The steps of WriteFileAtomic a test can intervene in: a hook that returns
// an errno value fails the step with it (the data written, the rename);
// after the rename its result is ignored (a test may stop the process
// there). Null removes the hook.
enum class AtomicWriteStep { Write, Rename, Renamed };
using AtomicWriteHook = int (*)(const std::string& path, AtomicWriteStep step);
void SetAtomicWriteHookForTests(AtomicWriteHook hook);
// Reads a whole file; false when it cannot be opened or read, with errno
// holding the cause (`data` is then left as it was).
bool ReadFile(const std::string& path, std::string& data);

}  // namespace brelo
