#include "platform/prompter.h"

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

}  // namespace brisalto::platform
