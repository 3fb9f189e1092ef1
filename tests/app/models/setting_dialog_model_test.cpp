/*
 * Checks how stored settings turn into the state of a settings dialog and back. Most tests follow
 * one path: build a model from settings, take Initial() as the dialog state, change that state as
 * a user would, pass it with the path text to Ok(), and look at the outcome. An accepted outcome
 * carries the new settings, a refused one the old settings and a message. The model also keeps a
 * path buffer, which Ok() and Browsed() update and from which browsing starts.
 */
#include "app/models/setting_dialog_model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "text/messages.h"

namespace brisalto::app {
namespace {

namespace sd = setting_dialog;
using testing::TempDir;

// Every field the dialog shows, with its check box.
struct BoxField {
  int id;
  int AuthoringSettings::*field;
};
// Integer settings whose boxes are checked at 1. The gapless box and the bool flags have tests of
// their own, and a box missing from this table is not covered by the loops over it.
const BoxField kBoxes[] = {
    {sd::kAutoPlay, &AuthoringSettings::DC_FirstPlayPgc},
    {sd::kRegionAll, &AuthoringSettings::DC_Region},
    {sd::kVobuPointer, &AuthoringSettings::DC_VobuPointer},
    {sd::kVtsAttributes, &AuthoringSettings::DC_VtsAtr},
    {sd::kCaptions, &AuthoringSettings::CaptionMode},
    {sd::kCaptionsOn, &AuthoringSettings::CaptionInitOn},
    {sd::kMenuKeyNext, &AuthoringSettings::DC_NoMenuMode},
    {sd::kAspect169, &AuthoringSettings::DC_Aspect},
};

// Puts settings into one vector so that a test can show that nothing else changed. PlayerPath and
// the flags Import, LongTracks, Pictures, Menu and NowPlaying are not in it; a new integer setting
// has to be added here to be watched.
std::vector<int> AllFields(const AuthoringSettings& s) {
  return {s.DC_NoMenuMode,  s.DC_TitleSeries, s.DC_FirstPlayPgc, s.DC_VtsAtr,    s.DC_Region,
          s.DC_VobuPointer, s.DC_Aspect,      s.DC_CellIdCnt,    s.RateConvType, s.CaptionMode,
          s.CaptionInitOn,  s.WinDvdMode,     s.CapBackColor,    s.SmpEnable,    s.Gapless};
}

// Settings whose player exists.
struct Fixture {
  TempDir dir;
  std::string player = dir / "再生 プレーヤー";
  AuthoringSettings settings;
  Fixture() {
    // Ok() looks the player up on disk, so the file has to exist for the tests that expect to be
    // accepted.
    testing::WriteText(player, "#!");
    settings.PlayerPath = player;
  }
};

TEST(SettingDialogModel, RadioGroupsShowTheLastButtonForAnyOtherValue) {
  struct Case {
    int AuthoringSettings::*field;
    int value;
    int radio;
  };
  // A title series or cell id value outside the range shows the group's last button. RateConvType
  // differs: 3 and 4 show kTypeII, the button of value 1, and not kTypeHq, the button of value 2.
  const Case cases[] = {
      {&AuthoringSettings::DC_TitleSeries, 0, sd::kNextTitle},
      {&AuthoringSettings::DC_TitleSeries, 1, sd::kEndless},
      {&AuthoringSettings::DC_TitleSeries, 2, sd::kStopEachTitle},
      {&AuthoringSettings::DC_TitleSeries, 3, sd::kRepeatInTitle},
      {&AuthoringSettings::DC_TitleSeries, 7, sd::kRepeatInTitle},
      {&AuthoringSettings::DC_TitleSeries, -1, sd::kRepeatInTitle},
      {&AuthoringSettings::DC_CellIdCnt, 0, sd::kVobFirst},
      {&AuthoringSettings::DC_CellIdCnt, 1, sd::kCellFirst},
      {&AuthoringSettings::DC_CellIdCnt, 2, sd::kCellIdAuto},
      {&AuthoringSettings::DC_CellIdCnt, 9, sd::kCellIdAuto},
      {&AuthoringSettings::RateConvType, 0, sd::kTypeI},
      {&AuthoringSettings::RateConvType, 1, sd::kTypeII},
      {&AuthoringSettings::RateConvType, 2, sd::kTypeHq},
      {&AuthoringSettings::RateConvType, 3, sd::kTypeII},
      {&AuthoringSettings::RateConvType, 4, sd::kTypeII},
  };
  for (const Case& c : cases) {
    AuthoringSettings s;
    s.*c.field = c.value;
    const SettingDialogState st = SettingDialogModel(s, text::Language::Japanese).Initial();
    EXPECT_TRUE(st.Checked(c.radio)) << c.radio << " for " << c.value;
    // Exactly one button of each group.
    int checked = 0;
    for (int id : sd::kTitleSeriesRadios) checked += st.Checked(id);
    for (int id : sd::kCellIdRadios) checked += st.Checked(id);
    for (int id : sd::kRateConvRadios) checked += st.Checked(id);
    EXPECT_EQ(checked, 3);
  }
}

TEST(SettingDialogModel, EachCheckBoxShowsItsOwnFieldAndOnlyOneMeansChecked) {
  for (const BoxField& b : kBoxes) {
    // The 2 shows that a box tests for exactly 1, not for a nonzero value.
    for (int value : {0, 1, 2}) {
      AuthoringSettings s;
      // Cleared first, since a default of 1 in another field would check that field's box.
      for (const BoxField& other : kBoxes) s.*other.field = 0;
      s.*b.field = value;
      const SettingDialogState st = SettingDialogModel(s, text::Language::Japanese).Initial();
      for (const BoxField& other : kBoxes)
        EXPECT_EQ(st.Checked(other.id), other.id == b.id && value == 1)
            << "box " << other.id << " with field of " << b.id << " = " << value;
    }
  }
}

TEST(SettingDialogModel, OkStoresEveryRadioAndCheckBox) {
  struct Case {
    int radio;
    int AuthoringSettings::*field;
    int stored;
  };
  const Case radios[] = {
      {sd::kNextTitle, &AuthoringSettings::DC_TitleSeries, 0},
      {sd::kEndless, &AuthoringSettings::DC_TitleSeries, 1},
      {sd::kStopEachTitle, &AuthoringSettings::DC_TitleSeries, 2},
      {sd::kRepeatInTitle, &AuthoringSettings::DC_TitleSeries, 3},
      {sd::kVobFirst, &AuthoringSettings::DC_CellIdCnt, 0},
      {sd::kCellFirst, &AuthoringSettings::DC_CellIdCnt, 1},
      {sd::kCellIdAuto, &AuthoringSettings::DC_CellIdCnt, 2},
      {sd::kTypeI, &AuthoringSettings::RateConvType, 0},
      {sd::kTypeII, &AuthoringSettings::RateConvType, 1},
      {sd::kTypeHq, &AuthoringSettings::RateConvType, 2},
  };
  Fixture f;
  for (const Case& c : radios) {
    SettingDialogModel m(f.settings, text::Language::Japanese);
    SettingDialogState st = m.Initial();
    // Checking one radio button releases the one that was checked in its group, so nothing has to
    // be unchecked by hand.
    st.SetChecked(c.radio, true);
    const SettingDialogOutcome out = m.Ok(f.player, st);
    ASSERT_TRUE(out.accepted);
    EXPECT_EQ(out.settings.*c.field, c.stored) << c.radio;
  }
  // A check box flipped changes its field and nothing else.
  for (const BoxField& b : kBoxes) {
    SettingDialogModel m(f.settings, text::Language::Japanese);
    SettingDialogState st = m.Initial();
    st.SetChecked(b.id, !st.Checked(b.id));
    const SettingDialogOutcome out = m.Ok(f.player, st);
    ASSERT_TRUE(out.accepted);
    AuthoringSettings expected = f.settings;
    // Works for stored values of 0 and 1, which the defaults are expected to be.
    expected.*b.field = 1 - f.settings.*b.field;
    EXPECT_EQ(AllFields(out.settings), AllFields(expected)) << b.id;
  }
}

TEST(SettingDialogModel, GaplessBoxShowsAndStoresOnlyTheGaplessFlag) {
  for (bool on : {false, true}) {
    Fixture f;
    f.settings.Gapless = on;
    SettingDialogModel m(f.settings, text::Language::Japanese);
    SettingDialogState st = m.Initial();
    EXPECT_EQ(st.Checked(sd::kGapless), on);
    st.SetChecked(sd::kGapless, !on);
    const SettingDialogOutcome out = m.Ok(f.player, st);
    ASSERT_TRUE(out.accepted);
    AuthoringSettings expected = f.settings;
    expected.Gapless = !on;
    EXPECT_EQ(AllFields(out.settings), AllFields(expected));
  }
}

// The options of the flag word are flags of their own beside the stored integers.
TEST(SettingDialogModel, FlagBoxesShowAndStoreTheirFlagOnly) {
  const std::pair<int, bool AuthoringSettings::*> boxes[] = {
      {sd::kImport, &AuthoringSettings::Import},
      {sd::kLongTracks, &AuthoringSettings::LongTracks},
      {sd::kPictures, &AuthoringSettings::Pictures},
      {sd::kMenu, &AuthoringSettings::Menu},
      {sd::kNowPlaying, &AuthoringSettings::NowPlaying}};
  for (const auto& [id, flag] : boxes) {
    // A new fixture for each box keeps the flag set in the previous round from being counted
    // below.
    Fixture f;
    for (bool stored : {false, true}) {
      f.settings.*flag = stored;
      SettingDialogModel m(f.settings, text::Language::Japanese);
      SettingDialogState st = m.Initial();
      EXPECT_EQ(st.Checked(id), stored) << id;
      st.SetChecked(id, !stored);
      const SettingDialogOutcome out = m.Ok(f.player, st);
      ASSERT_TRUE(out.accepted);
      EXPECT_EQ(out.settings.*flag, !stored) << id;
      int set = 0;
      for (const auto& [other, other_flag] : boxes) set += out.settings.*other_flag;
      // Storing the opposite leaves one flag set when it was off and none when it was on; this
      // relies on the other flags being off by default.
      EXPECT_EQ(set, stored ? 0 : 1) << id;
      EXPECT_EQ(AllFields(out.settings), AllFields(f.settings));
    }
  }
}

TEST(SettingDialogModel, StoredTitleSeriesSevenIsWrittenAsThree) {
  Fixture f;
  f.settings.DC_TitleSeries = 7;
  f.settings.DC_CellIdCnt = 5;
  SettingDialogModel m(f.settings, text::Language::Japanese);
  // Confirming an untouched dialog still changes these settings: 7 shows as the last title series
  // button and comes back as its value 3, and 5 comes back as 2 in the same way.
  const SettingDialogOutcome out = m.Ok(f.player, m.Initial());
  ASSERT_TRUE(out.accepted);
  EXPECT_EQ(out.settings.DC_TitleSeries, 3);
  EXPECT_EQ(out.settings.DC_CellIdCnt, 2);
}

TEST(SettingDialogModel, ColourRowsAndTheSelectedRow) {
  const std::vector<std::string> rows = BackColorRows(text::Language::Japanese);
  // Row v is (15 − v) / 15 transparent, rounded to whole percent: row 7 gives 53.3, shown as 53,
  // and row 14 gives 6.7, shown as 7.
  ASSERT_EQ(rows.size(), 16u);
  EXPECT_EQ(rows[0], " 0：黒（100%透過）");
  EXPECT_EQ(rows[1], " 1：青（93%透過）");
  EXPECT_EQ(rows[7], " 7：青（53%透過）");
  EXPECT_EQ(rows[14], "14：青（7%透過）");
  EXPECT_EQ(rows[15], "15：青（不透明）");

  Fixture f;
  // Stored value → selected row → what OK stores with that selection left alone.
  const struct {
    int stored, row, after_ok;
  } cases[] = {{0, 0, 0}, {7, 7, 7}, {15, 15, 15}, {16, -1, 15}, {-3, -1, 0}, {1000, -1, 15}};
  // Row -1 means that no row is selected. OK then brings the stored value into the range 0 to 15:
  // 16 and 1000 become 15, and -3 becomes 0.
  for (const auto& c : cases) {
    f.settings.CapBackColor = c.stored;
    SettingDialogModel m(f.settings, text::Language::Japanese);
    const SettingDialogState st = m.Initial();
    EXPECT_EQ(st.back_color_row, c.row) << c.stored;
    const SettingDialogOutcome out = m.Ok(f.player, st);
    ASSERT_TRUE(out.accepted);
    EXPECT_EQ(out.settings.CapBackColor, c.after_ok) << c.stored;
  }
  f.settings.CapBackColor = 16;
  SettingDialogModel m(f.settings, text::Language::Japanese);
  SettingDialogState st = m.Initial();
  // A row the user picks takes precedence over the out-of-range stored value.
  st.back_color_row = 4;
  EXPECT_EQ(m.Ok(f.player, st).settings.CapBackColor, 4);
}

TEST(SettingDialogModel, MissingPlayerIsRefusedWithNothingChanged) {
  Fixture f;
  // An accepted OK would replace the 7, so a 7 that survives shows that a refusal does not even
  // tidy up stored values.
  f.settings.DC_TitleSeries = 7;
  SettingDialogModel m(f.settings, text::Language::Japanese);
  SettingDialogState st = m.Initial();
  st.SetChecked(sd::kEndless, true);
  st.SetChecked(sd::kAspect169, true);
  const std::string missing = f.dir / "none/player";
  const SettingDialogOutcome out = m.Ok(missing, st);
  EXPECT_FALSE(out.accepted);
  EXPECT_EQ(out.message.caption, platform::Caption::Error);
  EXPECT_EQ(out.message.text, text::Text(text::Msg::PlayerMissing, text::Language::Japanese));
  EXPECT_EQ(out.message.text, "指定した再生プログラムは存在しません.");
  EXPECT_EQ(AllFields(out.settings), AllFields(f.settings));
  EXPECT_EQ(out.settings.PlayerPath, f.player);
  // The typed text became the path buffer; the dialog can be corrected and confirmed.
  EXPECT_EQ(m.PathBuffer(), missing);
  // The same model and state are used again, so the refused attempt must not have altered what
  // they hold.
  const SettingDialogOutcome again = m.Ok(f.player, st);
  ASSERT_TRUE(again.accepted);
  EXPECT_EQ(again.settings.DC_TitleSeries, 1);
  EXPECT_EQ(again.settings.DC_Aspect, 1);
  EXPECT_EQ(again.settings.PlayerPath, f.player);
}

TEST(SettingDialogModel, PlayerCheckIsAFileSearch) {
  Fixture f;
  std::filesystem::create_directories(f.dir / "bin");
  testing::WriteText(f.dir / "bin/mpv", "");
  // The path is matched as a search pattern, so a folder, a folder with a last slash and a
  // wildcard that fits an entry are accepted. An empty path or a pattern without a match is
  // refused.
  const struct {
    std::string path;
    bool accepted;
  } cases[] = {
      {f.player, true},        {f.dir / "bin", true},      // a folder
      {f.dir / "bin/", true},  {f.dir / "bin/m?v", true},  // wildcards matching an entry
      {f.dir / "bin/*", true}, {f.dir / "bin/x*", false}, {f.dir / "bin/mpv2", false}, {"", false},
  };
  for (const auto& c : cases) {
    SettingDialogModel m(f.settings, text::Language::Japanese);
    EXPECT_EQ(m.Ok(c.path, m.Initial()).accepted, c.accepted) << c.path;
  }
}

TEST(SettingDialogModel, ThisProgramIsRefusedAsAPlayer) {
  // Playing a track with the authoring program would only open its window once more.
  Fixture f;
  namespace fs = std::filesystem;
  fs::create_directories(f.dir / "bin");
  // The three files have the same content and permissions, so their names make the difference; vlc
  // shows that a player next to the program is still accepted.
  for (const char* name : {"brisalto-gui", "brisalto", "vlc"}) {
    testing::WriteText(f.dir / "bin/" + name, "#!/bin/sh\n");
    fs::permissions(f.dir / "bin/" + name, fs::perms::owner_all);
  }
  // The link's own name is not one of the refused ones, so the check has to follow it to its
  // target.
  fs::create_symlink(f.dir / "bin/brisalto-gui", f.dir / "bin/player");
  const struct {
    std::string path;
    bool accepted;
  } cases[] = {
      {f.dir / "bin/brisalto-gui", false}, {f.dir / "bin/brisalto", false},
      {f.dir / "bin/player", false},  // a link to it
      {"/proc/self/exe", false},      // the running program, whatever its name
      {f.dir / "bin/vlc", true},
  };
  for (const auto& c : cases) {
    SettingDialogModel m(f.settings, text::Language::Japanese);
    const SettingDialogOutcome out = m.Ok(c.path, m.Initial());
    EXPECT_EQ(out.accepted, c.accepted) << c.path;
    if (!c.accepted) {
      // The refusal uses the text for a missing player, although the file is there.
      EXPECT_EQ(out.message.text, "指定した再生プログラムは存在しません.");
    }
  }
}

TEST(SettingDialogModel, APathTheSettingsFileCannotKeepIsRefused) {
  // 259 characters fit the edit box, but not every 259 characters fit its 259 bytes.
  Fixture f;
  // 259 bytes pass the length check and are then refused because no such file exists; from 260 on
  // the length message appears.
  const struct {
    size_t bytes;
    bool too_long;
  } cases[] = {{259, false}, {260, true}, {400, true}};
  for (const auto& c : cases) {
    // One byte for the slash plus pairs for é: 259 is 1 + 2 × 129, while 260 needs an x at the
    // end. The longest path has 201 characters, so the cut at 259 characters does not touch these
    // paths.
    std::string path = "/";
    while (path.size() + 2 <= c.bytes) path += "\xc3\xa9";  // é, two bytes
    while (path.size() < c.bytes) path += "x";
    SettingDialogModel m(f.settings, text::Language::Japanese);
    const SettingDialogOutcome out = m.Ok(path, m.Initial());
    EXPECT_FALSE(out.accepted) << c.bytes;  // no such file either
    EXPECT_EQ(
        out.message.text == text::Text(text::Msg::PlayerPathTooLong, text::Language::Japanese),
        c.too_long)
        << c.bytes;
    EXPECT_EQ(out.settings.PlayerPath, f.settings.PlayerPath);
  }
}

TEST(SettingDialogModel, EditTextIsCutTo259Characters) {
  Fixture f;
  SettingDialogModel m(f.settings, text::Language::Japanese);
  std::string ascii(300, 'a');
  // The outcome is ignored; what counts is the path buffer, which Ok() fills even when it refuses.
  m.Ok(ascii, m.Initial());
  EXPECT_EQ(m.PathBuffer(), std::string(259, 'a'));
  std::string kana;
  for (int i = 0; i < 300; ++i) kana += "ｱ";  // three bytes each
  m.Ok(kana, m.Initial());
  // The cut counts characters, not bytes, so 259 × 3 = 777 bytes remain and no character is split.
  EXPECT_EQ(m.PathBuffer().size(), 259u * 3);
  EXPECT_EQ(LimitChars("日本語", 2), "日本");
  EXPECT_EQ(LimitChars("ab", 5), "ab");
}

TEST(SettingDialogModel, BrowsingStartsInThePathBuffersFolder) {
  Fixture f;
  f.settings.PlayerPath = "/usr/bin/xdg-open";
  SettingDialogModel m(f.settings, text::Language::Japanese);
  EXPECT_EQ(m.BrowseStartFolder(), "/usr/bin/");
  EXPECT_EQ(m.BrowseStartPath(), "/usr/bin/xdg-open");
  // Browsed() returns the chosen path and also puts it into the path buffer, which moves the next
  // start folder.
  EXPECT_EQ(m.Browsed(f.player), f.player);
  EXPECT_EQ(m.BrowseStartFolder(), f.dir.path());
  // OK takes the edit box's text, which shows the browsed path.
  const SettingDialogOutcome out = m.Ok(m.PathBuffer(), m.Initial());
  ASSERT_TRUE(out.accepted);
  EXPECT_EQ(out.settings.PlayerPath, f.player);
}

TEST(SettingDialogState, SetCheckedKeepsOneRadioPerGroup) {
  SettingDialogState st;
  st.SetChecked(sd::kEndless, true);
  st.SetChecked(sd::kRepeatInTitle, true);
  EXPECT_FALSE(st.Checked(sd::kEndless));
  EXPECT_TRUE(st.Checked(sd::kRepeatInTitle));
  st.SetChecked(sd::kEndless, false);  // not the checked one
  EXPECT_TRUE(st.Checked(sd::kRepeatInTitle));
  // Unchecking the checked button leaves its group without one, which is stored as 0.
  st.SetChecked(sd::kRepeatInTitle, false);
  EXPECT_EQ(st.title_series_radio, 0);
  // An id that belongs to no button or box is ignored, so the state still equals a fresh one.
  st.SetChecked(999, true);
  EXPECT_EQ(st, SettingDialogState{});
}

}  // namespace
}  // namespace brisalto::app
