// The template probe on an 8 MB template made of the input's packs over and over (the
// probe needs 8,388,608 bytes before it looks at a pack), or cut one byte short.
// Option bytes: [0] bit 0 one byte short, bit 1 the input once and zeros after it;
// [1] an I/O fault (0 none, else call b / 5 + 1 of kind b % 5 fails). The rest is the
// packs (a partial last pack is completed with zeros).
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "app/context.h"
#include "support/fuzz_support.h"
#include "vob/template_probe.h"

using namespace brisalto;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Scratch& scratch = fuzz::Scratch::Get();
  scratch.Clear();
  fuzz::Options opt(data, size);
  const uint8_t flags = opt.Byte();
  const uint8_t fault = opt.Byte();
  const std::span<const uint8_t> packs = opt.Rest();
  if (packs.empty() || packs.size() > vob::kTemplateProbeBytes) return 0;

  static std::vector<uint8_t>* file = new std::vector<uint8_t>(vob::kTemplateProbeBytes);
  std::vector<uint8_t>& f = *file;
  const size_t unit = (packs.size() + 2047) / 2048 * 2048;
  std::memset(f.data(), 0, f.size());
  if (flags & 2) {
    std::memcpy(f.data(), packs.data(), packs.size());
  } else {
    for (size_t at = 0; at < f.size(); at += unit)
      std::memcpy(f.data() + at, packs.data(), std::min(packs.size(), f.size() - at));
  }
  const size_t length = (flags & 1) ? f.size() - 1 : f.size();
  const std::string path = scratch / "VTS_01_1.VOB";
  fuzz::WriteFile(path, f.data(), length);

  static Context* ctx = new Context;
  ctx->io = platform::Io{};
  if (fault != 0)
    ctx->io.InjectFault(static_cast<platform::IoOp>(fault % 5), fault / 5 + 1,
                        static_cast<platform::FaultKind>(fault % 3));
  vob::TemplateInfo info;
  const vob::ProbeResult r = vob::ProbeTemplate(ctx->io, path, info);
  switch (r) {
    case vob::ProbeResult::Ok:
      if (info.TemplateWidth <= 0 || info.ByteCount <= 0) abort();
      if (info.ByteCount > static_cast<int64_t>(vob::kTemplateProbeBytes)) abort();
      break;
    case vob::ProbeResult::CannotOpen:
      if (fault == 0) abort();
      break;
    case vob::ProbeResult::TooShort:
      if (fault == 0 && length == f.size()) abort();
      break;
    case vob::ProbeResult::BadFormat:
    case vob::ProbeResult::NoPictureSize:
    case vob::ProbeResult::NoLpcm:
      if (length != f.size() && fault == 0) abort();
      break;
    default:
      abort();
  }
  return 0;
}
