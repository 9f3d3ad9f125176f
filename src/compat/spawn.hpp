#pragma once

#include <spawn.h>

#include <cerrno>

// Starting another program. A browser page starts none: there every start fails as one of a
// program that is not installed would, and the callers' own fallbacks take over.
namespace raft::compat {

inline int spawnp(pid_t* pid, const char* file, const posix_spawn_file_actions_t* files,
                  const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]) {
#if defined(__EMSCRIPTEN__)
    (void)pid;
    (void)file;
    (void)files;
    (void)attributes;
    (void)argv;
    (void)envp;
    return ENOSYS;
#else
    return ::posix_spawnp(pid, file, files, attributes, argv, envp);
#endif
}

}  // namespace raft::compat
