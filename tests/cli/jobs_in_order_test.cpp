/*
 * Checks RunJobsInOrder, which runs a count of jobs on up to a given number of workers and hands
 * each job's result to a second callback. Results must arrive in index order, once each, whatever
 * order the jobs end in. No more jobs than workers may run at once, and zero jobs must call
 * neither callback.
 */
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
        kJobs, workers,
        [&](std::size_t index) {
          const int now = ++running;
          // Raises the peak to now unless it is already as high; a failed exchange reloads seen,
          // so the loop checks again.
          for (int seen = most_running; now > seen && !most_running.compare_exchange_weak(seen, now);) {
          }
          // Index 0 sleeps 24 ms and index 11 sleeps 2 ms, so later jobs end first.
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
      0, 4, [&](std::size_t) { return ++calls; }, [&](int&) { ++calls; });
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace velmarro
