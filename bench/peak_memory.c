/* Runs a program and writes its peak resident set in KiB (wait4's ru_maxrss) to
 * standard error, the program's own standard error going to /dev/null.
 *
 * The kernel counts into a process's peak the memory of the process it was
 * before exec, and a child that posix_spawn or vfork starts shares its parent's
 * memory until then: measured straight from a large driver, every program would
 * seem as large as the driver. This launcher is small and statically linked, so
 * the figure is the program's own.
 *
 *   peak_memory PROGRAM [ARGUMENT...] */
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const pid_t child = fork();
  if (child < 0) return 2;
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 2);
    execv(argv[1], argv + 1);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (wait4(child, &status, 0, &usage) != child) return 2;
  fprintf(stderr, "%ld\n", usage.ru_maxrss);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}
