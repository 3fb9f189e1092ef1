#include "vob/still_picture.h"

#include <cstdlib>
#include <cstring>

#include "platform/endian.h"

namespace brisalto::vob {

void Mpeg2BitWriter::Put(uint32_t value, int bits) {
  for (int i = bits - 1; i >= 0; --i) {
    acc_ = (acc_ << 1) | ((value >> i) & 1);
    if (++fill_ == 8) {
      bytes_.push_back(static_cast<uint8_t>(acc_));
      acc_ = 0;
      fill_ = 0;
    }
  }
}

void Mpeg2BitWriter::Align() {
  if (fill_ != 0) Put(0, 8 - fill_);
}

void Mpeg2BitWriter::StartCode(uint8_t code) {
  Align();
  bytes_.push_back(0x00);
  bytes_.push_back(0x00);
  bytes_.push_back(0x01);
  bytes_.push_back(code);
}

std::vector<uint8_t> Mpeg2BitWriter::Finish() {
  Align();
  return std::move(bytes_);
}

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 480;
constexpr int kMbWidth = kWidth / 16;    // 45 macroblocks per slice
constexpr int kMbHeight = kHeight / 16;  // 30 slices, one per macroblock row

constexpr uint8_t kSequenceHeader = 0xB3;
constexpr uint8_t kExtension = 0xB5;
constexpr uint8_t kGroup = 0xB8;
constexpr uint8_t kPicture = 0x00;
constexpr uint8_t kSequenceEnd = 0xB7;

// dct_dc_size_luminance and dct_dc_size_chrominance codes (value, length) by size.
constexpr uint16_t kLumaDcCode[12][2] = {{0x4, 3},  {0x0, 2},  {0x1, 2},   {0x5, 3},
                                         {0x6, 3},  {0xE, 4},  {0x1E, 5},  {0x3E, 6},
                                         {0x7E, 7}, {0xFE, 8}, {0x1FE, 9}, {0x1FF, 9}};
constexpr uint16_t kChromaDcCode[12][2] = {{0x0, 2},  {0x1, 2},   {0x2, 2},    {0x6, 3},
                                           {0xE, 4},  {0x1E, 5},  {0x3E, 6},   {0x7E, 7},
                                           {0xFE, 8}, {0x1FE, 9}, {0x3FE, 10}, {0x3FF, 10}};

// An intra block holding only its DC coefficient: the DC differential against the
// predictor of its colour component, then end of block (intra VLC table 0: '10').
void PutDcOnlyBlock(Mpeg2BitWriter& w, bool luma, int value, int& predictor) {
  int diff = value - predictor;
  predictor = value;
  int size = 0;
  for (int m = std::abs(diff); m != 0; m >>= 1) ++size;
  const uint16_t* code = luma ? kLumaDcCode[size] : kChromaDcCode[size];
  w.Put(code[0], code[1]);
  if (size > 0) w.Put(static_cast<uint32_t>(diff > 0 ? diff : diff + (1 << size) - 1), size);
  w.Put(0x2, 2);
}

// With 8-bit DC precision a block's DC coefficient is its sample value: QF × 8 / 8.
constexpr int kBlackLuma = 16;
constexpr int kBlackChroma = 128;
constexpr int kDcPredictorReset = 128;
constexpr int kQuantiserScaleCode = 8;  // nothing but DC is coded, so any scale will do

void PutSlice(Mpeg2BitWriter& w, int row) {
  w.StartCode(static_cast<uint8_t>(row + 1));  // slice_vertical_position
  w.Put(kQuantiserScaleCode, 5);
  w.Put(0, 1);  // extra_bit_slice
  int y = kDcPredictorReset, cb = kDcPredictorReset, cr = kDcPredictorReset;
  for (int mb = 0; mb < kMbWidth; ++mb) {
    w.Put(1, 1);  // macroblock_address_increment 1
    w.Put(1, 1);  // macroblock_type: intra (frame_pred_frame_dct 1: no dct_type)
    for (int b = 0; b < 4; ++b) PutDcOnlyBlock(w, true, kBlackLuma, y);
    PutDcOnlyBlock(w, false, kBlackChroma, cb);
    PutDcOnlyBlock(w, false, kBlackChroma, cr);
  }
}

void PutHeaders(Mpeg2BitWriter& w) {
  w.StartCode(kSequenceHeader);
  w.Put(kWidth, 12);
  w.Put(kHeight, 12);
  w.Put(2, 4);       // aspect_ratio_information 4:3
  w.Put(4, 4);       // frame_rate_code 29.97
  w.Put(22500, 18);  // bit_rate_value × 400 bit/s
  w.Put(1, 1);       // marker
  w.Put(112, 10);    // vbv_buffer_size_value
  w.Put(0, 1);       // constrained_parameters_flag
  w.Put(0, 1);       // load_intra_quantiser_matrix
  w.Put(0, 1);       // load_non_intra_quantiser_matrix

  w.StartCode(kExtension);
  w.Put(1, 4);     // sequence extension
  w.Put(0x48, 8);  // profile_and_level_indication: main profile, main level
  w.Put(0, 1);     // progressive_sequence
  w.Put(1, 2);     // chroma_format 4:2:0
  w.Put(0, 2);     // horizontal_size_extension
  w.Put(0, 2);     // vertical_size_extension
  w.Put(0, 12);    // bit_rate_extension
  w.Put(1, 1);     // marker
  w.Put(0, 8);     // vbv_buffer_size_extension
  w.Put(0, 1);     // low_delay
  w.Put(0, 2);     // frame_rate_extension_n
  w.Put(0, 5);     // frame_rate_extension_d

  w.StartCode(kExtension);
  w.Put(2, 4);  // sequence display extension
  w.Put(2, 3);  // video_format NTSC
  w.Put(1, 1);  // colour_description
  w.Put(6, 8);  // colour_primaries
  w.Put(6, 8);  // transfer_characteristics
  w.Put(6, 8);  // matrix_coefficients
  w.Put(kWidth, 14);
  w.Put(1, 1);  // marker
  w.Put(kHeight, 14);

  w.StartCode(kGroup);
  w.Put(0, 1);  // drop_frame_flag
  w.Put(0, 5);  // time code 00:00:00:00
  w.Put(0, 6);
  w.Put(1, 1);  // marker
  w.Put(0, 6);
  w.Put(0, 6);
  w.Put(1, 1);  // closed_gop
  w.Put(0, 1);  // broken_link

  w.StartCode(kPicture);
  w.Put(0, 10);       // temporal_reference
  w.Put(1, 3);        // picture_coding_type I
  w.Put(0xFFFF, 16);  // vbv_delay
  w.Put(0, 1);        // extra_bit_picture

  w.StartCode(kExtension);
  w.Put(8, 4);                                // picture coding extension
  for (int i = 0; i < 4; ++i) w.Put(0xF, 4);  // f_code: none in an I picture
  w.Put(0, 2);                                // intra_dc_precision 8 bits
  w.Put(3, 2);                                // picture_structure: frame
  w.Put(1, 1);                                // top_field_first
  w.Put(1, 1);                                // frame_pred_frame_dct
  w.Put(0, 1);                                // concealment_motion_vectors
  w.Put(0, 1);                                // q_scale_type
  w.Put(0, 1);                                // intra_vlc_format
  w.Put(0, 1);                                // alternate_scan
  w.Put(0, 1);                                // repeat_first_field
  w.Put(1, 1);                                // chroma_420_type
  w.Put(1, 1);                                // progressive_frame
  w.Put(0, 1);                                // composite_display_flag
}

// Video PES header fields.
constexpr size_t kPesFlags = 20;
constexpr size_t kPesHeaderLength = 22;
constexpr size_t kPesHeaderFields = 23;

void PutPackHeader(Pack& p, uint32_t scr27) {
  p[0] = 0x00;
  p[1] = 0x00;
  p[2] = 0x01;
  p[3] = 0xBA;
  WriteScr(p.data(), scr27 / 300, scr27 % 300);
  p[kMuxRateOffset] = 0x01;
  p[kMuxRateOffset + 1] = 0x89;
  p[kMuxRateOffset + 2] = 0xC3;
  p[13] = 0xF8;
}

void PutPesStart(Pack& p, uint8_t stream, size_t at, uint32_t length) {
  p[at] = 0x00;
  p[at + 1] = 0x00;
  p[at + 2] = 0x01;
  p[at + 3] = stream;
  PutBe16(p.data(), at + 4, length);
}

// A time stamp with its 4-bit prefix ('0011' PTS before a DTS, '0001' the DTS).
void PutTimeStamp(uint8_t* p, uint8_t prefix, uint32_t t) {
  WritePts(p, 0, t);
  p[0] = static_cast<uint8_t>((prefix << 4) | (p[0] & 0x0F));
}

}  // namespace

std::vector<uint8_t> StillPictureStream() {
  Mpeg2BitWriter w;
  PutHeaders(w);
  for (int row = 0; row < kMbHeight; ++row) PutSlice(w, row);
  std::vector<uint8_t> es = w.Finish();
  // The coded picture is a little smaller than the stream the packs are laid out for;
  // zero bytes before the sequence end code are legal stuffing and bring it to size.
  if (es.size() + 4 <= kStillStreamSize) es.resize(kStillStreamSize - 4, 0x00);
  const uint8_t end[] = {0x00, 0x00, 0x01, kSequenceEnd};
  es.insert(es.end(), end, end + 4);
  return es;
}

std::array<Pack, 3> StillPicturePacks() {
  const std::vector<uint8_t> es = StillPictureStream();
  std::array<Pack, 3> packs{};
  size_t taken = 0;
  for (int i = 0; i < 3; ++i) {
    Pack& p = packs[i];
    p.fill(0);
    PutPackHeader(p, kStillPackScr[i]);
    size_t payload_at;
    uint32_t pes_length;
    if (i == 0) {
      p[kPesFlags] = 0x81;      // original_or_copy
      p[kPesFlags + 1] = 0xC1;  // PTS and DTS, PES extension
      p[kPesHeaderLength] = 13;
      PutTimeStamp(p.data() + kPesHeaderFields, 0x3, kStillPts);
      PutTimeStamp(p.data() + kPesHeaderFields + 5, 0x1, kStillDts);
      p[kPesHeaderFields + 10] = 0x1E;  // P-STD buffer field only
      // '01', P-STD buffer scale 1 (units of 1024 bytes), size 232.
      PutBe16(p.data(), kPesHeaderFields + 11, 0x4000 | 0x2000 | 232);
      payload_at = kPesHeaderFields + 13;
      pes_length = kPackSize - 20;
    } else {
      p[kPesFlags] = 0x81;
      p[kPesFlags + 1] = 0x00;
      p[kPesHeaderLength] = 0;
      payload_at = kPesHeaderFields;
      pes_length = kPackSize - 20;
    }
    size_t room = kPackSize - payload_at;
    size_t n = es.size() - taken < room ? es.size() - taken : room;
    if (n < room) pes_length = static_cast<uint32_t>(payload_at - 20 + n);
    PutPesStart(p, 0xE0, 14, pes_length);
    std::memcpy(p.data() + payload_at, es.data() + taken, n);
    taken += n;
    size_t end = payload_at + n;
    if (end < kPackSize) {
      // A padding packet fills the rest of the pack.
      PutPesStart(p, 0xBE, end, static_cast<uint32_t>(kPackSize - end - 6));
      std::memset(p.data() + end + 6, 0xFF, kPackSize - end - 6);
    }
  }
  return packs;
}

}  // namespace brisalto::vob
