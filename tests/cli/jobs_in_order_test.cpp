#include "cli/jobs_in_order.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

namespace velmarro {
namespace {

// Later jobs finish first, yet every result goes out in index order, once.
TEST(RunJobsInOrder, DeliversInIndexOrderWhateverOrderTheJobsFinish) {
  for (unsigned workers : {1u, 2u, 4u, 16u}) {
    SCOPED_TRACE("workers " + std::to_string(workers));
    constexpr std::size_t kJobs = 12;
    std::atomic<int> running = 0;
    std::atomic<int> most_running = 0;
    std::vector<std::size_t> delivered;
    RunJobsInOrder<std::size_t>(
        kJobs, workers, {},
        [&](std::size_t index) {
          const int now = ++running;
          for (int seen = most_running; now > seen && !most_running.compare_exchange_weak(seen, now);) {
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(2 * (kJobs - index)));
          --running;
          return index * 10;
        },
        [&](std::size_t& result) { delivered.push_back(result); });
    std::vector<std::size_t> expected;
    for (std::size_t index = 0; index < kJobs; ++index) expected.push_back(index * 10);
    EXPECT_EQ(delivered, expected);
    EXPECT_LE(most_running, static_cast<int>(workers));
    if (workers == 1) {
      EXPECT_EQ(most_running, 1);
    }
  }
}

TEST(RunJobsInOrder, NoJobsDeliverNothing) {
  int calls = 0;
  RunJobsInOrder<int>(
      0, 4, {}, [&](std::size_t) { return ++calls; }, [&](int&) { ++calls; });
  EXPECT_EQ(calls, 0);
}

// Jobs that wait for another never overlap it, however many threads there
// are, and the rest still run side by side.
TEST(RunJobsInOrder, AJobStartsOnlyOnceTheJobItWaitsForHasFinished) {
  for (unsigned workers : {1u, 2u, 3u, 8u}) {
    SCOPED_TRACE("workers " + std::to_string(workers));
    constexpr std::size_t kJobs = 6;
    // 0 <- 2 <- 5 share a file, as do 1 <- 4; 3 waits for nothing.
    const JobsToWaitFor after = {std::nullopt, std::nullopt, 0, std::nullopt, 1, 2};
    std::mutex mutex;
    std::vector<bool> started(kJobs);
    std::vector<bool> finished(kJobs);
    std::vector<std::string> faults;
    std::vector<std::size_t> delivered;
    RunJobsInOrder<std::size_t>(
        kJobs, workers, after,
        [&](std::size_t index) {
          {
            std::lock_guard lock(mutex);
            if (after[index] && !finished[*after[index]]) {
              faults.push_back(std::to_string(index) + " started before its predecessor ended");
            }
            started[index] = true;
          }
          // The first job of each chain is the slowest, to tempt the next.
          std::this_thread::sleep_for(std::chrono::milliseconds(index < 2 ? 20 : 2));
          std::lock_guard lock(mutex);
          finished[index] = true;
          return index;
        },
        [&](std::size_t& result) { delivered.push_back(result); });
    EXPECT_EQ(faults, std::vector<std::string>{});
    EXPECT_EQ(delivered, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
  }
}

}  // namespace
}  // namespace velmarro
