#pragma once
// Counts the allocations of a test program, for tests that check a piece of
// work leaves the heap alone. A program gets the count by linking the object
// library qvTestAllocationCount, which replaces the global operator new.
namespace qvtest {

// Allocations through operator new since the program started.
int AllocationCount();

}  // namespace qvtest
