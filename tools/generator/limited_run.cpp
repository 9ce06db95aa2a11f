/*
 * Runs a program under an address-space cap and a deadline, collecting its output, status and
 * resource use. RunLimited builds the argument vector and two pipes, then forks; the child sets
 * RLIMIT_AS, redirects standard output and error into the pipes, and execs. The parent reads both
 * pipes with Drain until they close or time runs out, then waits within the time left, killing the
 * child with SIGKILL on timeout. Exit code and signal are filled only when the child ended by
 * itself.
 */
#include "limited_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <vector>

namespace {

// Each stream keeps at most this much; standard output is still counted in full beyond it.
constexpr qsizetype kKeptBytes = 64 * 1024;

using Clock = std::chrono::steady_clock;

// Reads what is there; false at the end of the pipe.
bool Drain(int Fd, QByteArray& Kept, qint64* Total) {
  char Buffer[65536];
  const ssize_t Count = read(Fd, Buffer, sizeof Buffer);
  // A return of zero is end of file, and an error counts the same, so the caller closes the pipe
  // either way.
  if (Count <= 0) return false;
  if (Total) *Total += Count;
  if (Kept.size() < kKeptBytes) Kept.append(Buffer, std::min<qsizetype>(Count, kKeptBytes - Kept.size()));
  return true;
}

}  // namespace

TLimitedRunResult RunLimited(const QString& Program, const QStringList& Arguments, qint64 AddressSpaceBytes,
                             double TimeLimitSeconds) {
  TLimitedRunResult Result;
  // Everything exec needs is made before fork: the child only calls
  // async-signal-safe functions.
  std::vector<QByteArray> Words{Program.toLocal8Bit()};
  for (const QString& Argument : Arguments) Words.push_back(Argument.toLocal8Bit());
  std::vector<char*> Argv;
  for (QByteArray& Word : Words) Argv.push_back(Word.data());
  Argv.push_back(nullptr);

  int Out[2], Err[2];
  // O_CLOEXEC closes the original pipe ends at exec. The copies dup2 makes on descriptors 1 and 2
  // do not carry the flag, so only those reach the program.
  if (pipe2(Out, O_CLOEXEC) != 0) return Result;
  if (pipe2(Err, O_CLOEXEC) != 0) {
    close(Out[0]);
    close(Out[1]);
    return Result;
  }
  const auto Start = Clock::now();
  const pid_t Child = fork();
  if (Child == 0) {
    const rlimit Limit{rlim_t(AddressSpaceBytes), rlim_t(AddressSpaceBytes)};
    setrlimit(RLIMIT_AS, &Limit);
    dup2(Out[1], STDOUT_FILENO);
    dup2(Err[1], STDERR_FILENO);
    // execv does no PATH search, so Program must be a path. If exec fails, the child leaves with
    // 127 through _exit, which skips atexit handlers and the stdio buffers it inherited.
    execv(Argv[0], Argv.data());
    _exit(127);
  }
  // The parent drops its write ends so that read sees end of file once the child's copies close.
  close(Out[1]);
  close(Err[1]);
  if (Child < 0) {
    close(Out[0]);
    close(Err[0]);
    return Result;
  }
  Result.Started = true;

  const auto Deadline = Start + std::chrono::duration<double>(TimeLimitSeconds);
  pollfd Fds[2] = {{Out[0], POLLIN, 0}, {Err[0], POLLIN, 0}};
  int Open = 2;
  while (Open > 0 && !Result.TimedOut) {
    const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - Clock::now()).count();
    if (Left <= 0) {
      Result.TimedOut = true;
      break;
    }
    // Waits at most one second at a time, so the deadline is checked at least once a second.
    if (poll(Fds, 2, int(std::min<qint64>(Left, 1000))) < 0 && errno != EINTR) break;
    for (int I = 0; I < 2; ++I) {
      if (Fds[I].fd < 0 || Fds[I].revents == 0) continue;
      const bool More =
          I == 0 ? Drain(Fds[I].fd, Result.StdoutHead, &Result.StdoutBytes) : Drain(Fds[I].fd, Result.Stderr, nullptr);
      if (!More) {
        close(Fds[I].fd);
        Fds[I].fd = -1;
        --Open;
      }
    }
  }
  // The pipes can close before the child ends; it still gets only the time left.
  int Status = 0;
  rusage Usage{};
  while (!Result.TimedOut) {
    // wait4 also fills Usage, whose ru_maxrss is in kilobytes on Linux.
    const pid_t Done = wait4(Child, &Status, WNOHANG, &Usage);
    if (Done == Child) break;
    if (Clock::now() >= Deadline)
      Result.TimedOut = true;
    else
      usleep(2000);
  }
  if (Result.TimedOut) {
    kill(Child, SIGKILL);
    wait4(Child, &Status, 0, &Usage);
  }
  Result.WallSeconds = std::chrono::duration<double>(Clock::now() - Start).count();
  for (const pollfd& Fd : Fds)
    if (Fd.fd >= 0) close(Fd.fd);
  Result.PeakKilobytes = Usage.ru_maxrss;
  if (!Result.TimedOut) {
    if (WIFEXITED(Status)) Result.ExitCode = WEXITSTATUS(Status);
    if (WIFSIGNALED(Status)) Result.Signal = WTERMSIG(Status);
  }
  return Result;
}
