// The template probe on an 8 MB template made of the input's packs over and over (the
// probe needs 8,388,608 bytes before it looks at a pack), or cut one byte short.
// Option bytes: [0] bit 0 one byte short, bit 1 the input once and zeros after it;
// [1] an I/O fault (0 none, else call b / 5 + 1 of kind b % 5 fails). The rest is the
// packs (a partial last pack is completed with zeros).
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "app/context.h"
#include "support/fuzz_support.h"
#include "vob/template_probe.h"

using namespace brisalto;

namespace {

// The template file, kept from one input to the next and written over in place: a new
// 8 MB file per input (its pages given back and taken again) and an 8 MB copy of the
// pattern in memory cost more than the probe itself.
int TemplateFile(const std::string& path) {
  static const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) abort();
  return fd;
}

// Writes `length` bytes at the start of `fd`: `unit` over and over (`once`: one `unit`,
// then zeros), and cuts the file there.
void WriteTemplate(int fd, const uint8_t* unit, size_t unit_size, size_t length, bool once) {
  if (once) {
    const size_t n = std::min(unit_size, length);
    if (::pwrite(fd, unit, n, 0) != static_cast<ssize_t>(n)) abort();
    // Cut back and grown again: the rest reads as zeros.
    if (::ftruncate(fd, static_cast<off_t>(n)) != 0 ||
        ::ftruncate(fd, static_cast<off_t>(length)) != 0)
      abort();
    return;
  }
  std::vector<iovec> iov;
  for (size_t at = 0; at < length; at += unit_size)
    iov.push_back({const_cast<uint8_t*>(unit), std::min(unit_size, length - at)});
  size_t done = 0;
  for (size_t i = 0; i < iov.size(); i += IOV_MAX) {
    const int count = static_cast<int>(std::min<size_t>(IOV_MAX, iov.size() - i));
    size_t batch = 0;
    for (int k = 0; k < count; ++k) batch += iov[i + static_cast<size_t>(k)].iov_len;
    if (::pwritev(fd, iov.data() + i, count, static_cast<off_t>(done)) !=
        static_cast<ssize_t>(batch))
      abort();
    done += batch;
  }
  if (::ftruncate(fd, static_cast<off_t>(length)) != 0) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Scratch& scratch = fuzz::Scratch::Get();
  fuzz::Options opt(data, size);
  const uint8_t flags = opt.Byte();
  const uint8_t fault = opt.Byte();
  const std::span<const uint8_t> packs = opt.Rest();
  if (packs.empty() || packs.size() > vob::kTemplateProbeBytes) return 0;

  // The packs, the partial last one completed with zeros.
  static std::vector<uint8_t>* unit = new std::vector<uint8_t>;
  unit->assign((packs.size() + 2047) / 2048 * 2048, 0);
  std::memcpy(unit->data(), packs.data(), packs.size());
  const size_t length = (flags & 1) ? vob::kTemplateProbeBytes - 1 : vob::kTemplateProbeBytes;
  static const std::string path = scratch / "VTS_01_1.VOB";
  WriteTemplate(TemplateFile(path), unit->data(), unit->size(), length, (flags & 2) != 0);
  const size_t full = vob::kTemplateProbeBytes;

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
      if (fault == 0 && length == full) abort();
      break;
    case vob::ProbeResult::BadFormat:
    case vob::ProbeResult::NoPictureSize:
    case vob::ProbeResult::NoLpcm:
      if (length != full && fault == 0) abort();
      break;
    default:
      abort();
  }
  return 0;
}
