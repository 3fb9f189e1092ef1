#include "platform/folder_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/test_support.h"

namespace brisalto::platform {
namespace {

using R = FolderLock::Result;

// The lock is the folder's, whatever the spelling; another folder has its own; it goes
// with its holder. A folder that cannot be opened is no reason to refuse the run.
TEST(FolderLock, OneHolderPerFolder) {
  testing::TempDir dir;
  ASSERT_EQ(::mkdir((dir / "a").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((dir / "b").c_str(), 0755), 0);
  FolderLock first, second, other;
  EXPECT_EQ(first.Lock(dir / "a/"), R::Held);
  EXPECT_EQ(second.Lock(dir / "b/../a/"), R::Busy);
  EXPECT_EQ(other.Lock(dir / "b/"), R::Held);
  first.Release();
  EXPECT_EQ(second.Lock(dir / "a/"), R::Held);
  {
    FolderLock scoped;
    EXPECT_EQ(scoped.Lock(dir / "b/"), R::Busy);
  }
  other.Release();
  EXPECT_EQ(other.Lock(dir / "b/"), R::Held);
  EXPECT_EQ(FolderLock().Lock(dir / "missing/"), R::Unlocked);
}

}  // namespace
}  // namespace brisalto::platform
