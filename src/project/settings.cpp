/*
 * Checks subtitle language codes against a fixed list and words the rows of the background colour
 * list. Neither function keeps state; the row texts come from the message table in the language
 * asked for.
 */
#include "project/settings.h"

#include <cstdio>

#include "text/messages.h"

namespace brisalto {

namespace {

// The 183 two-letter codes of ISO 639-1 (639-1 as it stands, without withdrawn codes).
constexpr std::string_view kIso639_1 =
    "aa ab ae af ak am an ar as av ay az ba be bg bi bm bn bo br bs ca ce ch co cr cs cu cv cy "
    "da de dv dz ee el en eo es et eu fa ff fi fj fo fr fy ga gd gl gn gu gv ha he hi ho hr ht "
    "hu hy hz ia id ie ig ii ik io is it iu ja jv ka kg ki kj kk kl km kn ko kr ks ku kv kw ky "
    "la lb lg li ln lo lt lu lv mg mh mi mk ml mn mr ms mt my na nb nd ne ng nl nn no nr nv ny "
    "oc oj om or os pa pi pl ps pt qu rm rn ro ru rw sa sc sd se sg si sk sl sm sn so sq sr ss "
    "st su sv sw ta te tg th ti tk tl tn to tr ts tt tw ty ug uk ur uz ve vi vo wa wo xh yi yo "
    "za zh zu";

}  // namespace

bool IsLanguageCode(std::string_view code) {
  if (code.size() != 2 || code[0] < 'a' || code[0] > 'z' || code[1] < 'a' || code[1] > 'z')
    return false;
  // Each code takes three characters with its space, so steps of 3 never compare a pair that spans
  // two codes.
  for (size_t i = 0; i + 2 <= kIso639_1.size(); i += 3)
    if (kIso639_1.substr(i, 2) == code) return true;
  return false;
}

std::string BackColorRowText(int row, text::Language lang) {
  if (row <= 0) return std::string(text::Text(text::Msg::BackColorTransparent, lang));
  if (row >= 15) return std::string(text::Text(text::Msg::BackColorOpaque, lang));
  // The row's format is the table's own literal, with its %2d and %d fields.
  const std::string format(text::Text(text::Msg::BackColorRow, lang));
  char buf[64];
  // Adding 7 before dividing by 15 rounds to the nearest percent: row 1 gives 1407 / 15 = 93, row
  // 14 gives 107 / 15 = 7.
  std::snprintf(buf, sizeof buf, format.c_str(), row, ((15 - row) * 100 + 7) / 15);
  return buf;
}

}  // namespace brisalto
