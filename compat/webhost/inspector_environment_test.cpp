#include "compat/webhost/inspector_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "compat/testing/temp_folder.h"

namespace {

// The inspector's servers and pipe are named by the environment: without
// the Debug switch the names go, every other variable stays.
TEST(InspectorEnvironment, TheInspectorsNamesGoUnlessDebuggingWasAskedFor) {
  for (const bool debugging : {false, true}) {
    SCOPED_TRACE(debugging ? "debugging" : "not debugging");
    qvtest::EnvironmentGuard env;
    env.Set("WEBKIT_INSPECTOR_SERVER", "127.0.0.1:9222");
    env.Set("WEBKIT_INSPECTOR_HTTP_SERVER", "0.0.0.0:9223");
    env.Set("WEBKIT_INSPECTOR_PIPE", "1");
    env.Set("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1");
    env.Set("MY_WEBKIT_INSPECTOR_SERVER", "kept");
    qvweb::ForgetInspectorServers(debugging);
    for (const char* name : {"WEBKIT_INSPECTOR_SERVER", "WEBKIT_INSPECTOR_HTTP_SERVER", "WEBKIT_INSPECTOR_PIPE"})
      EXPECT_EQ(std::getenv(name) != nullptr, debugging) << name;
    EXPECT_STREQ(std::getenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS"), "1");
    EXPECT_STREQ(std::getenv("MY_WEBKIT_INSPECTOR_SERVER"), "kept");
  }
}

}  // namespace
