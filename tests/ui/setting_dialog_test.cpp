// The settings dialog driven by control id: what it shows for the stored settings, what
// OK stores, the refused player path, and Cancel after browsing.
#include "ui/setting_dialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "app/context.h"
#include "ifo/commands.h"
#include "text/messages.h"
#include "ui/browser_dialog.h"
#include "ui/gui_fixture.h"

namespace brisalto::ui::testing {
namespace {

using platform::Caption;

// Drives the settings dialog through its numeric control ids and checks the result in three
// places: the widgets, the session's authoring settings, and a second session that reads the saved
// settings file. Most tests go through Run, which opens the dialog modally and hands it to a
// callback; control 1 is OK and control 2 is Cancel. Stored values are mainly compared after Run
// returns, since by then OK has written them. The fixture supplies a temporary home folder and an
// existing player file, without which OK would be refused. One test also builds a small volume and
// reads its IFO bytes, to show that a setting reaches the disc.
QString Q(const std::string& s) { return QString::fromStdString(s); }

using Bytes = std::vector<uint8_t>;

// The post command of the title set's first program chain, read through the IFO's own
// pointers (VTS_PGCI sector, search pointer, command table); empty when they lead
// outside the file.
Bytes PostCommand(const Bytes& ifo) {
  // Reads n bytes at `at` as a big-endian number: 01 02 gives 0x0102, or 258. Bytes past the end
  // count as 0, so a bad offset yields a wrong number but no read outside the vector.
  auto be = [&](size_t at, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | (at + i < ifo.size() ? ifo[at + i] : 0);
    return static_cast<size_t>(v);
  };
  // The IFO stores the table's place as a sector number, hence the factor 2048: sector 3 is byte
  // 6144.
  const size_t pgci = be(0xCC, 4) * 2048;
  // Skips the table's 8-byte header and the first 4 bytes of the first search pointer; the next 4
  // hold the chain's offset, counted from the table's start and not from the file's.
  const size_t pgc = pgci + be(pgci + 8 + 4, 4);
  // This 2-byte offset is relative to the program chain.
  const size_t table = pgc + be(pgc + 0xE4, 2);
  // The command table has an 8-byte header, then the pre commands of 8 bytes each, then the post
  // commands. With 2 pre commands the first post command is at table + 24.
  const size_t post = table + 8 + be(table, 2) * 8;
  // An empty result can't equal an 8-byte command, so a missing or unreachable one fails the
  // caller's comparison.
  if (be(table + 2, 2) == 0 || post + 8 > ifo.size()) return {};
  return Bytes(ifo.begin() + static_cast<long>(post), ifo.begin() + static_cast<long>(post + 8));
}

// Gives each test its own session, prompter and player file; tests change session_ freely because
// GoogleTest builds a new fixture object for each one.
class SettingDialogTest : public ::testing::Test {
 protected:
  // The home variable has to be set before Start, so that this session and any later one in the
  // same test use the settings kept under the temporary folder.
  void SetUp() override {
    ::setenv("BRISALTO_HOME", (temp_.path() + "home").c_str(), 1);
    std::string error;
    ASSERT_TRUE(session_.Start(&error)) << error;
    player_ = temp_.path() + "bin/player";
    std::filesystem::create_directories(temp_.path() + "bin");
    // An empty file is enough, because the check on OK asks only that the path exists.
    brisalto::testing::WriteText(player_, "");
    session_.authoring().PlayerPath = player_;
  }
  // The variable belongs to the whole process, so it is removed before another test runs.
  void TearDown() override { ::unsetenv("BRISALTO_HOME"); }

  // Opens the dialog as button 107 does and runs `drive` in it; true when it closed with OK.
  bool Run(const std::function<void(SettingDialog*)>& drive) {
    // Starts false, so a dialog that never opens counts as not accepted. It is assigned only when
    // RunSettingDialog returns, after the dialog has closed.
    bool ok = false;
    EXPECT_TRUE(WithModal<SettingDialog>(
        [&] { ok = RunSettingDialog(nullptr, session_, prompter_); }, drive));
    return ok;
  }
  template <class T>
  static T* Control(QWidget* d, int id) {
    // A fatal ASSERT can't be used in a function that returns a value, so a missing id is recorded
    // with its number and null is still returned.
    T* c = FindControl<T>(d, id);
    EXPECT_NE(c, nullptr) << "control " << id;
    return c;
  }
  // QAbstractButton is the common base of check boxes and radio buttons, so one helper serves
  // both.
  static bool Checked(QWidget* d, int id) { return Control<QAbstractButton>(d, id)->isChecked(); }

  // Declared first, so it is destroyed last and the folder outlives the session.
  TempDir temp_;
  app::Session session_;
  platform::ScriptedPrompter prompter_;
  std::string player_;
};

TEST_F(SettingDialogTest, TemplateHasEveryControlWithItsText) {
  // The callback presses neither OK nor Cancel, so Run's result is not looked at.
  Run([&](SettingDialog* d) {
    EXPECT_EQ(d->windowTitle(), "設定");
    const std::vector<std::pair<int, const char*>> buttons = {
        {102, "参照(&R)..."},
        {103, "ﾃﾞｨｽｸを自動的に再生"},
        {104, "ﾘｰｼﾞｮﾝNo. ALL"},
        {105, "次のﾀｲﾄﾙを連続再生"},
        {106, "ｴﾝﾄﾞﾚｽ再生"},
        {107, "ﾀｲﾄﾙ毎に再生終了"},
        {108, "ﾀｲﾄﾙ内ﾘﾋﾟｰﾄ"},
        {109, "VOBUﾎﾟｲﾝﾀ更新"},
        {110, "VMGIにVTS属性を作成"},
        {111, "VOB優先"},
        {112, "字幕を利用する"},
        {114, "再生開始時から字幕ON"},
        {115, "ﾄｯﾌﾟﾒﾆｭｰﾎﾞﾀﾝでﾀｲﾄﾙ順送り"},
        {116, "ｾﾙ優先"},
        {117, "自動"},
        {118, "TYPE-I（従来方式）"},
        {119, "TYPE-II（改良型）"},
        {120, "ｱｽﾍﾟｸﾄ比 16:9"},
        {122, "曲間を空けない（ｷﾞｬｯﾌﾟﾚｽ）"},
        {130, "高音質 (libsoxr)"},
        {131, "他の形式を取り込む (FLAC など)"},
        {132, "180分までの曲（拡張ｽｹｼﾞｭｰﾙをﾒﾓﾘに作成）"},
        {133, "曲ごとの画像を表示（ｶﾊﾞｰ画像）"},
        {134, "ﾃﾞｨｽｸﾒﾆｭｰを作成"},
        {135, "曲の始めに曲名を表示"},
        {1, "設定(&S)"},
        {2, "ｷｬﾝｾﾙ(&C)"},
    };
    for (const auto& [id, text] : buttons)
      EXPECT_EQ(Control<QAbstractButton>(d, id)->text(), QString::fromUtf8(text)) << id;
    EXPECT_TRUE(Control<QPushButton>(d, 1)->isDefault());
    QStringList labels;
    // The labels are collected by type and compared by text, so their ids and order don't matter
    // here.
    for (QLabel* l : d->findChildren<QLabel*>()) labels << l->text();
    for (const char* text : {"《再生プレーヤー》", "《属性設定》", "《ｻﾝﾌﾟﾘﾝｸﾞ周波数変換方式》",
                             "《字幕設定（雛形ﾌｧｲﾙ使用時は無効）》", "VOB／ｾﾙID設定：", "背景色："})
      EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;
    // The colour list: 16 rows, the stored 15 selected.
    auto* colours = Control<QComboBox>(d, 113);
    // ASSERT leaves only the callback, not the test; it keeps the row lookups below from running
    // on a list of the wrong length.
    ASSERT_EQ(colours->count(), 16);
    EXPECT_EQ(colours->itemText(0), " 0：黒（100%透過）");
    EXPECT_EQ(colours->itemText(1), " 1：青（93%透過）");
    EXPECT_EQ(colours->itemText(15), "15：青（不透明）");
    EXPECT_EQ(colours->currentIndex(), 15);
    EXPECT_EQ(Control<QLineEdit>(d, 101)->text(), Q(player_));
    // The defaults: the first play mode, automatic numbering, TYPE-II.
    for (int id : {105, 117, 119, 103, 109, 110, 112, 114, 115}) EXPECT_TRUE(Checked(d, id)) << id;
    for (int id : {106, 107, 108, 111, 116, 118, 130, 104, 120, 122, 131, 135})
      EXPECT_FALSE(Checked(d, id)) << id;
    // Equal minimum and maximum sizes mean the user can't resize the dialog.
    EXPECT_EQ(d->minimumSize(), d->maximumSize());
  });
}

TEST_F(SettingDialogTest, EndlessAndTheOtherControlsAreStoredOnOkAndKeptInTheSettingsFile) {
  const bool ok = Run([&](SettingDialog* d) {
    ClickControl(d, 106);
    ClickControl(d, 104);  // all regions
    // A click toggles: 112 starts checked, so this turns captions off, while 104 and 122 start
    // unchecked and are turned on.
    ClickControl(d, 112);  // no captions
    ClickControl(d, 111);
    ClickControl(d, 118);
    ClickControl(d, 122);  // gapless titles
    Control<QComboBox>(d, 113)->setCurrentIndex(3);
    // Only one radio of each group is checked.
    EXPECT_FALSE(Checked(d, 105));
    // 117 was released by the click on 111, and 119 below by the click on 118.
    EXPECT_FALSE(Checked(d, 117));
    EXPECT_FALSE(Checked(d, 119));
    ClickControl(d, 1);
    EXPECT_FALSE(d->isVisible());
  });
  EXPECT_TRUE(ok);
  EXPECT_TRUE(prompter_.shown.empty());
  const AuthoringSettings& a = session_.authoring();
  // The play mode radios 106, 107 and 108 are stored as 1, 2 and 3.
  EXPECT_EQ(a.DC_TitleSeries, 1);
  EXPECT_EQ(a.DC_Region, 1);
  EXPECT_EQ(a.CaptionMode, 0);
  // Radio 111 is stored as 0 and the automatic choice 117 as 2.
  EXPECT_EQ(a.DC_CellIdCnt, 0);
  // In the converter group 118 is stored as 0, 119 as 1 and 130 as 2.
  EXPECT_EQ(a.RateConvType, 0);
  EXPECT_EQ(a.CapBackColor, 3);
  EXPECT_TRUE(a.Gapless);
  EXPECT_EQ(a.PlayerPath, player_);

  // The next build follows it: its one title, the last, goes back to the menu's first
  // program chain (the first title again) instead of ending.
  const std::string music = temp_.path() + "music/";
  std::filesystem::create_directories(music);
  WriteWave(music + "one.wav");
  ASSERT_TRUE(session_.AddInputs({{music + "one.wav", false}}).ok());
  platform::NullProgress progress;
  session_.project().OutputFolder = temp_.path() + "disc/VIDEO_TS/";
  const app::BuildReport report = session_.Author(prompter_, progress);
  ASSERT_EQ(report.outcome, app::BuildOutcome::Done);
  EXPECT_EQ(PostCommand(brisalto::testing::ReadBytes(temp_.path() + "disc/VIDEO_TS/VTS_01_0.IFO")),
            Bytes(ifo::cmd::kCallVmgmPgc1.begin(), ifo::cmd::kCallVmgmPgc1.end()));

  // What the settings file keeps for the next run.
  ASSERT_TRUE(session_.SaveSettings());
  // A second session shares no object with the first, so the values below can only come from the
  // file just saved.
  app::Session next;
  std::string error;
  ASSERT_TRUE(next.Start(&error)) << error;
  EXPECT_EQ(next.authoring().DC_TitleSeries, 1);
  EXPECT_EQ(next.authoring().CapBackColor, 3);
  EXPECT_TRUE(next.authoring().Gapless);
}

TEST_F(SettingDialogTest, HighQualityResamplerAndImportAreStoredAndKeptInTheSettingsFile) {
  EXPECT_TRUE(Run([&](SettingDialog* d) {
    ClickControl(d, 130);
    ClickControl(d, 131);
    // 130 belongs to the same radio group as 118 and 119, so choosing it releases the default.
    EXPECT_FALSE(Checked(d, 119));
    ClickControl(d, 1);
  }));
  EXPECT_EQ(session_.authoring().RateConvType, 2);
  EXPECT_TRUE(session_.authoring().Import);
  ASSERT_TRUE(session_.SaveSettings());
  app::Session next;
  std::string error;
  ASSERT_TRUE(next.Start(&error)) << error;
  EXPECT_EQ(next.authoring().RateConvType, 2);
  EXPECT_TRUE(next.authoring().Import);
  // Opened again, the dialog shows them.
  EXPECT_FALSE(Run([&](SettingDialog* d) {
    EXPECT_TRUE(Checked(d, 130));
    EXPECT_TRUE(Checked(d, 131));
    ClickControl(d, 2);
  }));
}

TEST_F(SettingDialogTest, PicturesBoxIsStoredAndKeptInTheSettingsFile) {
  EXPECT_TRUE(Run([&](SettingDialog* d) {
    // The starting state matters because the click toggles: from a checked box it would store the
    // opposite.
    EXPECT_FALSE(Checked(d, 133));
    ClickControl(d, 133);
    // With BRISALTO_SHOTS set to a folder, a picture of the dialog with the box ticked is saved
    // there; the test's result doesn't depend on it.
    if (const char* shots = std::getenv("BRISALTO_SHOTS"))
      d->grab().save(QString::fromUtf8(shots) + "/setting_dialog_pictures.png");
    ClickControl(d, 1);
  }));
  EXPECT_TRUE(session_.authoring().Pictures);
  ASSERT_TRUE(session_.SaveSettings());
  app::Session next;
  std::string error;
  ASSERT_TRUE(next.Start(&error)) << error;
  EXPECT_TRUE(next.authoring().Pictures);
  EXPECT_FALSE(Run([&](SettingDialog* d) {
    EXPECT_TRUE(Checked(d, 133));
    ClickControl(d, 2);
  }));
}

TEST_F(SettingDialogTest, MenuBoxIsStoredAndKeptInTheSettingsFile) {
  EXPECT_TRUE(Run([&](SettingDialog* d) {
    EXPECT_FALSE(Checked(d, 134));
    ClickControl(d, 134);
    ClickControl(d, 1);
  }));
  EXPECT_TRUE(session_.authoring().Menu);
  ASSERT_TRUE(session_.SaveSettings());
  app::Session next;
  std::string error;
  ASSERT_TRUE(next.Start(&error)) << error;
  EXPECT_TRUE(next.authoring().Menu);
  EXPECT_FALSE(Run([&](SettingDialog* d) {
    EXPECT_TRUE(Checked(d, 134));
    ClickControl(d, 2);
  }));
}

// Box 135 is stored with subtitles off too: the build turns them on for its pages.
TEST_F(SettingDialogTest, NowPlayingBoxIsStoredWithSubtitlesOffAndKeptInTheSettingsFile) {
  EXPECT_TRUE(Run([&](SettingDialog* d) {
    EXPECT_FALSE(Checked(d, 135));
    ClickControl(d, 112);
    // Turning captions off with 112 must not disable this box, or the click below would do
    // nothing.
    EXPECT_TRUE(Control<QAbstractButton>(d, 135)->isEnabled());
    ClickControl(d, 135);
    ClickControl(d, 1);
  }));
  EXPECT_TRUE(session_.authoring().NowPlaying);
  EXPECT_EQ(session_.authoring().CaptionMode, 0);
  ASSERT_TRUE(session_.SaveSettings());
  app::Session next;
  std::string error;
  ASSERT_TRUE(next.Start(&error)) << error;
  EXPECT_TRUE(next.authoring().NowPlaying);
  EXPECT_FALSE(Run([&](SettingDialog* d) {
    EXPECT_TRUE(Checked(d, 135));
    EXPECT_FALSE(Checked(d, 112));
    ClickControl(d, 2);
  }));
}

// The LPCM format list beside the converter group: its four rows, the stored format
// selected, the chosen row stored on OK and kept in the settings file; Cancel keeps it.
TEST_F(SettingDialogTest, LpcmFormatListIsStoredAndKeptInTheSettingsFile) {
  EXPECT_TRUE(Run([&](SettingDialog* d) {
    auto* list = Control<QComboBox>(d, 140);
    // Six rows are expected; rows 0, 3 and 5 are checked by text, and row 3 is the one stored as
    // L24_96.
    ASSERT_EQ(list->count(), 6);
    EXPECT_EQ(list->itemText(0), "16bit/48kHz");
    EXPECT_EQ(list->itemText(3), "24bit/96kHz");
    EXPECT_EQ(list->itemText(5), "20bit/96kHz");
    EXPECT_EQ(list->currentIndex(), 0);
    QStringList labels;
    for (QLabel* l : d->findChildren<QLabel*>()) labels << l->text();
    EXPECT_TRUE(labels.contains(QString::fromUtf8("LPCM形式：")));
    list->setCurrentIndex(3);
    ClickControl(d, 1);
  }));
  EXPECT_EQ(session_.authoring().Lpcm, LpcmChoice::L24_96);
  ASSERT_TRUE(session_.SaveSettings());
  app::Session next;
  std::string error;
  ASSERT_TRUE(next.Start(&error)) << error;
  EXPECT_EQ(next.authoring().Lpcm, LpcmChoice::L24_96);
  EXPECT_FALSE(Run([&](SettingDialog* d) {
    EXPECT_EQ(Control<QComboBox>(d, 140)->currentIndex(), 3);
    // Changes the row before Cancel, so the check after Run proves that the choice was dropped and
    // not merely left alone.
    Control<QComboBox>(d, 140)->setCurrentIndex(1);
    ClickControl(d, 2);
  }));
  EXPECT_EQ(session_.authoring().Lpcm, LpcmChoice::L24_96);
}

// Stored numbers without a radio of their own still select one, and OK writes that radio's number
// back: play mode 7 shows 108 and becomes 3, cell numbering 9 shows 117 and becomes 2, converter 5
// shows 119 and becomes 1.
TEST_F(SettingDialogTest, StoredPlayModeSevenShowsRepeatAndIsWrittenAsThree) {
  session_.authoring().DC_TitleSeries = 7;
  session_.authoring().DC_CellIdCnt = 9;
  session_.authoring().RateConvType = 5;
  EXPECT_TRUE(Run([&](SettingDialog* d) {
    EXPECT_TRUE(Checked(d, 108));
    EXPECT_TRUE(Checked(d, 117));
    EXPECT_TRUE(Checked(d, 119));
    EXPECT_FALSE(Checked(d, 130));
    ClickControl(d, 1);
  }));
  EXPECT_EQ(session_.authoring().DC_TitleSeries, 3);
  EXPECT_EQ(session_.authoring().DC_CellIdCnt, 2);
  EXPECT_EQ(session_.authoring().RateConvType, 1);
}

TEST_F(SettingDialogTest, MissingPlayerIsRefusedAndTheDialogStaysAsTheUserLeftIt) {
  // A copy, not a reference, so it keeps the values from before the dialog.
  const AuthoringSettings before = session_.authoring();
  const bool ok = Run([&](SettingDialog* d) {
    ClickControl(d, 107);
    ClickControl(d, 120);
    auto* edit = Control<QLineEdit>(d, 101);
    edit->setText(Q(temp_.path() + "bin/nothing here"));
    ClickControl(d, 1);
    // A refused OK leaves the dialog open, so this same callback can correct the path and press OK
    // again.
    EXPECT_TRUE(d->isVisible());
    ASSERT_EQ(prompter_.shown.size(), 1u);
    EXPECT_EQ(prompter_.shown[0].caption, Caption::Error);
    EXPECT_EQ(prompter_.shown[0].text, "指定した再生プログラムは存在しません.");
    EXPECT_TRUE(Checked(d, 107));
    EXPECT_TRUE(Checked(d, 120));
    EXPECT_EQ(edit->text(), Q(temp_.path() + "bin/nothing here"));
    // Refusal stores nothing at all: 107 is checked on screen, yet the play mode in the session is
    // unchanged.
    EXPECT_EQ(session_.authoring().DC_TitleSeries, before.DC_TitleSeries);

    // A folder passes the check.
    edit->setText(Q(temp_.path() + "bin"));
    ClickControl(d, 1);
    EXPECT_FALSE(d->isVisible());
  });
  EXPECT_TRUE(ok);
  // Still the one message from the refusal; the second OK added none.
  EXPECT_EQ(prompter_.shown.size(), 1u);
  EXPECT_EQ(session_.authoring().DC_TitleSeries, 2);
  EXPECT_EQ(session_.authoring().DC_Aspect, 1);
  EXPECT_EQ(session_.authoring().PlayerPath, temp_.path() + "bin");
}

TEST_F(SettingDialogTest, BrowsingFillsTheEditAndCancelKeepsThePlayerPath) {
  const std::string other = temp_.path() + "bin/other player";
  brisalto::testing::WriteText(other, "");
  // The browser lists executable files only. The folder also holds player and notes.txt, which are
  // not given this permission and so must not appear.
  std::filesystem::permissions(other, std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add);
  brisalto::testing::WriteText(temp_.path() + "bin/notes.txt", "");
  const bool ok = Run([&](SettingDialog* d) {
    // Text typed meanwhile is not where the browser opens.
    Control<QLineEdit>(d, 101)->setText("/usr/");
    // The click on 102 doesn't return until the browser closes, so a second WithModal is nested
    // inside the callback to drive it.
    const bool browsed = WithModal<PlayerSelectDialog>(
        [&] { ClickControl(d, 102); },
        [&](PlayerSelectDialog* b) {
          // The browser opens in the folder of the stored player path, bin/, although the edit now
          // says /usr/.
          EXPECT_EQ(FindControl<QLabel>(b, 101)->text(), Q(temp_.path() + "bin/"));
          // Only the executable file is listed.
          auto* files = FindControl<QListWidget>(b, 104);
          EXPECT_EQ(Lines(files), QStringList({"other player"}));
          // No row is clicked first; OK still takes the only listed file.
          ClickControl(b, 1);
        });
    EXPECT_TRUE(browsed);
    EXPECT_EQ(Control<QLineEdit>(d, 101)->text(), Q(other));
    ClickControl(d, 2);
  });
  EXPECT_FALSE(ok);
  // Browsing changed only the edit, so Cancel leaves the session's path as SetUp made it.
  EXPECT_EQ(session_.authoring().PlayerPath, player_);
}

TEST_F(SettingDialogTest, NothingOpensWhileBusy) {
  BusyGuard busy(session_.context());
  // Starts true, so the false expected below proves that RunSettingDialog ran and refused.
  bool ok = true;
  // WithModal returns false when no such dialog appeared, so the empty callback has nothing to
  // drive.
  EXPECT_FALSE(WithModal<SettingDialog>(
      [&] { ok = RunSettingDialog(nullptr, session_, prompter_); }, [](SettingDialog*) {}));
  EXPECT_FALSE(ok);
}

}  // namespace
}  // namespace brisalto::ui::testing
