// Test doubles of the platform interfaces: a prompter answering from a script and a
// progress window that cancels after a given number of blocks.
#pragma once

#include <atomic>
#include <deque>
#include <string>
#include <vector>

#include "platform/progress.h"
#include "platform/prompter.h"
#include "support/doubles.h"

namespace brisalto::platform {

// For tests: records everything shown and answers questions from a queue (No when empty).
class ScriptedPrompter : public Prompter {
 public:
  struct Shown {
    Caption caption;
    std::string text;
    bool exclamation = false;  // an information caption with the exclamation icon
  };
  void Show(Caption caption, const std::string& text) override;
  void ShowInfoWarning(const std::string& text) override {
    shown.push_back({Caption::Info, text, true});
  }
  bool Ask(const std::string& text) override;
  text::Language language() const override { return lang; }

  // The tests pin the Japanese texts unless they say otherwise.
  text::Language lang = text::Language::Japanese;
  std::deque<bool> answers;
  std::vector<Shown> shown;  // questions are recorded with Caption::Confirm
};

// Sets `cancel` after `after` calls of Pump(); for tests of cancel at a chosen block.
class CancelAfterPumps : public NullProgress {
 public:
  CancelAfterPumps(std::atomic<int>& cancel, long after) : cancel_(cancel), left_(after) {}
  void Pump() override {
    if (left_ > 0 && --left_ == 0) cancel_ = 1;
  }

 private:
  std::atomic<int>& cancel_;
  long left_;
};

}  // namespace brisalto::platform
