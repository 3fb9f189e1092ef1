/*
 * Logs each question before taking the next scripted answer, so one asked with the queue empty is
 * recorded too.
 */
#include "support/doubles.h"

namespace brisalto::platform {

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
