// chunk-floor [ROUND_TRIPS]
//
// The least that the module channel can cost per chunk on this machine: two
// processes play the SendData exchange with nothing else to do. The parent
// writes a 4-byte frame header and 4096 bytes of data and waits for a 6-byte
// answer; the child reads both and answers. Prints the wall and CPU time per
// round trip (CPU of both processes). Module-mode CPU above direct mode,
// divided by the number of chunks, compares with this figure.
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool put(int fd, const char *p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool get(int fd, char *p, size_t n) {
  while (n > 0) {
    ssize_t r = read(fd, p, n);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

double seconds(const rusage &ru) {
  return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
         static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char **argv) {
  long rounds = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100000;
  if (rounds <= 0) {
    std::fprintf(stderr, "usage: chunk-floor [ROUND_TRIPS]\n");
    return 2;
  }
  int to_child[2], to_parent[2];
  if (pipe(to_child) != 0 || pipe(to_parent) != 0) return 1;
  static char chunk[4096];
  timespec t0{}, t1{};
  clock_gettime(CLOCK_MONOTONIC, &t0);
  pid_t child = fork();
  if (child < 0) return 1;
  if (child == 0) {
    char frame[4];
    for (long i = 0; i < rounds; ++i) {
      if (!get(to_child[0], frame, sizeof frame) || !get(to_child[0], chunk, sizeof chunk) ||
          !put(to_parent[1], "\x07\0\0\0\0\0", 6))
        _exit(1);
    }
    _exit(0);
  }
  char answer[6];
  for (long i = 0; i < rounds; ++i) {
    if (!put(to_child[1], "\x07\0\x04\0", 4) || !put(to_child[1], chunk, sizeof chunk) ||
        !get(to_parent[0], answer, sizeof answer))
      return 1;
  }
  int status = 0;
  rusage child_usage{}, own_usage{};
  if (wait4(child, &status, 0, &child_usage) != child || status != 0) return 1;
  clock_gettime(CLOCK_MONOTONIC, &t1);
  getrusage(RUSAGE_SELF, &own_usage);
  double wall = static_cast<double>(t1.tv_sec - t0.tv_sec) +
                static_cast<double>(t1.tv_nsec - t0.tv_nsec) / 1e9;
  double cpu = seconds(own_usage) + seconds(child_usage);
  std::printf("%ld round trips of 4096 bytes: wall %.1f us, CPU %.1f us per round trip\n", rounds,
              wall * 1e6 / static_cast<double>(rounds), cpu * 1e6 / static_cast<double>(rounds));
  return 0;
}
