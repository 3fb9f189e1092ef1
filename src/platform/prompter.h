// Message boxes and confirmations. The three captions of the system: "エラー" with the
// exclamation icon, "確認" with Yes/No and the question icon, "情報" for the final report.
#pragma once

#include <deque>
#include <string>
#include <vector>

namespace brisalto::platform {

enum class Caption { Error, Confirm, Info };

// The caption text of a message box.
const char* CaptionText(Caption caption);

class Prompter {
 public:
  virtual ~Prompter() = default;
  // A modal message with OK.
  virtual void Show(Caption caption, const std::string& text) = 0;
  // A Yes/No question with the caption "確認"; true for Yes.
  virtual bool Ask(const std::string& text) = 0;
};

// The command line's prompter: messages go to stderr as "caption: text"; a question is
// answered on the terminal (y/N), Yes with --yes, and No when there is no terminal.
class TerminalPrompter : public Prompter {
 public:
  explicit TerminalPrompter(bool yes_to_all) : yes_to_all_(yes_to_all) {}
  void Show(Caption caption, const std::string& text) override;
  bool Ask(const std::string& text) override;

 private:
  bool yes_to_all_;
};

// For tests: records everything shown and answers questions from a queue (No when empty).
class ScriptedPrompter : public Prompter {
 public:
  struct Shown {
    Caption caption;
    std::string text;
  };
  void Show(Caption caption, const std::string& text) override;
  bool Ask(const std::string& text) override;

  std::deque<bool> answers;
  std::vector<Shown> shown;  // questions are recorded with Caption::Confirm
};

}  // namespace brisalto::platform
