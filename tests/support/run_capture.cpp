/*
 * Starts a program in a forked child with standard output and error on two pipes, reads both until
 * each closes or a deadline passes, then reaps the child for its exit code. The argument and
 * environment arrays are built in the parent, so the child only rearranges descriptors, optionally
 * changes user and directory, and calls execve. CopyExecutable stands apart: it copies a file and
 * adds owner permissions.
 */
#include "support/run_capture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

extern char** environ;

namespace vorn::testing {
namespace {

// Uses the monotonic clock, so a change of the wall clock cannot move the deadline; 3 s and
// 250000000 ns give 3250.
long long NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

}  // namespace

CapturedRun RunCaptured(const std::string& program, const std::vector<std::string>& arguments,
                        const std::string& workingDirectory, int timeoutMs,
                        const std::map<std::string, std::string>& env, const RunAs* runAs) {
  CapturedRun run;
  int outPipe[2], errPipe[2];
  // When a pipe or the fork fails, the result comes back with exitCode -1 and no output.
  if (pipe(outPipe) != 0) return run;
  if (pipe(errPipe) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    return run;
  }
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::map<std::string, std::string> variables;
  // Inherited variables go through a map so that VORNBRD_DIR can be dropped and each name in env
  // replaces an inherited one instead of repeating it.
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq) variables[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
  }
  variables.erase("VORNBRD_DIR");
  for (const auto& [name, value] : env) variables[name] = value;
  std::vector<std::string> envStrings;
  for (const auto& [name, value] : variables) envStrings.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);

  const pid_t child = fork();
  if (child == 0) {
    const int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, 0);
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    close(outPipe[0]);
    close(errPipe[0]);
    // The codes 125, 126 and 127 tell apart a failed change of user, a failed change of directory
    // and an execve that returned.
    if (runAs && !BecomeUser(*runAs)) _exit(125);
    if (!workingDirectory.empty() && chdir(workingDirectory.c_str()) != 0) _exit(126);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  // If the parent kept its own write ends open, it would never read end of file, and the loop
  // would run on to the timeout.
  close(outPipe[1]);
  close(errPipe[1]);
  if (child < 0) {
    close(outPipe[0]);
    close(errPipe[0]);
    return run;
  }
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int openPipes = 2;
  const long long deadline = NowMs() + timeoutMs;
  bool killed = false;
  while (openPipes > 0) {
    const long long left = deadline - NowMs();
    if (left <= 0) {
      kill(child, SIGKILL);
      killed = true;
      break;
    }
    if (poll(fds, 2, static_cast<int>(left)) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      // A read of 0 or an error closes that pipe for good; output already read stays in the result
      // even after a kill.
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --openPipes;
      }
    }
  }
  for (pollfd& p : fds)
    if (p.fd >= 0) close(p.fd);
  int status = 0;
  waitpid(child, &status, 0);
  // A killed child, or one ended by a signal, leaves exitCode at -1.
  if (!killed && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  return run;
}

bool CopyExecutable(const std::string& from, const std::string& to) {
  std::error_code error;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
  if (error) return false;
  std::filesystem::permissions(to, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, error);
  return !error;
}

}  // namespace vorn::testing
