/*
 * Looks up a caption's text in the message table for the language given.
 */
#include "platform/prompter.h"

#include "text/messages.h"

namespace brisalto::platform {

const char* CaptionText(Caption caption, text::Language lang) {
  switch (caption) {
    case Caption::Error:
      return text::Text(text::Msg::CaptionError, lang).data();
    case Caption::Confirm:
      return text::Text(text::Msg::CaptionConfirm, lang).data();
    case Caption::Info:
      return text::Text(text::Msg::CaptionInfo, lang).data();
  }
  // Reached only by a value outside the three enumerators.
  return "";
}

}  // namespace brisalto::platform
