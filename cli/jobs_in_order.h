#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace velmarro {

// Runs `work` for the indexes 0 to count - 1 on up to `workers` threads and
// hands each result to `deliver`, on the calling thread, in index order: a
// result goes out as soon as it and every one before it are done. Jobs are
// taken in index order and wait for nothing but a free thread. With one
// worker, or when no thread can be started, everything runs on the calling
// thread.
template <typename Result>
void RunJobsInOrder(std::size_t count, unsigned workers,
                    const std::function<Result(std::size_t)>& work,
                    const std::function<void(Result&)>& deliver) {
  std::vector<std::optional<Result>> results(count);
  std::mutex mutex;
  std::condition_variable done;
  std::size_t next = 0;
  auto take_jobs = [&] {
    for (;;) {
      std::size_t index;
      {
        std::lock_guard lock(mutex);
        if (next == count) return;
        index = next++;
      }
      Result result = work(index);
      std::lock_guard lock(mutex);
      results[index] = std::move(result);
      done.notify_all();
    }
  };

  std::vector<std::thread> threads;
  // However this function is left, the threads it started finish first.
  struct JoinAll {
    std::vector<std::thread>& threads;
    ~JoinAll() {
      for (std::thread& thread : threads) thread.join();
    }
  } join_all{threads};
  const std::size_t wanted = std::min<std::size_t>(workers, count);
  if (wanted > 1) threads.reserve(wanted);
  for (std::size_t i = 0; wanted > 1 && i < wanted; ++i) {
    try {
      threads.emplace_back(take_jobs);
    } catch (const std::system_error&) {
      break;  // the threads already started, or the calling thread, do the rest
    }
  }
  if (threads.empty()) take_jobs();

  for (std::size_t index = 0; index < count; ++index) {
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return results[index].has_value(); });
    Result result = std::move(*results[index]);
    results[index].reset();
    lock.unlock();
    deliver(result);
  }
}

}  // namespace velmarro
