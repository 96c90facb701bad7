// Runs a command once and prints its wall-clock time in seconds and its peak
// resident set in KiB:
//   velmarro-measure [--stdout FILE] COMMAND [ARGS...]
// The command's standard output goes to FILE (made anew) or /dev/null, its
// standard error to /dev/null. Exits 1 when the command fails.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string_view>

int main(int argc, char** argv) {
  int first = 1;
  const char* output = "/dev/null";
  if (argc > 2 && std::string_view(argv[1]) == "--stdout") {
    output = argv[2];
    first = 3;
  }
  if (first >= argc) {
    std::fprintf(stderr, "usage: velmarro-measure [--stdout FILE] COMMAND [ARGS...]\n");
    return 2;
  }
  const int out = ::open(output, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (out < 0 || null < 0) {
    std::fprintf(stderr, "velmarro-measure: cannot write %s: %s\n", output, std::strerror(errno));
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child < 0) return 1;
  if (child == 0) {
    ::dup2(out, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::execvp(argv[first], argv + first);
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage{};
  if (::wait4(child, &status, 0, &usage) != child) return 1;
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "velmarro-measure: %s failed\n", argv[first]);
    return 1;
  }
  std::printf("%.6f %ld\n", took.count(), usage.ru_maxrss);
  return 0;
}
