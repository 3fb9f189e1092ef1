#include "platform/prompter.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace brisalto::platform {

const char* CaptionText(Caption caption) {
  switch (caption) {
    case Caption::Error:
      return "エラー";
    case Caption::Confirm:
      return "確認";
    case Caption::Info:
      return "情報";
  }
  return "";
}

void TerminalPrompter::Show(Caption caption, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", CaptionText(caption), text.c_str());
  std::fflush(stderr);
}

bool TerminalPrompter::Ask(const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", CaptionText(Caption::Confirm), text.c_str());
  if (yes_to_all_) {
    std::fprintf(stderr, "[y/N] y (--yes)\n");
    return true;
  }
  if (!::isatty(STDIN_FILENO) || !::isatty(STDERR_FILENO)) {
    std::fprintf(stderr, "[y/N] n (no terminal; give --yes to answer Yes)\n");
    return false;
  }
  std::fprintf(stderr, "[y/N] ");
  std::fflush(stderr);
  std::string answer;
  if (!std::getline(std::cin, answer)) return false;
  return answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes";
}

void ScriptedPrompter::Show(Caption caption, const std::string& text) {
  shown.push_back({caption, text});
}

bool ScriptedPrompter::Ask(const std::string& text) {
  shown.push_back({Caption::Confirm, text});
  if (answers.empty()) return false;
  bool a = answers.front();
  answers.pop_front();
  return a;
}

}  // namespace brisalto::platform
