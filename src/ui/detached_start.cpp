// A double fork, as a daemon starts: the child starts the program and ends at once, so the program is
// adopted by init. Between the fork and the exec only calls that are safe in a process with threads.
#include "detached_start.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace kvz {

namespace {

std::vector<char*> Pointers(const std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (const std::string& string : strings) pointers.push_back(const_cast<char*>(string.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// `envp` null: this process's environment.
bool Start(const std::vector<std::string>& arguments, char* const* envp) {
  if (arguments.empty()) return false;
  std::vector<char*> argv = Pointers(arguments);
  // Closed by a successful exec; a failed one writes its errno there first.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return false;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(report[0]);
    ::close(report[1]);
    return false;
  }
  if (child == 0) {
    ::setsid();
    const pid_t program = ::fork();
    if (program == 0) {
      if (envp != nullptr) {
        ::execve(argv[0], argv.data(), envp);
      } else {
        ::execv(argv[0], argv.data());
      }
      const int error = errno;
      [[maybe_unused]] const ssize_t written = ::write(report[1], &error, sizeof error);
      ::_exit(127);
    }
    ::_exit(program < 0 ? 1 : 0);
  }
  ::close(report[1]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  ssize_t got = 0;
  do {
    got = ::read(report[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == 0;
}

}  // namespace

bool StartDetached(const std::vector<std::string>& arguments) { return Start(arguments, nullptr); }

bool StartDetached(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
  const std::vector<char*> envp = Pointers(environment);
  return Start(arguments, envp.data());
}

}  // namespace kvz
