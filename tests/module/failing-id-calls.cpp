// Test launcher: runs the program named by $PROGRAM_UNDER_TEST as the user
// $RUN_UID with every setresuid/setresgid call failing (EPERM), so that a
// set-user-id program meets an id change that fails. Started as root; the
// filter is installed before the user change, which then uses setreuid and
// setregid, the calls the filter lets through. Arguments are passed on.
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

int main(int, char **argv) {
  const char *program = std::getenv("PROGRAM_UNDER_TEST");
  const char *run_uid = std::getenv("RUN_UID");
  if (program == nullptr || run_uid == nullptr) return 125;
  const auto id = static_cast<uid_t>(std::strtoul(run_uid, nullptr, 10));

  struct sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_setresuid, 2, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_setresgid, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
  };
  struct sock_fprog program_filter = {static_cast<unsigned short>(sizeof filter / sizeof *filter),
                                      filter};
  // No "no new privileges": the set-user-id bit must still work at exec,
  // which root (CAP_SYS_ADMIN) may combine with a filter.
  if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program_filter) != 0) {
    std::perror("seccomp");
    return 125;
  }
  if (setregid(id, id) != 0 || setreuid(id, id) != 0) {
    std::perror("setreuid");
    return 125;
  }
  execv(program, argv);
  std::perror("execv");
  return 127;
}
