/*
 * Replaces global new and delete with malloc and free, guarded by a shared countdown.
 * FailAllocationAfter arms it and each new takes one off. The new that finds it at zero throws
 * bad_alloc and records that for StopFailingAllocations to report.
 */
#include "tests/support/failing_allocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// How many allocations succeed before one fails; negative: none fails.
// Conversions may run on several threads.
std::atomic<long> allocations_before_failure = -1;
std::atomic<bool> failed_one = false;

}  // namespace

void* operator new(std::size_t size) {
  long left = allocations_before_failure.load();
  // The exchange retries until this thread's decrement lands, so concurrent calls each see a
  // distinct count. After the 0 the count sits at -1, and later allocations pass.
  while (left >= 0 && !allocations_before_failure.compare_exchange_weak(left, left - 1)) {
  }
  if (left == 0) {
    failed_one = true;
    throw std::bad_alloc();
  }
  if (void* memory = std::malloc(size > 0 ? size : 1)) return memory;
  throw std::bad_alloc();
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace velmarro::test_support {

void FailAllocationAfter(long allocations) {
  failed_one = false;
  allocations_before_failure = allocations;
}

bool StopFailingAllocations() {
  allocations_before_failure = -1;
  return failed_one;
}

AllocationFailurePaused::AllocationFailurePaused() : saved_(allocations_before_failure) {
  allocations_before_failure = -1;
}

AllocationFailurePaused::~AllocationFailurePaused() { allocations_before_failure = saved_; }

}  // namespace velmarro::test_support
