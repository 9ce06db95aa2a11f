#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

class TfrxReport;

// How many threads build pages: the report's EngineOptions.Threads when it
// is above 0, else the number in the environment variable VISOR_THREADS when
// it holds one above 0, else one per core.
int frxPageThreads(const TfrxReport& Report);

// Runs Work for each page index of a list on worker threads and hands the
// results over in the order of the list, so that one writer takes them in
// turn while the next pages are made. At most two results per worker wait
// to be taken: memory does not grow with the number of pages. With one
// thread there are no workers and Next runs Work itself. Work must only
// read what the threads share (BuildPageCopy is made for it).
template <class T>
class TfrxPagePipeline {
 public:
  using TWork = std::function<T(int Index)>;

  TfrxPagePipeline(std::vector<int> Indices, int Threads, TWork Work)
      : FIndices(std::move(Indices)), FWork(std::move(Work)) {
    const size_t workers = std::min(size_t(std::max(Threads, 1)), FIndices.size());
    if (workers <= 1) return;
    FSlots.resize(2 * workers);
    FWorkers.reserve(workers);
    for (size_t i = 0; i < workers; ++i) FWorkers.emplace_back([this] { Serve(); });
  }
  // Stops the workers; results not taken are dropped.
  ~TfrxPagePipeline() {
    {
      const std::lock_guard lock(FLock);
      FStop = true;
    }
    FSpace.notify_all();
    for (std::thread& worker : FWorkers) worker.join();
  }
  TfrxPagePipeline(const TfrxPagePipeline&) = delete;
  TfrxPagePipeline& operator=(const TfrxPagePipeline&) = delete;

  // The next result and its page index; false after the last. A failure of
  // Work is raised here, when its page's turn comes.
  bool Next(int& Index, T& Result) {
    if (FTaken >= FIndices.size()) return false;
    Index = FIndices[FTaken];
    if (FWorkers.empty()) {
      ++FTaken;
      Result = FWork(Index);
      return true;
    }
    TSlot slot;
    {
      std::unique_lock lock(FLock);
      TSlot& waiting = FSlots[FTaken % FSlots.size()];
      FReady.wait(lock, [&] { return waiting.Ready; });
      slot = std::exchange(waiting, {});
      ++FTaken;
    }
    FSpace.notify_all();
    if (slot.Error) std::rethrow_exception(slot.Error);
    Result = std::move(*slot.Value);
    return true;
  }

 private:
  struct TSlot {
    std::optional<T> Value;
    std::exception_ptr Error;
    bool Ready = false;
  };

  void Serve() {
    for (;;) {
      size_t position = 0;
      {
        std::unique_lock lock(FLock);
        FSpace.wait(lock, [&] {
          return FStop || FClaimed >= FIndices.size() || FClaimed < FTaken + FSlots.size();
        });
        if (FStop || FClaimed >= FIndices.size()) return;
        position = FClaimed++;
      }
      TSlot slot;
      try {
        slot.Value.emplace(FWork(FIndices[position]));
      } catch (...) {
        slot.Error = std::current_exception();
      }
      slot.Ready = true;
      {
        const std::lock_guard lock(FLock);
        FSlots[position % FSlots.size()] = std::move(slot);
      }
      FReady.notify_all();
    }
  }

  const std::vector<int> FIndices;
  const TWork FWork;
  std::mutex FLock;
  // A result was stored; a slot was freed (or the pipeline stops).
  std::condition_variable FReady, FSpace;
  // Results by position in the list, modulo the number of slots.
  std::vector<TSlot> FSlots;
  size_t FClaimed = 0;  // positions handed to workers
  size_t FTaken = 0;    // positions handed over by Next
  bool FStop = false;
  std::vector<std::thread> FWorkers;
};
