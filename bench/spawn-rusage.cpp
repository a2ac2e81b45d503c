// spawn-rusage RESULT_FILE PROGRAM [ARGS...]
//
// Runs PROGRAM, waits for it and writes its resource usage to RESULT_FILE as
// one line: "<user s> <system s> <max RSS kB> <exit code>". The usage covers
// the program and every child it reaped.
//
// The benchmark runner starts every measured process through this small
// program instead of forking it from Python: Linux carries a process's peak
// RSS across execve, so a child forked from the (large) runner would report
// the runner's own peak instead of that of gs.
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

int main(int argc, char **argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: spawn-rusage RESULT_FILE PROGRAM [ARGS...]\n");
    return 2;
  }
  pid_t pid = fork();
  if (pid < 0) {
    std::perror("spawn-rusage: fork");
    return 2;
  }
  if (pid == 0) {
    execvp(argv[2], argv + 2);
    std::perror("spawn-rusage: exec");
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  pid_t done;
  do {
    done = wait4(pid, &status, 0, &usage);
  } while (done < 0 && errno == EINTR);
  if (done < 0) {
    std::perror("spawn-rusage: wait4");
    return 2;
  }
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::FILE *out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror("spawn-rusage: result file");
    return 2;
  }
  std::fprintf(out, "%ld.%06ld %ld.%06ld %ld %d\n", static_cast<long>(usage.ru_utime.tv_sec),
               static_cast<long>(usage.ru_utime.tv_usec), static_cast<long>(usage.ru_stime.tv_sec),
               static_cast<long>(usage.ru_stime.tv_usec), usage.ru_maxrss, code);
  return std::fclose(out) == 0 ? 0 : 2;
}
