/*
 * Checks that a number packs into one byte as two decimal digits, and reads back only for 0 to 99,
 * as 123 and -5 lose information.
 */
#include "platform/bcd.h"

#include <gtest/gtest.h>

namespace brisalto {
namespace {

TEST(Bcd, TwoDecimalDigitsInOneByte) {
  struct Case {
    int value;
    uint8_t bcd;
  } cases[] = {{0, 0x00},  {7, 0x07},  {10, 0x10},
               {59, 0x59}, {99, 0x99}, {123, 0x23},  // the last two digits
               {-5, 0x00}};
  for (const Case& c : cases) {
    EXPECT_EQ(ToBcd(c.value), c.bcd) << c.value;
    if (c.value >= 0 && c.value <= 99) {
      EXPECT_EQ(FromBcd(c.bcd), c.value);
    }
  }
}

}  // namespace
}  // namespace brisalto
