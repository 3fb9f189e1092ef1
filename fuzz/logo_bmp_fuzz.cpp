// The LOGO.BMP reader on any file. Option byte: [0] an I/O fault (0 none, else call
// b / 5 + 1 of kind b % 5 fails). The rest is the file.
#include <cstdlib>

#include "app/models/logo_bmp.h"
#include "support/fuzz_support.h"

using namespace brisalto;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Scratch& scratch = fuzz::Scratch::Get();
  scratch.Clear();
  fuzz::Options opt(data, size);
  const uint8_t fault = opt.Byte();
  const std::span<const uint8_t> file = opt.Rest();
  const std::string path = scratch / "LOGO.BMP";
  fuzz::WriteFile(path, file.data(), file.size());

  platform::Io io;
  if (fault != 0)
    io.InjectFault(static_cast<platform::IoOp>(fault % 5), fault / 5 + 1,
                   static_cast<platform::FaultKind>(fault % 3));
  static const app::LogoImage initial = app::InitialLogo();
  app::LogoImage image = initial;
  const app::LogoRead r = app::ReadLogoBmp(io, path, image);
  // Only a file the reader took may change the picture.
  if (r != app::LogoRead::Applied && !(image == initial)) abort();
  if (r == app::LogoRead::Applied && (file.size() < app::kBmpHeaderBytes || file[0] != 'B'))
    abort();
  if (image.ToRgb32().size() != app::kLogoPixelBytes) abort();
  return 0;
}
