#pragma once
// The temporary files a replacement writes beside its target, and the clean-up of those that
// a crashed save left behind. A save holds a lock on its temporary file for as long as the
// file carries a temporary name; the system drops the lock when the process ends, however it
// ends, so an unlocked temporary file belongs to nobody and may go.

#include <string>

#include "files/file_replace.h"

namespace zumbra::scores {

// The folder part of `name` ("." when there is none).
std::string DirectoryOf(const std::string& name);

// A new, locked temporary file beside `name`, named ".<base>.<pid>.<n>.tmp"; sets `path` and
// returns its descriptor, or -1 with errno set.
int CreateTemporary(const std::string& name, FileOps& ops, std::string& path);

// Removes every temporary file of `name` that no running save holds. Failures are ignored:
// a file that cannot go now goes at a later save.
void RemoveStaleTemporaries(const std::string& name);

// The same for the temporary files of every name in the folder `dir`: for a folder whose
// files each get a new name, so that no later save ever looks for the temporaries of a
// crashed one by its name.
void RemoveAllStaleTemporaries(const std::string& dir);

}  // namespace zumbra::scores
