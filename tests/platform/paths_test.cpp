/*
 * Checks the two path helpers: one that ends a folder name with a single slash, and one that
 * creates every missing level of an absolute path.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fs.h"
#include "support/doubles.h"
#include "support/test_support.h"
#include "text/messages.h"

namespace brisalto::platform {
namespace {

using platform::Caption;
using testing::TempDir;

TEST(EnsureTrailingSlash, AppendsOnlyWhenMissing) {
  EXPECT_EQ(EnsureTrailingSlash(""), "/");
  EXPECT_EQ(EnsureTrailingSlash("/a"), "/a/");
  EXPECT_EQ(EnsureTrailingSlash("/a/"), "/a/");
}

TEST(CreateFolderPath, CreatesThreeMissingLevels) {
  TempDir dir;
  std::string deep = dir / "one/two/three";
  EXPECT_EQ(CreateFolderPath(deep), 0);
  EXPECT_TRUE(platform::IsDirectory(deep));
  // Calling it again on an existing folder still gives 0, but the root, which also exists, gives
  // 1, as does a relative path.
  EXPECT_EQ(CreateFolderPath(deep + "/"), 0);  // existing, trailing slash
  EXPECT_EQ(CreateFolderPath("relative/path"), 1);
  EXPECT_EQ(CreateFolderPath("/"), 1);
  testing::WriteText(dir / "file", "x");
  EXPECT_EQ(CreateFolderPath(dir / "file/below"), 1);
}

}  // namespace
}  // namespace brisalto::platform
