#include "platform/natural_order.h"

#include <algorithm>

namespace brisalto::platform {

namespace {

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

unsigned char Fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// <0, 0 or >0: digit runs by value, everything else folded; ties in value (leading zeros)
// and in case count as equal here.
int NaturalCompare(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[j]);
    if (IsDigit(ca) && IsDigit(cb)) {
      // The values of the two runs: without leading zeros, the longer run is the larger
      // number, and runs of one length compare digit by digit.
      while (i < a.size() && a[i] == '0') ++i;
      while (j < b.size() && b[j] == '0') ++j;
      size_t ei = i, ej = j;
      while (ei < a.size() && IsDigit(static_cast<unsigned char>(a[ei]))) ++ei;
      while (ej < b.size() && IsDigit(static_cast<unsigned char>(b[ej]))) ++ej;
      if (ei - i != ej - j) return ei - i < ej - j ? -1 : 1;
      const int digits = a.substr(i, ei - i).compare(b.substr(j, ej - j));
      if (digits != 0) return digits;
      i = ei;
      j = ej;
      continue;
    }
    if (Fold(ca) != Fold(cb)) return Fold(ca) < Fold(cb) ? -1 : 1;
    ++i;
    ++j;
  }
  const size_t rest_a = a.size() - i, rest_b = b.size() - j;
  return rest_a == rest_b ? 0 : (rest_a < rest_b ? -1 : 1);
}

}  // namespace

bool NaturalLess(std::string_view a, std::string_view b) {
  const int c = NaturalCompare(a, b);
  if (c != 0) return c < 0;
  // "t01" and "t1", "A" and "a": the folded bytes, then the bytes themselves.
  const size_t n = std::min(a.size(), b.size());
  for (size_t k = 0; k < n; ++k) {
    const unsigned char fa = Fold(static_cast<unsigned char>(a[k]));
    const unsigned char fb = Fold(static_cast<unsigned char>(b[k]));
    if (fa != fb) return fa < fb;
  }
  return a < b;
}

void SortNatural(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return NaturalLess(a, b); });
}

}  // namespace brisalto::platform
