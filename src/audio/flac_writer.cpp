/*
 * Encodes PCM bytes to FLAC by handing libsndfile a set of callbacks that work on a Sink, which
 * tracks position and size over the caller's File. Open builds a new Impl and the encoder, Write
 * turns bytes into whole frames of 32-bit integers, and Close finishes the stream. The Sink is
 * shared by the callbacks and the writer, so a failed write or seek inside libsndfile still
 * reaches the results of Write and Close. The File must outlive the open stream.
 */
#include "audio/flac_writer.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/shared_library.h"

namespace brisalto::audio {

namespace {

constexpr char kSndfileSoname[] = "libsndfile.so.1";

#define BRISALTO_SNDFILE_WRITE_FUNCTIONS(X) \
  X(sf_open_virtual)                        \
  X(sf_writef_int)                          \
  X(sf_error)                               \
  X(sf_strerror)                            \
  X(sf_close)

// The output file as libsndfile sees it: writes and seeks go through our File.
struct Sink {
  platform::File* file = nullptr;
  long long pos = 0;
  long long size = 0;
  // Set by a failed seek or write and not cleared until Open makes a new Impl.
  bool failed = false;
};

sf_count_t SinkLength(void* user) { return static_cast<Sink*>(user)->size; }

sf_count_t SinkSeek(sf_count_t offset, int whence, void* user) {
  auto* s = static_cast<Sink*>(user);
  const long long to = whence == SEEK_SET   ? offset
                       : whence == SEEK_CUR ? s->pos + offset
                                            : s->size + offset;
  if (to < 0 || !s->file->Seek(static_cast<uint64_t>(to))) {
    s->failed = true;
    return -1;
  }
  s->pos = to;
  return to;
}

// The encoder never reads its output back; a read finds nothing.
sf_count_t SinkRead(void*, sf_count_t, void*) { return 0; }

sf_count_t SinkWrite(const void* ptr, sf_count_t count, void* user) {
  auto* s = static_cast<Sink*>(user);
  if (count <= 0) return 0;
  if (!s->file->Write(ptr, static_cast<size_t>(count))) {
    s->failed = true;
    return 0;
  }
  s->pos += count;
  // Size grows only past the old end: after a seek to 0 in a 5000-byte file, writing 42 bytes
  // leaves pos 42 and size 5000.
  if (s->pos > s->size) s->size = s->pos;
  return count;
}

sf_count_t SinkTell(void* user) { return static_cast<Sink*>(user)->pos; }

BRISALTO_LIBRARY_FUNCTIONS(SndfileWriteFunctions, BRISALTO_SNDFILE_WRITE_FUNCTIONS);

}  // namespace

struct FlacWriter::Impl {
  // Runs before the members are destroyed, so the library is still bound and the sink still there
  // when sf_close writes its last bytes.
  ~Impl() {
    if (sf) fn.sf_close(sf);
  }
  platform::BoundLibrary<SndfileWriteFunctions> sndfile{kSndfileSoname};
  const SndfileWriteFunctions& fn = sndfile.fn;
  const bool loaded = sndfile.loaded;
  Sink sink;
  SNDFILE* sf = nullptr;
  int channels = 0;
  int sample_bytes = 0;
  std::vector<uint8_t> part;  // bytes of a frame not yet whole
  std::vector<int> frames;
};

#undef BRISALTO_SNDFILE_WRITE_FUNCTIONS

FlacWriter::FlacWriter() = default;
FlacWriter::~FlacWriter() = default;

bool FlacWriter::IsOpen() const { return impl_ && impl_->sf; }

bool FlacWriter::Open(platform::File& file, int rate, int channels, int bits) {
  impl_ = std::make_unique<Impl>();
  error_.clear();
  if (!impl_->loaded) {
    error_ = "libsndfile.so.1: " + impl_->sndfile.lib.error();
    return false;
  }
  if ((bits != 16 && bits != 24) || channels < 1 || channels > 8 || rate <= 0) {
    error_ = "unsupported format";
    return false;
  }
  impl_->sink.file = &file;
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_FLAC | (bits == 16 ? SF_FORMAT_PCM_16 : SF_FORMAT_PCM_24);
  SF_VIRTUAL_IO vio{SinkLength, SinkSeek, SinkRead, SinkWrite, SinkTell};
  impl_->sf = impl_->fn.sf_open_virtual(&vio, SFM_WRITE, &info, &impl_->sink);
  if (!impl_->sf) {
    error_ = impl_->fn.sf_strerror(nullptr);
    return false;
  }
  impl_->channels = channels;
  impl_->sample_bytes = bits / 8;
  return true;
}

bool FlacWriter::Write(const uint8_t* bytes, size_t n) {
  if (!IsOpen()) return false;
  Impl& m = *impl_;
  const size_t frame = static_cast<size_t>(m.channels * m.sample_bytes);
  // A frame begun in the last call is completed first.
  if (!m.part.empty()) {
    // With 6-byte frames (stereo, 24 bits), 4 bytes kept and 10 arriving, 2 complete the old
    // frame, 6 make another and 2 are kept.
    const size_t take = std::min(n, frame - m.part.size());
    m.part.insert(m.part.end(), bytes, bytes + take);
    bytes += take;
    n -= take;
    if (m.part.size() < frame) return true;
    // The swap empties part before the nested call; with a full part still in place, that call
    // would take 0 bytes and recurse without end.
    std::vector<uint8_t> whole;
    whole.swap(m.part);
    if (!Write(whole.data(), whole.size())) return false;
  }
  const size_t count = n / frame;
  m.frames.resize(count * static_cast<size_t>(m.channels));
  // libsndfile takes integers at full 32-bit scale and keeps the top 16 or 24 bits.
  const uint8_t* p = bytes;
  for (int& v : m.frames) {
    if (m.sample_bytes == 2) {
      // Bytes 34 12 become 0x12340000; the shifts are done unsigned so that the top byte may fill
      // the sign bit.
      v = static_cast<int>(static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 24);
      p += 2;
    } else {
      v = static_cast<int>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                           static_cast<uint32_t>(p[2]) << 24);
      p += 3;
    }
  }
  m.part.assign(bytes + count * frame, bytes + n);
  if (count == 0) return true;
  const sf_count_t wrote =
      m.fn.sf_writef_int(m.sf, m.frames.data(), static_cast<sf_count_t>(count));
  if (wrote != static_cast<sf_count_t>(count) || m.sink.failed) {
    error_ = m.sink.failed ? "write error" : m.fn.sf_strerror(m.sf);
    return false;
  }
  return true;
}

bool FlacWriter::Close() {
  if (!IsOpen()) return false;
  Impl& m = *impl_;
  // Asked before sf_close, which frees the handle. Clearing sf then keeps the destructor from
  // closing it twice.
  const bool coded = m.fn.sf_error(m.sf) == SF_ERR_NO_ERROR;
  const int rc = m.fn.sf_close(m.sf);
  m.sf = nullptr;
  return coded && rc == 0 && !m.sink.failed;
}

}  // namespace brisalto::audio
