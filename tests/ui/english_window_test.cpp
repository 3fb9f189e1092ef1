// The window in English: every text of every window and dialog has its English rendering
// and none of them keeps a Japanese character; the Japanese texts of the dialog templates
// are the table's, byte for byte; and a volume built from the window under an English
// locale ends with its final message in English.
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTimer>
#include <QXmlStreamReader>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/wave.h"
#include "text/messages.h"
#include "ui/about_dialog.h"
#include "ui/application.h"
#include "ui/browser_dialog.h"
#include "ui/extraction_dialogs.h"
#include "ui/gui_fixture.h"
#include "ui/help_window.h"
#include "ui/progress_dialog.h"
#include "ui/setting_dialog.h"
#include "ui/window_language.h"

namespace brisalto::ui::testing {
namespace {

// Kana, kanji, CJK punctuation and the full-width and half-width forms.
bool HasJapanese(const QString& s) {
  for (const QChar c : s) {
    const char16_t u = c.unicode();
    if ((u >= 0x3000 && u <= 0x30FF) || (u >= 0x4E00 && u <= 0x9FFF) ||
        (u >= 0xFF00 && u <= 0xFFEF))
      return true;
  }
  return false;
}

// The strings of one dialog template.
QStringList TemplateTexts(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  QStringList texts;
  QXmlStreamReader xml(&file);
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("string"))
      texts << xml.readElementText();
  }
  EXPECT_FALSE(xml.hasError()) << path.toStdString();
  return texts;
}

// Every text a window shows of its own: titles, button and label texts, menu items, drop-
// down rows, tooltips. (The lists show the user's file and folder names.)
QStringList ShownTexts(QWidget* window) {
  QStringList texts{window->windowTitle(), window->toolTip()};
  QList<QWidget*> widgets = window->findChildren<QWidget*>();
  for (QWidget* w : widgets) {
    texts << w->toolTip();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) texts << b->text();
    if (auto* l = qobject_cast<QLabel*>(w)) texts << l->text();
    if (auto* g = qobject_cast<QGroupBox*>(w)) texts << g->title();
    if (auto* m = qobject_cast<QMenu*>(w)) texts << m->title();
    if (auto* c = qobject_cast<QComboBox*>(w))
      for (int i = 0; i < c->count(); ++i) texts << c->itemText(i);
  }
  for (QAction* a : window->findChildren<QAction*>()) texts << a->text() << a->toolTip();
  texts.removeAll(QString());
  return texts;
}

void ExpectEnglish(QWidget* window, const char* name) {
  const QStringList texts = ShownTexts(window);
  EXPECT_FALSE(texts.isEmpty()) << name;
  for (const QString& t : texts) EXPECT_FALSE(HasJapanese(t)) << name << ": " << t.toStdString();
}

// Each Japanese text of every dialog template is a text of the table, and the translator
// gives it an English one without Japanese characters.
TEST(EnglishWindow, EveryTemplateTextHasItsEnglishRendering) {
  const EnglishWindowTexts english;
  const QDir resources(QStringLiteral(BRISALTO_RESOURCES));
  const QStringList forms = resources.entryList({QStringLiteral("*.ui")}, QDir::Files);
  ASSERT_GE(forms.size(), 12);
  int japanese = 0;
  for (const QString& form : forms) {
    for (const QString& ja : TemplateTexts(resources.filePath(form))) {
      if (!HasJapanese(ja)) continue;
      ++japanese;
      const QString en = english.translate("", ja.toUtf8().constData(), nullptr, -1);
      EXPECT_FALSE(en.isEmpty()) << form.toStdString() << ": " << ja.toStdString();
      EXPECT_FALSE(HasJapanese(en)) << form.toStdString() << ": " << en.toStdString();
    }
  }
  EXPECT_GT(japanese, 100);
  // A text the table does not hold is left to Qt as it is.
  EXPECT_TRUE(english.translate("", "&\\:", nullptr, -1).isEmpty());
}

// One Japanese text, one English one: a text shown in two places cannot be rendered two
// ways.
TEST(EnglishWindow, NoJapaneseTextHasTwoEnglishOnes) {
  std::map<std::string, std::string> seen;
  for (int i = 0; i < text::kMsgCount; ++i) {
    const text::Rendering r = text::Renderings(static_cast<text::Msg>(i));
    const auto [at, inserted] = seen.emplace(std::string(r.ja), std::string(r.en));
    EXPECT_TRUE(inserted || at->second == r.en) << r.ja << ": " << at->second << " / " << r.en;
  }
}

class EnglishDialogs : public MainWindowTest {
 protected:
  void SetUp() override {
    language_ = std::make_unique<WindowLanguage>(text::Language::English);
    prompter_.lang = text::Language::English;
    session_.set_language(text::Language::English);
    MainWindowTest::SetUp();
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    language_.reset();
  }
  std::unique_ptr<WindowLanguage> language_;
};

TEST_F(EnglishDialogs, EveryWindowAndDialogShowsEnglishOnly) {
  const std::string folder = Folder("music/");
  WriteWave(folder + "a.wav");
  frame_->dialog()->Drop({folder});
  ExpectEnglish(frame_.get(), "main window");
  EXPECT_EQ(Caption(115), "◆Folders:");
  EXPECT_EQ(Control<QLabel>(110)->text().left(15), "DVD image size:");

  const std::string program = session_.program_folder();
  ExpectEnglish(std::make_unique<SrcPathSelectDialog>(folder, program, frame_->dialog()->lists(),
                                                      prompter_, frame_.get())
                    .get(),
                "SrcPathSelectDialog");
  ExpectEnglish(
      std::make_unique<DstPathSelectDialog>(folder, program, prompter_, frame_.get()).get(),
      "DstPathSelectDialog");
  ExpectEnglish(
      std::make_unique<SmpFileSelectDialog>(folder + "a.wav", program, prompter_, frame_.get())
          .get(),
      "SmpFileSelectDialog");
  ExpectEnglish(
      std::make_unique<PlayerSelectDialog>(folder + "a.wav", program, prompter_, frame_.get())
          .get(),
      "PlayerSelectDialog");
  AuthoringSettings settings = session_.authoring();
  {
    SettingDialog d(settings, program, prompter_, frame_.get());
    ExpectEnglish(&d, "SettingDialog");
    // Which players a region 2 disc leaves out, on the region box.
    EXPECT_TRUE(FindControl<QWidget>(&d, 104)->toolTip().startsWith(
        "Off: region 2 only (Japan, Europe, the Middle East, South Africa, Egypt)."));
  }
  ExtractionSettings extraction = session_.extraction();
  ExpectEnglish(std::make_unique<ExtPathSelectDialog>(extraction, session_.io(), program, prompter_,
                                                      frame_.get())
                    .get(),
                "ExtPathSelectDialog");
  ExpectEnglish(
      std::make_unique<ExtDetailDialog>(extraction, text::Language::English, frame_.get()).get(),
      "ExtDetailDialog");
  ExpectEnglish(std::make_unique<AboutDialog>(frame_->dialog()).get(), "AboutDialog");
  // The help window as the help button opens it, at the document's English part.
  frame_->dialog()->Help();
  HelpWindow* help = frame_->findChild<HelpWindow*>();
  ASSERT_NE(help, nullptr);
  ExpectEnglish(help, "HelpWindow");
  EXPECT_EQ(help->windowTitle(), "Brisalto Ver 2.00 Help");
  help->close();
  ProgressDialog progress([] {}, frame_.get());
  progress.setWindowTitle(
      QString::fromUtf8(text::Text(text::Msg::ProgressBuilding, text::Language::English).data()));
  ExpectEnglish(&progress, "ProgressDialog");
  // Qt's own strings stay Qt's English: the edit boxes' context menu.
  std::unique_ptr<QMenu> menu(Control<QLineEdit>(113)->createStandardContextMenu());
  for (QAction* a : menu->actions())
    EXPECT_FALSE(HasJapanese(a->text())) << a->text().toStdString();
}

// Answers the message boxes that come up, from inside their loops, keeping what each said.
class BoxReader : public QObject {
 public:
  struct Box {
    QString title, text;
    QStringList buttons;
  };
  BoxReader() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      Box seen{box->windowTitle(), box->text(), {}};
      for (QAbstractButton* b : box->buttons()) seen.buttons << b->text();
      boxes.push_back(seen);
      box->button(box->buttons().size() > 1 ? QMessageBox::Yes : QMessageBox::Ok)->click();
    });
    timer_.start();
  }
  std::vector<Box> boxes;

 private:
  QTimer timer_;
};

// The program as a user with an English locale starts it: the language comes from LANG.
// A file refused inside a dropped folder: the box says it in the window's language, with
// the reason line the command line gives, and the tracks before it stay an entry.
TEST_F(EnglishDialogs, AFileRefusedInADroppedFolderIsSaidInEnglishWithItsReason) {
  const std::string folder = Folder("album/");
  WriteWave(folder + "01.wav");
  brisalto::testing::WriteText(folder + "02.wav", "not a wave file, but long enough to read");
  frame_->dialog()->Drop({folder});
  ASSERT_EQ(prompter_.shown.size(), 1u);
  const std::string& text = prompter_.shown[0].text;
  EXPECT_EQ(prompter_.shown[0].caption, platform::Caption::Error);
  EXPECT_TRUE(text.starts_with(
      text::WaveAddMessage(audio::kWaveNotWave, 0, folder + "02.wav", text::Language::English)))
      << text;
  EXPECT_NE(text.find("\nreason: "), std::string::npos) << text;
  EXPECT_FALSE(HasJapanese(QString::fromStdString(text))) << text;
  EXPECT_EQ(session_.project().TrackCount(), 1);
}

TEST(EnglishWindow, AVolumeBuiltUnderAnEnglishLocaleEndsInEnglish) {
  TempDir temp;
  ::setenv("BRISALTO_HOME", (temp.path() + "home").c_str(), 1);
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "BRISALTO_LANG"}) ::unsetenv(name);
  const std::string before = std::getenv("LANG") ? std::getenv("LANG") : "";
  ::setenv("LANG", "en_US.UTF-8", 1);
  {
    TMyApp app(ChooseWindowLanguage(std::nullopt));
    std::string error;
    ASSERT_TRUE(app.Start(&error, false)) << error;
    app.frame()->show();
    MyDialog* dialog = app.frame()->dialog();
    EXPECT_EQ(FindControl<QAbstractButton>(dialog, 112)->text(), "&Generate DVD-Video");
    const std::string music = temp.path() + "music/";
    std::filesystem::create_directories(music);
    WriteWave(music + "a.wav");
    dialog->Drop({music});
    FindControl<QLineEdit>(dialog, 113)->setText(QString::fromStdString(temp.path() + "VIDEO_TS/"));
    BoxReader reader;
    ClickControl(dialog, 112);
    ASSERT_TRUE(brisalto::testing::FileExists(temp.path() + "VIDEO_TS/VIDEO_TS.IFO"));
    ASSERT_EQ(reader.boxes.size(), 1u);
    const BoxReader::Box& done = reader.boxes[0];
    EXPECT_EQ(done.title, "Information");
    EXPECT_EQ(
        done.text,
        "Finished successfully.\nregion 2 only (Japan, Europe, the Middle East, South Africa, "
        "Egypt): \"Region: ALL\" in the settings plays everywhere");
    EXPECT_FALSE(HasJapanese(done.text)) << done.text.toStdString();
    EXPECT_EQ(done.buttons, QStringList{"OK"});
    app.session().project().entries.clear();
  }
  if (before.empty())
    ::unsetenv("LANG");
  else
    ::setenv("LANG", before.c_str(), 1);
  ::unsetenv("BRISALTO_HOME");
}

}  // namespace
}  // namespace brisalto::ui::testing
