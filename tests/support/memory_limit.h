// SPDX-License-Identifier: BSD-3-Clause
// Whether a memory limit set with setrlimit is enforced here. User-mode
// emulators (qemu-user, which runs the 32-bit x86 and the Arm test builds)
// accept RLIMIT_AS and RLIMIT_DATA and then ignore them, so tests that need
// an allocation to be refused ask first and skip where it would not be.
#ifndef DERIVI6_TESTS_SUPPORT_MEMORY_LIMIT_H_
#define DERIVI6_TESTS_SUPPORT_MEMORY_LIMIT_H_

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>

namespace derivi6_test {

// True when a child process that lowers `resource` (RLIMIT_AS or
// RLIMIT_DATA) to 4 MB above what it already uses is then refused a 256 MB
// private writable mapping.
inline bool memoryLimitTakesEffect(int resource) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    // statm: total program size first, data + stack sixth, in pages.
    FILE* statm = std::fopen("/proc/self/statm", "r");
    long size = 0, resident = 0, shared = 0, text = 0, lib = 0, data = 0;
    if (statm == nullptr ||
        std::fscanf(statm, "%ld %ld %ld %ld %ld %ld", &size, &resident, &shared,
                    &text, &lib, &data) != 6) {
      _exit(2);
    }
    std::fclose(statm);
    const long used = resource == RLIMIT_AS ? size : data;
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0) _exit(2);
    limit.rlim_cur = static_cast<rlim_t>(used) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) +
                     (rlim_t{4} << 20);
    if (setrlimit(resource, &limit) != 0) _exit(2);
    const size_t probe = size_t{256} << 20;
    void* p = mmap(nullptr, probe, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    _exit(p == MAP_FAILED ? 0 : 1);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace derivi6_test

#endif  // DERIVI6_TESTS_SUPPORT_MEMORY_LIMIT_H_
