/*
 * Scans and converts Shift-JIS text held in byte strings. The path and prefix helpers step through
 * characters from the first byte, because a byte in the middle cannot be classified alone: 0x5C
 * may be a backslash or the second half of a character. The three conversions share one iconv loop
 * that carries on past bad input and reports it through `ok`.
 */
#include "text/sjis.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace brisalto::text {

BytePos PositionClass(const std::string& s, size_t pos) {
  // The state is the class of the previous byte: whatever follows a lead is a trail, even if it
  // looks like a lead. A `pos` beyond the end gives the last byte's class, and an empty string
  // gives Single.
  BytePos cls = BytePos::Single;
  for (size_t i = 0; i <= pos && i < s.size(); ++i) {
    if (cls == BytePos::Lead) {
      cls = BytePos::Trail;
    } else {
      cls = IsLeadByte(static_cast<unsigned char>(s[i])) ? BytePos::Lead : BytePos::Single;
    }
  }
  return cls;
}

std::string EnsureTrailingBackslashSjis(const std::string& s) {
  if (s.empty()) return "\\";
  size_t last = s.size() - 1;
  // For 0x95 0x5C the last byte is a trail, so a separator is still appended.
  if (s[last] == '\\' && PositionClass(s, last) == BytePos::Single) return s;
  return s + "\\";
}

size_t SjisPrefixLength(const std::string& s, size_t max_bytes) {
  size_t i = 0;
  while (i < s.size()) {
    // A lead byte with nothing after it counts as one byte. With 'A' 0x83 0x5C and a limit of 2,
    // the pair would reach 3, so the result is 1.
    size_t len = IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
    if (i + len > max_bytes) break;
    i += len;
  }
  return i;
}

namespace {

// Converts `in` from `from` to `to`, replacing each unconvertible input unit of
// `unit` bytes by `replacement`.
std::string Convert(const char* to, const char* from, const std::string& in,
                    const std::string& replacement, size_t unit, bool* ok) {
  if (ok) *ok = true;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    if (ok) *ok = false;
    return std::string();
  }
  std::string out;
  std::vector<char> buf(in.size() * 4 + 16);
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  while (src_left > 0) {
    char* dst = buf.data();
    size_t dst_left = buf.size();
    size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    out.append(buf.data(), static_cast<size_t>(dst - buf.data()));
    if (r == static_cast<size_t>(-1)) {
      // The output buffer is full but already saved in `out`; `src` has advanced, so the next
      // round resumes there.
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL: skip one unit of bad input.
      if (ok) *ok = false;
      out += replacement;
      size_t skip = std::min(unit, src_left);
      src += skip;
      src_left -= skip;
      // Returns the converter to its initial state before it resumes after the skipped bytes.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace

std::string Cp932ToUtf8(const std::string& sjis, bool* ok) {
  return Convert("UTF-8", "CP932", sjis, "\xEF\xBF\xBD", 1, ok);
}

std::string Utf8ToCp932(const std::string& utf8, bool* ok) {
  return Convert("CP932", "UTF-8", utf8, "?", 1, ok);
}

std::u32string Cp932ToUtf32(const std::string& sjis, bool* ok) {
  // Naming the byte order keeps iconv from writing a byte order mark. The replacement needs its
  // explicit length, since it contains zero bytes.
  std::string bytes = Convert("UTF-32LE", "CP932", sjis, std::string("\xFD\xFF\x00\x00", 4), 1, ok);
  std::u32string out;
  out.reserve(bytes.size() / 4);
  for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
    out.push_back(static_cast<char32_t>(
        static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
        (static_cast<unsigned char>(bytes[i + 2]) << 16) |
        (static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 3])) << 24)));
  }
  return out;
}

}  // namespace brisalto::text
