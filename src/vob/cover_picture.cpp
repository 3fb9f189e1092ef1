#include "vob/cover_picture.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "platform/shared_library.h"
#include "vob/still_picture.h"

namespace brisalto::vob {

namespace {

#define BRISALTO_STR2(x) #x
#define BRISALTO_STR(x) BRISALTO_STR2(x)
// The sonames of the versions whose headers the program was built with: the structures
// it reads are laid out as those headers say.
constexpr char kAvCodec[] = "libavcodec.so." BRISALTO_STR(LIBAVCODEC_VERSION_MAJOR);
constexpr char kAvFormat[] = "libavformat.so." BRISALTO_STR(LIBAVFORMAT_VERSION_MAJOR);
constexpr char kAvUtil[] = "libavutil.so." BRISALTO_STR(LIBAVUTIL_VERSION_MAJOR);
constexpr char kSwScale[] = "libswscale.so." BRISALTO_STR(LIBSWSCALE_VERSION_MAJOR);

constexpr int kWidth = 720;
constexpr int kHeight = 480;
constexpr int kBestQuantiser = 2;
constexpr int kWorstQuantiser = 31;
constexpr uint8_t kSequenceEnd[4] = {0x00, 0x00, 0x01, 0xB7};

}  // namespace

#define BRISALTO_AVUTIL(X) \
  X(av_frame_alloc)        \
  X(av_frame_free)         \
  X(av_frame_get_buffer)   \
  X(av_log_set_level)      \
  X(av_opt_set_int)        \
  X(av_pix_fmt_desc_get)
#define BRISALTO_AVCODEC(X)        \
  X(avcodec_find_decoder)          \
  X(avcodec_find_encoder)          \
  X(avcodec_alloc_context3)        \
  X(avcodec_free_context)          \
  X(avcodec_parameters_to_context) \
  X(avcodec_open2)                 \
  X(avcodec_send_packet)           \
  X(avcodec_receive_frame)         \
  X(avcodec_send_frame)            \
  X(avcodec_receive_packet)        \
  X(av_packet_alloc)               \
  X(av_packet_free)                \
  X(av_packet_unref)
#define BRISALTO_AVFORMAT(X) \
  X(avformat_open_input)     \
  X(avformat_close_input)    \
  X(av_read_frame)
#define BRISALTO_SWSCALE(X)   \
  X(sws_getContext)           \
  X(sws_freeContext)          \
  X(sws_scale)                \
  X(sws_setColorspaceDetails) \
  X(sws_getCoefficients)

struct PictureEncoder::Libraries {
  platform::SharedLibrary avutil{kAvUtil};
  platform::SharedLibrary avcodec{kAvCodec};
  platform::SharedLibrary avformat{kAvFormat};
  platform::SharedLibrary swscale{kSwScale};
#define BRISALTO_FN(name) decltype(::name)* name = nullptr;
  BRISALTO_AVUTIL(BRISALTO_FN)
  BRISALTO_AVCODEC(BRISALTO_FN)
  BRISALTO_AVFORMAT(BRISALTO_FN)
  BRISALTO_SWSCALE(BRISALTO_FN)
#undef BRISALTO_FN
  bool ok = false;

  Libraries() {
    bool all = true;
#define BRISALTO_BIND(lib) [&](auto*& fn, const char* name) { all = lib.Bind(fn, name) && all; }
    auto util = BRISALTO_BIND(avutil);
    auto codec = BRISALTO_BIND(avcodec);
    auto format = BRISALTO_BIND(avformat);
    auto scale = BRISALTO_BIND(swscale);
#undef BRISALTO_BIND
#define BRISALTO_UTIL(name) util(name, #name);
#define BRISALTO_CODEC(name) codec(name, #name);
#define BRISALTO_FORMAT(name) format(name, #name);
#define BRISALTO_SCALE(name) scale(name, #name);
    BRISALTO_AVUTIL(BRISALTO_UTIL)
    BRISALTO_AVCODEC(BRISALTO_CODEC)
    BRISALTO_AVFORMAT(BRISALTO_FORMAT)
    BRISALTO_SWSCALE(BRISALTO_SCALE)
#undef BRISALTO_UTIL
#undef BRISALTO_CODEC
#undef BRISALTO_FORMAT
#undef BRISALTO_SCALE
    ok = all;
    // The libraries' own lines would interleave with the program's messages; every
    // failure is reported by its reason instead.
    if (ok) av_log_set_level(AV_LOG_QUIET);
  }
};

namespace {

using Lib = PictureEncoder::Libraries;

struct FormatGuard {
  const Lib& lib;
  AVFormatContext* fmt = nullptr;
  ~FormatGuard() {
    if (fmt) lib.avformat_close_input(&fmt);
  }
};
struct CodecGuard {
  const Lib& lib;
  AVCodecContext* ctx = nullptr;
  ~CodecGuard() {
    if (ctx) lib.avcodec_free_context(&ctx);
  }
};
struct PacketGuard {
  const Lib& lib;
  AVPacket* pkt = nullptr;
  ~PacketGuard() {
    if (pkt) lib.av_packet_free(&pkt);
  }
};
struct FrameGuard {
  const Lib& lib;
  AVFrame* frame = nullptr;
  ~FrameGuard() {
    if (frame) lib.av_frame_free(&frame);
  }
};
struct ScaleGuard {
  const Lib& lib;
  SwsContext* sws = nullptr;
  ~ScaleGuard() {
    if (sws) lib.sws_freeContext(sws);
  }
};

// The picture's place in the 720 × 480 frame: its display aspect kept, centred, the
// sides a multiple of 2 (4:2:0 chroma).
struct Placement {
  int x = 0, y = 0, width = kWidth, height = kHeight;
};

Placement Place(int width, int height, PictureAspect aspect) {
  // Display width over height of the frame, and of one frame pixel.
  const double frame_dar = aspect == PictureAspect::Wide ? 16.0 / 9.0 : 4.0 / 3.0;
  const double image_ar = static_cast<double>(width) / height;
  Placement p;
  if (image_ar < frame_dar) {
    p.width = static_cast<int>(kWidth * image_ar / frame_dar + 0.5) & ~1;
    p.width = std::clamp(p.width, 2, kWidth);
  } else {
    p.height = static_cast<int>(kHeight * frame_dar / image_ar + 0.5) & ~1;
    p.height = std::clamp(p.height, 2, kHeight);
  }
  p.x = ((kWidth - p.width) / 2) & ~1;
  p.y = ((kHeight - p.height) / 2) & ~1;
  return p;
}

bool ShowablePixels(const Lib& lib, AVPixelFormat fmt) {
  const AVPixFmtDescriptor* d = lib.av_pix_fmt_desc_get(fmt);
  if (!d) return false;
  // Hardware frames and bit-packed layouts are nothing to scale.
  if (d->flags & (AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM)) return false;
  return true;
}

// Full-range sources: JPEG's own YUV and every RGB or grey layout.
bool FullRange(const Lib& lib, const AVFrame* f) {
  if (f->color_range == AVCOL_RANGE_JPEG) return true;
  const AVPixFmtDescriptor* d = lib.av_pix_fmt_desc_get(static_cast<AVPixelFormat>(f->format));
  if (!d) return true;
  if (d->flags & AV_PIX_FMT_FLAG_RGB) return true;
  switch (f->format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ411P:
    case AV_PIX_FMT_GRAY8:
    case AV_PIX_FMT_GRAY16BE:
    case AV_PIX_FMT_GRAY16LE:
    case AV_PIX_FMT_YA8:
      return true;
    default:
      return false;
  }
}

EncodedPicture Failed(PictureFault fault) {
  EncodedPicture p;
  p.fault = fault;
  return p;
}

// One decoded frame scaled into a black 720 × 480 limited-range BT.601 frame.
// With `whole_frame` the source is the frame itself, stretched over all of it.
PictureFault Compose(const Lib& lib, const AVFrame* src, PictureAspect aspect, AVFrame* dst,
                     bool whole_frame = false) {
  dst->format = AV_PIX_FMT_YUV420P;
  dst->width = kWidth;
  dst->height = kHeight;
  if (lib.av_frame_get_buffer(dst, 0) < 0) return PictureFault::EncodeFailed;
  for (int y = 0; y < kHeight; ++y) std::memset(dst->data[0] + y * dst->linesize[0], 16, kWidth);
  for (int c = 1; c <= 2; ++c)
    for (int y = 0; y < kHeight / 2; ++y)
      std::memset(dst->data[c] + y * dst->linesize[c], 128, kWidth / 2);

  const Placement p = whole_frame ? Placement{} : Place(src->width, src->height, aspect);
  ScaleGuard sg{lib};
  sg.sws = lib.sws_getContext(src->width, src->height, static_cast<AVPixelFormat>(src->format),
                              p.width, p.height, AV_PIX_FMT_YUV420P,
                              SWS_LANCZOS | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr,
                              nullptr);
  if (!sg.sws) return PictureFault::Unsupported;
  const int* bt601 = lib.sws_getCoefficients(SWS_CS_ITU601);
  lib.sws_setColorspaceDetails(sg.sws, bt601, FullRange(lib, src) ? 1 : 0, bt601, 0, 0, 1 << 16,
                               1 << 16);
  // The scaler writes whole vector blocks, past the width it is given: scaled into a
  // frame of its own and copied, the picture cannot spill into the black beside it.
  FrameGuard scaled{lib};
  scaled.frame = lib.av_frame_alloc();
  if (!scaled.frame) return PictureFault::EncodeFailed;
  AVFrame* s = scaled.frame;
  s->format = AV_PIX_FMT_YUV420P;
  s->width = p.width;
  s->height = p.height;
  if (lib.av_frame_get_buffer(s, 0) < 0) return PictureFault::EncodeFailed;
  if (lib.sws_scale(sg.sws, src->data, src->linesize, 0, src->height, s->data, s->linesize) <= 0)
    return PictureFault::Unsupported;
  for (int y = 0; y < p.height; ++y)
    std::memcpy(dst->data[0] + (p.y + y) * dst->linesize[0] + p.x, s->data[0] + y * s->linesize[0],
                static_cast<size_t>(p.width));
  for (int c = 1; c <= 2; ++c)
    for (int y = 0; y < p.height / 2; ++y)
      std::memcpy(dst->data[c] + (p.y / 2 + y) * dst->linesize[c] + p.x / 2,
                  s->data[c] + y * s->linesize[c], static_cast<size_t>(p.width / 2));
  return PictureFault::None;
}

// One intra MPEG-2 frame at quantiser `q`; empty on failure.
std::vector<uint8_t> EncodeAt(const Lib& lib, const AVFrame* frame, PictureAspect aspect, int q) {
  std::vector<uint8_t> es;
  const AVCodec* codec = lib.avcodec_find_encoder(AV_CODEC_ID_MPEG2VIDEO);
  if (!codec) return es;
  CodecGuard cg{lib};
  cg.ctx = lib.avcodec_alloc_context3(codec);
  AVCodecContext* c = cg.ctx;
  if (!c) return es;
  c->width = kWidth;
  c->height = kHeight;
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  c->time_base = AVRational{1001, 30000};
  c->framerate = AVRational{30000, 1001};
  // The frame's pixel aspect for a 4:3 or a 16:9 display.
  c->sample_aspect_ratio = aspect == PictureAspect::Wide ? AVRational{32, 27} : AVRational{8, 9};
  c->gop_size = 0;  // intra only
  c->max_b_frames = 0;
  c->flags |= AV_CODEC_FLAG_QSCALE | AV_CODEC_FLAG_CLOSED_GOP;
  c->global_quality = FF_QP2LAMBDA * q;
  c->qmin = q;
  c->qmax = q;
  // The DVD's video rate and VBV buffer, as the black still declares them.
  c->rc_max_rate = 9'000'000;
  c->rc_buffer_size = 112 * 16 * 1024;
  c->intra_dc_precision = 2;  // 10-bit DC: no banding in the smooth parts of a cover
  c->color_primaries = AVCOL_PRI_SMPTE170M;
  c->color_trc = AVCOL_TRC_SMPTE170M;
  c->colorspace = AVCOL_SPC_SMPTE170M;
  c->color_range = AVCOL_RANGE_MPEG;
  c->thread_count = 1;
  lib.av_opt_set_int(c->priv_data, "intra_vlc", 1, 0);
  // One picture: no scene to detect, and its GOP closed.
  lib.av_opt_set_int(c->priv_data, "sc_threshold", 1'000'000'000, 0);
  if (lib.avcodec_open2(c, codec, nullptr) < 0) return es;
  if (lib.avcodec_send_frame(c, frame) < 0 || lib.avcodec_send_frame(c, nullptr) < 0) return es;
  PacketGuard pg{lib};
  pg.pkt = lib.av_packet_alloc();
  if (!pg.pkt) return es;
  while (lib.avcodec_receive_packet(c, pg.pkt) == 0) {
    es.insert(es.end(), pg.pkt->data, pg.pkt->data + pg.pkt->size);
    lib.av_packet_unref(pg.pkt);
  }
  if (!es.empty()) es.insert(es.end(), kSequenceEnd, kSequenceEnd + 4);
  return es;
}

// The finest quantiser whose picture fits VOBU 0.
EncodedPicture Encode(const Lib& lib, const AVFrame* src, PictureAspect aspect,
                      size_t limit = MaxPictureStreamBytes(), bool whole_frame = false) {
  EncodedPicture out;
  out.source_width = src->width;
  out.source_height = src->height;
  FrameGuard fg{lib};
  fg.frame = lib.av_frame_alloc();
  if (!fg.frame) return Failed(PictureFault::EncodeFailed);
  if (PictureFault f = Compose(lib, src, aspect, fg.frame, whole_frame); f != PictureFault::None) {
    out.fault = f;
    return out;
  }
  fg.frame->pts = 0;
  fg.frame->sample_aspect_ratio =
      aspect == PictureAspect::Wide ? AVRational{32, 27} : AVRational{8, 9};
  // The stream shrinks as the quantiser grows: the first that fits, by bisection.
  int lo = kBestQuantiser, hi = kWorstQuantiser;
  std::vector<uint8_t> best;
  int best_q = 0;
  while (lo <= hi) {
    const int q = (lo + hi) / 2;
    std::vector<uint8_t> es = EncodeAt(lib, fg.frame, aspect, q);
    if (es.empty()) return Failed(PictureFault::EncodeFailed);
    if (es.size() <= limit) {
      best = std::move(es);
      best_q = q;
      hi = q - 1;
    } else {
      lo = q + 1;
    }
  }
  if (best.empty()) return Failed(PictureFault::EncodeFailed);
  out.stream = std::move(best);
  out.quantiser = best_q;
  return out;
}

// The first bytes of a picture file, enough to tell its format and a WebP file's
// animation flag; fewer when the file is shorter or cannot be read.
struct FileHead {
  uint8_t b[21] = {};
  size_t n = 0;
};

FileHead ReadFileHead(const std::string& path) {
  FileHead h;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return h;
  h.n = std::fread(h.b, 1, sizeof h.b, f);
  std::fclose(f);
  return h;
}

// The image formats a picture file may be in, told by their first bytes: JPEG, PNG,
// WebP and GIF (which is refused as an animation when it holds more than one frame).
bool ImageSignature(const FileHead& h) {
  const size_t n = h.n;
  const uint8_t* b = h.b;
  if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return true;
  if (n >= 8 && std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) == 0) return true;
  if (n >= 12 && std::memcmp(b, "RIFF", 4) == 0 && std::memcmp(b + 8, "WEBP", 4) == 0) return true;
  if (n >= 6 && (std::memcmp(b, "GIF87a", 6) == 0 || std::memcmp(b, "GIF89a", 6) == 0)) return true;
  return false;
}

// An animated WebP file: its extended header (VP8X) has the animation flag. The decoder
// reads no animation, so it is told apart before decoding, not as a damaged picture.
bool AnimatedWebp(const FileHead& h) {
  constexpr uint8_t kAnimationFlag = 0x02;
  return h.n == sizeof h.b && std::memcmp(h.b, "RIFF", 4) == 0 &&
         std::memcmp(h.b + 8, "WEBPVP8X", 8) == 0 && (h.b[20] & kAnimationFlag) != 0;
}

}  // namespace

size_t MaxPictureStreamBytes(int packs) {
  if (packs <= 0) return 0;
  return kPackSize - 36 + static_cast<size_t>(packs - 1) * (kPackSize - 23);
}

PictureEncoder::PictureEncoder() : lib_(std::make_unique<Libraries>()) {}
PictureEncoder::~PictureEncoder() = default;

bool PictureEncoder::available() const { return lib_->ok; }

namespace {

// The picture of `path` decoded and handed to `use` (which gives the result).
template <class Use>
EncodedPicture WithDecoded(const Lib& lib, const std::string& path, bool embedded, Use&& use) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return Failed(PictureFault::CannotOpen);
  if (!embedded && static_cast<uint64_t>(st.st_size) > kMaxPictureFileBytes)
    return Failed(PictureFault::TooLarge);
  if (!embedded) {
    const FileHead head = ReadFileHead(path);
    if (!ImageSignature(head)) return Failed(PictureFault::NotAnImage);
    if (AnimatedWebp(head)) return Failed(PictureFault::Animated);
  }

  FormatGuard fg{lib};
  if (lib.avformat_open_input(&fg.fmt, path.c_str(), nullptr, nullptr) < 0 || !fg.fmt)
    return Failed(embedded ? PictureFault::NoCover : PictureFault::NotAnImage);
  int index = -1;
  for (unsigned i = 0; i < fg.fmt->nb_streams; ++i) {
    const AVStream* s = fg.fmt->streams[i];
    if (s->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) continue;
    const bool cover = (s->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
    if (embedded && !cover) continue;
    index = static_cast<int>(i);
    break;
  }
  if (index < 0) return Failed(embedded ? PictureFault::NoCover : PictureFault::NotAnImage);
  const AVStream* stream = fg.fmt->streams[index];
  const AVCodecParameters* par = stream->codecpar;
  if (par->width > kMaxPictureSide || par->height > kMaxPictureSide)
    return Failed(PictureFault::TooLarge);
  if (embedded && static_cast<uint64_t>(stream->attached_pic.size) > kMaxPictureFileBytes)
    return Failed(PictureFault::TooLarge);

  PacketGuard pg{lib};
  pg.pkt = lib.av_packet_alloc();
  if (!pg.pkt) return Failed(PictureFault::EncodeFailed);
  const AVPacket* picture = nullptr;
  if (embedded) {
    picture = &stream->attached_pic;
  } else {
    // The image's one frame; a second one makes it an animation.
    int frames = 0;
    PacketGuard second{lib};
    second.pkt = lib.av_packet_alloc();
    if (!second.pkt) return Failed(PictureFault::EncodeFailed);
    while (frames < 2) {
      AVPacket* into = frames == 0 ? pg.pkt : second.pkt;
      if (lib.av_read_frame(fg.fmt, into) < 0) break;
      if (into->stream_index != index) {
        lib.av_packet_unref(into);
        continue;
      }
      ++frames;
    }
    if (frames == 0) return Failed(PictureFault::NotAnImage);
    if (frames > 1) return Failed(PictureFault::Animated);
    picture = pg.pkt;
  }
  if (!picture || picture->size <= 0) return Failed(PictureFault::NotAnImage);

  const AVCodec* decoder = lib.avcodec_find_decoder(par->codec_id);
  if (!decoder) return Failed(PictureFault::NotAnImage);
  CodecGuard cg{lib};
  cg.ctx = lib.avcodec_alloc_context3(decoder);
  if (!cg.ctx || lib.avcodec_parameters_to_context(cg.ctx, par) < 0)
    return Failed(PictureFault::EncodeFailed);
  cg.ctx->max_pixels = kMaxPicturePixels;
  cg.ctx->thread_count = 1;
  // A damaged picture is refused, never shown half decoded.
  cg.ctx->err_recognition = AV_EF_EXPLODE | AV_EF_CRCCHECK | AV_EF_BITSTREAM | AV_EF_BUFFER;
  if (lib.avcodec_open2(cg.ctx, decoder, nullptr) < 0) return Failed(PictureFault::NotAnImage);
  FrameGuard frame{lib};
  frame.frame = lib.av_frame_alloc();
  if (!frame.frame) return Failed(PictureFault::EncodeFailed);
  int rc = lib.avcodec_send_packet(cg.ctx, picture);
  if (rc >= 0) lib.avcodec_send_packet(cg.ctx, nullptr);
  if (rc >= 0) rc = lib.avcodec_receive_frame(cg.ctx, frame.frame);
  if (rc < 0) {
    // The decoders refuse a picture above max_pixels as an invalid argument, before they
    // allocate it; damaged data is invalid data.
    if (rc == AVERROR(EINVAL) || cg.ctx->width > kMaxPictureSide ||
        cg.ctx->height > kMaxPictureSide ||
        static_cast<int64_t>(cg.ctx->width) * cg.ctx->height > kMaxPicturePixels)
      return Failed(PictureFault::TooLarge);
    return Failed(PictureFault::Damaged);
  }
  const AVFrame* f = frame.frame;
  if ((f->flags & AV_FRAME_FLAG_CORRUPT) || f->decode_error_flags != 0)
    return Failed(PictureFault::Damaged);
  if (f->width <= 0 || f->height <= 0) return Failed(PictureFault::Damaged);
  if (f->width > kMaxPictureSide || f->height > kMaxPictureSide)
    return Failed(PictureFault::TooLarge);
  if (!ShowablePixels(lib, static_cast<AVPixelFormat>(f->format)))
    return Failed(PictureFault::Unsupported);
  return use(f);
}

}  // namespace

EncodedPicture PictureEncoder::FromFile(const std::string& path, PictureAspect aspect,
                                        bool embedded) {
  if (!lib_->ok) return Failed(PictureFault::LibrariesMissing);
  const Lib& lib = *lib_;
  return WithDecoded(lib, path, embedded, [&](const AVFrame* f) { return Encode(lib, f, aspect); });
}

EncodedPicture PictureEncoder::RgbFromFile(const std::string& path, PictureAspect aspect,
                                           bool embedded, std::vector<uint8_t>& rgb) {
  rgb.clear();
  if (!lib_->ok) return Failed(PictureFault::LibrariesMissing);
  const Lib& lib = *lib_;
  return WithDecoded(lib, path, embedded, [&](const AVFrame* f) {
    EncodedPicture out;
    out.source_width = f->width;
    out.source_height = f->height;
    FrameGuard yuv{lib};
    yuv.frame = lib.av_frame_alloc();
    if (!yuv.frame) return Failed(PictureFault::EncodeFailed);
    if (PictureFault fault = Compose(lib, f, aspect, yuv.frame); fault != PictureFault::None)
      return Failed(fault);
    // The composed frame back to full-range RGB, as a drawing surface.
    ScaleGuard sg{lib};
    sg.sws = lib.sws_getContext(kWidth, kHeight, AV_PIX_FMT_YUV420P, kWidth, kHeight,
                                AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
    if (!sg.sws) return Failed(PictureFault::Unsupported);
    const int* bt601 = lib.sws_getCoefficients(SWS_CS_ITU601);
    lib.sws_setColorspaceDetails(sg.sws, bt601, 0, bt601, 1, 0, 1 << 16, 1 << 16);
    rgb.assign(static_cast<size_t>(kWidth) * kHeight * 3, 0);
    uint8_t* planes[4] = {rgb.data(), nullptr, nullptr, nullptr};
    int strides[4] = {kWidth * 3, 0, 0, 0};
    if (lib.sws_scale(sg.sws, yuv.frame->data, yuv.frame->linesize, 0, kHeight, planes, strides) <=
        0) {
      rgb.clear();
      return Failed(PictureFault::Unsupported);
    }
    return out;
  });
}

EncodedPicture PictureEncoder::FromRgb(const uint8_t* rgb, int width, int height,
                                       PictureAspect aspect, size_t max_bytes) {
  if (!lib_->ok) return Failed(PictureFault::LibrariesMissing);
  if (!rgb || width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide)
    return Failed(PictureFault::TooLarge);
  const Lib& lib = *lib_;
  FrameGuard fg{lib};
  fg.frame = lib.av_frame_alloc();
  if (!fg.frame) return Failed(PictureFault::EncodeFailed);
  AVFrame* f = fg.frame;
  f->format = AV_PIX_FMT_RGB24;
  f->width = width;
  f->height = height;
  f->color_range = AVCOL_RANGE_JPEG;
  if (lib.av_frame_get_buffer(f, 0) < 0) return Failed(PictureFault::EncodeFailed);
  for (int y = 0; y < height; ++y)
    std::memcpy(f->data[0] + static_cast<size_t>(y) * f->linesize[0],
                rgb + static_cast<size_t>(y) * width * 3, static_cast<size_t>(width) * 3);
  // A frame of 720 × 480 is taken as the frame itself, never letterboxed.
  const bool whole_frame = width == kWidth && height == kHeight;
  return Encode(lib, f, aspect, std::min(max_bytes, MaxPictureStreamBytes()), whole_frame);
}

}  // namespace brisalto::vob
