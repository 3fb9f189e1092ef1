#include "platform/shared_library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "support/test_support.h"

namespace brisalto::platform {
namespace {

TEST(SharedLibrary, MissingLibraryOrFunctionLeavesNothingBound) {
  SharedLibrary none("libbrisalto-absent.so.9");
  EXPECT_FALSE(none.ok());
  EXPECT_FALSE(none.error().empty());
  decltype(&std::strlen) len = &std::strlen;
  EXPECT_FALSE(none.Bind(len, "strlen"));
  EXPECT_EQ(len, nullptr);

  SharedLibrary c("libc.so.6");
  ASSERT_TRUE(c.ok()) << c.error();
  ASSERT_TRUE(c.Bind(len, "strlen")) << c.error();
  EXPECT_EQ(len("caption"), 7u);
  EXPECT_FALSE(c.Bind(len, "brisalto_no_such_function"));
  EXPECT_EQ(len, nullptr);
  EXPECT_NE(c.error().find("brisalto_no_such_function"), std::string::npos) << c.error();
}

// A library once opened stays mapped after its object is gone, so that the next track or
// title does not load it again. libsoxr is one this program does not link.
TEST(SharedLibrary, StaysMappedAfterItsObjectIsGone) {
  ASSERT_EQ(dlopen("libsoxr.so.0", RTLD_NOW | RTLD_NOLOAD), nullptr) << "linked after all";
  { ASSERT_TRUE(SharedLibrary("libsoxr.so.0").ok()); }
  void* again = dlopen("libsoxr.so.0", RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(again, nullptr);
  if (again) dlclose(again);
}

// The command line maps none of the libraries of import, the hq resampler and the caption
// canvas at start-up: none of them is a NEEDED entry of the program.
TEST(SharedLibrary, CommandLineNeedsNoneOfTheLoadedOnUseLibraries) {
  std::string out;
  ASSERT_EQ(testing::RunCommand(std::string("readelf -d ") + testing::Quote(BRISALTO_CLI), &out),
            0);
  std::istringstream lines(out);
  int needed = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("(NEEDED)") == std::string::npos) continue;
    ++needed;
    for (const char* lib : {"libsndfile", "libsoxr", "libfontconfig", "libfreetype"})
      EXPECT_EQ(line.find(lib), std::string::npos) << line;
  }
  EXPECT_GT(needed, 0) << out;  // the listing was read at all
}

}  // namespace
}  // namespace brisalto::platform
