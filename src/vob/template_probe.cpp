#include "vob/template_probe.h"

#include <optional>
#include <vector>

#include "vob/template_pack.h"

namespace brisalto::vob {

namespace {

// The packs are looked at as they are read, a piece at a time: no 8 MB block for a probe
// that the size display runs after every edit.
constexpr size_t kPieceBytes = 256 * 1024;
static_assert(kTemplateProbeBytes % kPieceBytes == 0 && kPieceBytes % kPackSize == 0);

}  // namespace

ProbeResult ProbeTemplate(platform::Io& io, const std::string& path, TemplateInfo& info) {
  info = TemplateInfo{};
  platform::File file;
  if (!file.Open(io, path, platform::OpenMode::Read)) return ProbeResult::CannotOpen;
  std::vector<uint8_t> buf(kPieceBytes);
  // The first fault in the packs. A short template comes before it: a file that the
  // file system says is shorter than 8 MB is read to its end first; one that is long
  // enough ends at its first bad pack.
  const bool long_enough = file.Size() >= static_cast<long long>(kTemplateProbeBytes);
  std::optional<ProbeResult> verdict;
  for (size_t done = 0; done < kTemplateProbeBytes && !(verdict && long_enough);
       done += kPieceBytes) {
    const long long got = file.Read(buf.data(), buf.size());
    // A read error is not a short template: the file is there but cannot be read. Either
    // leaves nothing measured.
    if (got < 0 || static_cast<size_t>(got) < kPieceBytes) {
      info = TemplateInfo{};
      return got < 0 ? ProbeResult::CannotOpen : ProbeResult::TooShort;
    }
    for (size_t off = 0; off < kPieceBytes && !verdict; off += kPackSize) {
      const uint8_t* p = buf.data() + off;
      if (!tpl::IsPackStart(p)) {
        verdict = ProbeResult::BadFormat;
        break;
      }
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
          verdict = ProbeResult::BadFormat;
          break;
        case tpl::Lpcm::Samples:
          info.ByteCount += static_cast<int64_t>(payload.size);
          break;
        case tpl::Lpcm::None:
          break;
      }
    }
  }
  file.Close();
  if (verdict) return *verdict;
  if (info.TemplateWidth == 0) return ProbeResult::NoPictureSize;
  if (info.ByteCount <= 0) return ProbeResult::NoLpcm;
  return ProbeResult::Ok;
}

}  // namespace brisalto::vob
