#pragma once

// A program linked with failing_allocation.cpp has its operator new replaced:
// a test can make one chosen allocation fail with std::bad_alloc, to see that
// running out of memory at that point is met properly.
namespace velmarro::test_support {

// Lets `allocations` more allocations succeed, then fails the next one.
void FailAllocationAfter(long allocations);

// Stops failing allocations; true when one was failed since the last call
// to FailAllocationAfter.
bool StopFailingAllocations();

// While it lives, allocations are not counted and none fails: for the test's
// own bookkeeping.
class AllocationFailurePaused {
 public:
  AllocationFailurePaused();
  ~AllocationFailurePaused();
  AllocationFailurePaused(const AllocationFailurePaused&) = delete;
  AllocationFailurePaused& operator=(const AllocationFailurePaused&) = delete;

 private:
  long saved_;
};

}  // namespace velmarro::test_support
