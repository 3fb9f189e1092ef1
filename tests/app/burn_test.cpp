// The pieces of burning that do not need a drive: xorriso's arguments, its progress
// lines and its drive list.
#include "app/burn.h"

#include <gtest/gtest.h>

namespace brisalto::app {
namespace {

TEST(Burn, ArgumentsProgressAndDrives) {
  BurnRequest r;
  r.image = "/tmp/-odd name.iso";
  r.device = "/dev/sr0";
  // The image path stays one argument despite its space, with no quotes added, and comes last. A
  // request with neither speed nor blanking set yields no option for either.
  EXPECT_EQ(BurnArguments(r), (std::vector<std::string>{"-as", "cdrecord", "-v", "dev=/dev/sr0",
                                                        "/tmp/-odd name.iso"}));
  r.speed = 8;
  r.blank = true;
  EXPECT_EQ(BurnArguments(r),
            (std::vector<std::string>{"-as", "cdrecord", "-v", "dev=/dev/sr0", "speed=8",
                                      "blank=as_needed", "/tmp/-odd name.iso"}));

  // The fraction is written over total, so 30 of 60 MB gives 0.5. The expected -1 marks a line
  // with no usable progress: more written than the total, a total of zero, or other text.
  const std::pair<const char*, double> lines[] = {
      {"xorriso : UPDATE :    0 of   59 MB written (fifo 99%) [buf  50%]", 0.0},
      {"xorriso : UPDATE :   30 of   60 MB written (fifo 99%) [buf  50%]  4.0x.", 0.5},
      {"xorriso : UPDATE :   60 of   60 MB written", 1.0},
      {"xorriso : UPDATE :   61 of   60 MB written", -1},
      {"xorriso : UPDATE :    1 of    0 MB written", -1},
      {"Media status : is written , is appendable", -1},
      {"xorriso : UPDATE : Thank you for being patient.", -1},
  };
  for (const auto& [line, fraction] : lines)
    EXPECT_DOUBLE_EQ(BurnProgressOf(line), fraction) << line;

  // A drive is the quoted path after -dev, in listing order. An empty path adds nothing, and the
  // lines around it still count.
  EXPECT_EQ(DrivesIn("0  -dev '/dev/sr0' rwrw-- :  'ASUS    ' 'DRW-24D5MT'\n"
                     "1  -dev '/dev/sr1' rwrw-- :  'HL-DT-ST' 'BD-RE  WH16NS40'\n"
                     "-dev '' broken\n"
                     "no drive here\n"),
            (std::vector<std::string>{"/dev/sr0", "/dev/sr1"}));
  EXPECT_TRUE(DrivesIn("").empty());
}

}  // namespace
}  // namespace brisalto::app
