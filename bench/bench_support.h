#pragma once

// Timing helpers shared by the benchmarks: a cold run in a fresh process and
// warm runs in this one.

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "platform/qt_messages.h"

namespace bench {

// Qt's platform notes (the offscreen platform's missing size hints and the
// like) stay out of the figures; real warnings still reach stderr. Installed
// before main, so before any application object.
inline const bool kQtChatterFiltered = (frxInstallQtMessageFilter(), true);

using Clock = std::chrono::steady_clock;

inline size_t HeapInUse() { return mallinfo2().uordblks; }

// Resident memory of this process now, and its high-water mark.
inline size_t ResidentBytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return size_t(resident) * size_t(sysconf(_SC_PAGESIZE));
}
inline size_t PeakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return size_t(usage.ru_maxrss) * 1024;
}

struct ColdResult {
  double Seconds;
  // Growth of the resident high-water mark over the load.
  size_t PeakBytes;
};

struct Measure {
  double ColdSeconds;
  size_t ColdPeakBytes;
  double BestSeconds;
  double MedianSeconds;
  size_t HeldBytes;
};

// Seconds of one load in a fresh child process, whose heap has never held a
// document: what a user's first open of a file costs.
template <typename Loaded>
ColdResult ColdRun(const std::function<std::unique_ptr<Loaded>()>& load) {
  int fds[2];
  if (pipe(fds) != 0) std::exit(1);
  const pid_t child = fork();
  if (child == 0) {
    const size_t before = ResidentBytes();
    const auto start = Clock::now();
    std::unique_ptr<Loaded> result = load();
    ColdResult cold{std::chrono::duration<double>(Clock::now() - start).count(), 0};
    const size_t peak = PeakResidentBytes();
    cold.PeakBytes = peak > before ? peak - before : 0;
    if (write(fds[1], &cold, sizeof cold) != sizeof cold) _exit(1);
    _exit(0);
  }
  ColdResult cold{};
  if (read(fds[0], &cold, sizeof cold) != sizeof cold) std::exit(1);
  waitpid(child, nullptr, 0);
  close(fds[0]);
  close(fds[1]);
  return cold;
}

// Runs load() `repeats` times in this process (the heap warm after the
// first); each run's result is held until the heap in use is read.
template <typename Loaded>
Measure Run(int repeats, const std::function<std::unique_ptr<Loaded>()>& load) {
  std::vector<double> seconds;
  const ColdResult cold = ColdRun(load);
  size_t held = 0;
  for (int i = 0; i < repeats; ++i) {
    const size_t before = HeapInUse();
    const auto start = Clock::now();
    std::unique_ptr<Loaded> result = load();
    seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    held = HeapInUse() - before;
  }
  std::sort(seconds.begin(), seconds.end());
  return {cold.Seconds, cold.PeakBytes, seconds.front(), seconds[seconds.size() / 2], held};
}

// Keep freed memory mapped between runs: on machines where first touching a
// page is expensive, that cost would otherwise swamp every warm figure. Cold
// figures, from a fresh process, still pay it.
inline void KeepFreedMemory() {
  mallopt(M_TRIM_THRESHOLD, INT32_MAX);
  mallopt(M_MMAP_THRESHOLD, INT32_MAX);
}

}  // namespace bench
