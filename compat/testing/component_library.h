#pragma once
// Loads a component library of the build by its path and calls its register
// entry, as the programs do at start, so that a test can then create its
// classes by name. Use as ASSERT_TRUE(qvtest::LoadComponent(path)): a
// library that does not load, has no register entry or whose entry fails
// stops the test with the reason.
#include <ios>
#include <string>

#include <gtest/gtest.h>

#include "compat/classes/component_library.h"

namespace qvtest {

// `handle`, when given, receives the loaded library for dlsym.
inline ::testing::AssertionResult LoadComponent(const std::string& path, void** handle = nullptr) {
  const qvcom::LibraryRegistrationResult registered = qvcom::RegisterComponentLibrary(path);
  if (handle) *handle = registered.handle;
  switch (registered.status) {
    case qvcom::LibraryRegistration::kCannotLoad:
      return ::testing::AssertionFailure() << path << " does not load: " << registered.error;
    case qvcom::LibraryRegistration::kNoEntry: return ::testing::AssertionFailure() << path << " has no register entry";
    case qvcom::LibraryRegistration::kCalled: break;
  }
  if (registered.result != qvcom::S_OK)
    return ::testing::AssertionFailure() << path << ": its register entry answered 0x" << std::hex
                                         << static_cast<unsigned>(registered.result);
  return ::testing::AssertionSuccess();
}

}  // namespace qvtest
