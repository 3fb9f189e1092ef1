#include "vob/template_probe.h"

#include <vector>

#include "vob/template_pack.h"

namespace brisalto::vob {

ProbeResult ProbeTemplate(platform::Io& io, const std::string& path, TemplateInfo& info) {
  info = TemplateInfo{};
  platform::File file;
  if (!file.Open(io, path, platform::OpenMode::Read)) return ProbeResult::CannotOpen;
  std::vector<uint8_t> buf(kTemplateProbeBytes);
  const long long got = file.Read(buf.data(), buf.size());
  file.Close();
  // A read error is not a short template: the file is there but cannot be read.
  if (got < 0) return ProbeResult::CannotOpen;
  if (static_cast<size_t>(got) < kTemplateProbeBytes) return ProbeResult::TooShort;

  for (size_t off = 0; off < kTemplateProbeBytes; off += kPackSize) {
    const uint8_t* p = buf.data() + off;
    if (!tpl::IsPackStart(p)) return ProbeResult::BadFormat;
    if (tpl::IsVideoPes(p) && info.TemplateWidth == 0) {
      int w = 0, h = 0;
      if (tpl::FindSequenceHeader(p, w, h)) {
        info.TemplateWidth = w;
        info.TemplateHeight = h;
      }
    }
    tpl::LpcmPayload payload;
    switch (tpl::ClassifyLpcm(p, payload)) {
      case tpl::Lpcm::Broken:
        return ProbeResult::BadFormat;
      case tpl::Lpcm::Samples:
        info.ByteCount += static_cast<int64_t>(payload.size);
        break;
      case tpl::Lpcm::None:
        break;
    }
  }
  if (info.TemplateWidth == 0) return ProbeResult::NoPictureSize;
  if (info.ByteCount <= 0) return ProbeResult::NoLpcm;
  return ProbeResult::Ok;
}

}  // namespace brisalto::vob
