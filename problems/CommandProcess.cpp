#include "problems/CommandProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

extern char** environ;

namespace vendil {
namespace {

using Clock = std::chrono::steady_clock;

// How long a command whose input was closed may take to end before it is killed.
constexpr auto endingGrace = std::chrono::seconds(1);
constexpr std::size_t readChunk = 1 << 16;

[[noreturn]] void fail(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

// Milliseconds for poll until the deadline; -1 waits without limit.
int pollTimeout(bool limited, Clock::time_point deadline) {
  if (!limited) {
    return -1;
  }
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// The spawned command's attributes: its own process group, so that a Ctrl-C meant for the run does
// not end it under the run's feet, and the default action for every signal the run may ignore.
struct SpawnAttributes {
  posix_spawnattr_t attributes{};
  SpawnAttributes() {
    posix_spawnattr_init(&attributes);
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes); }
};

}  // namespace

CommandProcess::CommandProcess(const std::string& command) {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    fail("socketpair");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // dup2 leaves the copies open across exec; the originals close with it.
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  const SpawnAttributes spawn;
  const char* const argv[] = {"sh", "-c", command.c_str(), nullptr};
  const int error = ::posix_spawn(&pid_, "/bin/sh", &actions, &spawn.attributes, const_cast<char* const*>(argv),
                                  environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);
  if (error != 0) {
    ::close(ends[0]);
    errno = error;
    fail("posix_spawn");
  }
  socket_ = ends[0];
  ::fcntl(socket_, F_SETFL, ::fcntl(socket_, F_GETFL) | O_NONBLOCK);
}

CommandProcess::~CommandProcess() {
  ::shutdown(socket_, SHUT_WR);
  // A command that let a line wait past the time allowed is not waited for again.
  if (!reap(hung_ ? Clock::duration::zero() : endingGrace)) {
    // The whole group: a shell may have left the command itself running as its child.
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, &status_, 0);
  }
  ::close(socket_);
}

bool CommandProcess::reap(Clock::duration within) {
  const auto deadline = Clock::now() + within;
  while (!reaped_) {
    if (::waitpid(pid_, &status_, WNOHANG) == pid_) {
      reaped_ = true;
    } else if (Clock::now() >= deadline) {
      break;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  return reaped_;
}

bool CommandProcess::takeLine(std::vector<std::string>& answers) {
  const std::size_t end = received_.find('\n');
  if (end == std::string::npos) {
    return false;
  }
  answers.push_back(received_.substr(0, end));
  received_.erase(0, end + 1);
  return true;
}

CommandProcess::Outcome CommandProcess::exchange(const std::string& request, std::size_t count,
                                                 double timeoutSeconds, std::vector<std::string>& answers) {
  answers.clear();
  const bool limited = timeoutSeconds > 0;
  const auto allowed = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeoutSeconds));
  auto deadline = Clock::now() + allowed;
  std::size_t sent = 0;
  char chunk[readChunk];
  while (answers.size() < count || sent < request.size()) {
    while (answers.size() < count && takeLine(answers)) {
      deadline = Clock::now() + allowed;
    }
    if (answers.size() == count && sent == request.size()) {
      break;
    }
    pollfd watched{socket_, static_cast<short>(POLLIN | (sent < request.size() ? POLLOUT : 0)), 0};
    const int ready = ::poll(&watched, 1, pollTimeout(limited, deadline));
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    if (ready == 0) {
      hung_ = true;
      return Outcome::TimedOut;
    }
    if ((watched.revents & POLLOUT) != 0) {
      const ssize_t written = ::send(socket_, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
      if (written < 0 && errno != EAGAIN && errno != EINTR) {
        return Outcome::Ended;
      }
      sent += written > 0 ? static_cast<std::size_t>(written) : 0;
    }
    if ((watched.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      const ssize_t got = ::recv(socket_, chunk, sizeof chunk, 0);
      if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
        return Outcome::Ended;
      }
      received_.append(chunk, got > 0 ? static_cast<std::size_t>(got) : 0);
    }
  }
  return Outcome::Answered;
}

std::string CommandProcess::endDescription() {
  // A command that closed its output is usually on its way out: give it a moment to say how.
  if (!reap(endingGrace)) {
    return "closed its output";
  }
  if (WIFSIGNALED(status_)) {
    return "ended by signal " + std::to_string(WTERMSIG(status_));
  }
  return "ended with exit code " + std::to_string(WEXITSTATUS(status_));
}

}  // namespace vendil
