#include "vob/still_picture.h"

#include <algorithm>
#include <cstdlib>

namespace brisalto::vob {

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
void PutDcOnlyBlock(BitWriter& w, bool luma, int value, int& predictor) {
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

void PutSlice(BitWriter& w, int row) {
  PutStartCode(w, static_cast<uint8_t>(row + 1));  // slice_vertical_position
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

void PutHeaders(BitWriter& w) {
  PutStartCode(w, kSequenceHeader);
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

  PutStartCode(w, kExtension);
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

  PutStartCode(w, kExtension);
  w.Put(2, 4);  // sequence display extension
  w.Put(2, 3);  // video_format NTSC
  w.Put(1, 1);  // colour_description
  w.Put(6, 8);  // colour_primaries
  w.Put(6, 8);  // transfer_characteristics
  w.Put(6, 8);  // matrix_coefficients
  w.Put(kWidth, 14);
  w.Put(1, 1);  // marker
  w.Put(kHeight, 14);

  PutStartCode(w, kGroup);
  w.Put(0, 1);  // drop_frame_flag
  w.Put(0, 5);  // time code 00:00:00:00
  w.Put(0, 6);
  w.Put(1, 1);  // marker
  w.Put(0, 6);
  w.Put(0, 6);
  w.Put(1, 1);  // closed_gop
  w.Put(0, 1);  // broken_link

  PutStartCode(w, kPicture);
  w.Put(0, 10);       // temporal_reference
  w.Put(1, 3);        // picture_coding_type I
  w.Put(0xFFFF, 16);  // vbv_delay
  w.Put(0, 1);        // extra_bit_picture

  PutStartCode(w, kExtension);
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
constexpr size_t kPesHeaderFields = 23;
constexpr size_t kFirstPesHeaderData = 13;  // PTS, DTS and the P-STD buffer extension
constexpr uint32_t kPstdBufferKib = 232;

}  // namespace

std::vector<uint8_t> StillPictureStream() {
  std::vector<uint8_t> es;
  es.reserve(kStillStreamSize);
  auto w = BitWriter::Appending(es);
  PutHeaders(w);
  for (int row = 0; row < kMbHeight; ++row) PutSlice(w, row);
  w.Align();
  // The coded picture is a little smaller than the stream the packs are laid out for;
  // zero bytes before the sequence end code are legal stuffing and bring it to size.
  const size_t end_code = 4;
  if (es.size() + end_code <= kStillStreamSize) {
    w.Fill(0x00, kStillStreamSize - end_code - es.size());
  }
  PutStartCode(w, kSequenceEnd);
  return es;
}

std::vector<uint32_t> PicturePackScrs(int packs) {
  std::vector<uint32_t> scr;
  if (packs <= 0 || packs > kMaxPicturePacks) return scr;
  // The black still's spacing, one pack time apart from 602,120 on, as long as the packs
  // end before the first audio pack; a larger picture starts earlier, so that its last
  // pack still leaves the first audio pack its target.
  const uint32_t latest = kFirstAudioTarget - kPicturePackStep * static_cast<uint32_t>(packs);
  const uint32_t start = std::min(kStillPackScr[0], latest);
  for (int i = 0; i < packs; ++i)
    scr.push_back(start + kPicturePackStep * static_cast<uint32_t>(i));
  return scr;
}

int PicturePackCount(size_t stream_bytes) {
  const size_t first = kPackSize - kPesHeaderFields - kFirstPesHeaderData;
  const size_t next = kPackSize - kPesHeaderFields;
  if (stream_bytes <= first) return 1;
  return 1 + static_cast<int>((stream_bytes - first + next - 1) / next);
}

std::vector<Pack> PicturePacks(std::span<const uint8_t> es) {
  std::vector<Pack> packs;
  const int count = PicturePackCount(es.size());
  const std::vector<uint32_t> scr = PicturePackScrs(count);
  if (es.empty() || scr.empty()) return packs;
  packs.resize(static_cast<size_t>(count));
  // A larger picture is decoded once its last pack has arrived (the black still keeps its
  // 2397), and always shown at the VOBU start.
  const uint32_t arrived = (scr.back() + kPicturePackStep + 299) / 300;
  const uint32_t dts = count <= 3 ? kStillDts : std::min(kStillPts, std::max(kStillDts, arrived));
  size_t taken = 0;
  for (int i = 0; i < count; ++i) {
    auto w = BitWriter::Over(packs[static_cast<size_t>(i)]);
    PutPackHeader(w, scr[static_cast<size_t>(i)] / 300, scr[static_cast<size_t>(i)] % 300);
    const size_t payload_at = kPesHeaderFields + (i == 0 ? kFirstPesHeaderData : 0);
    size_t n = std::min(es.size() - taken, kPackSize - payload_at);
    // A gap too small for a padding packet is closed by stuffing in the PES header
    // instead: the last pack carries the same bytes a few places later.
    size_t stuffing = 0;
    const size_t gap = kPackSize - payload_at - n;
    if (gap > 0 && gap < kPesStartSize) stuffing = gap;
    PutPesStart(w, kVideoStream, static_cast<uint32_t>(payload_at - kPesFlags + stuffing + n));
    w.Put(0x81, 8);  // '10', original_or_copy
    if (i == 0) {
      w.Put(0xC1, 8);  // PTS and DTS, PES extension
      w.Put(static_cast<uint32_t>(kFirstPesHeaderData + stuffing), 8);
      PutTimeStamp(w, kPtsBeforeDts, kStillPts);
      PutTimeStamp(w, kDtsAfterPts, dts);
      PutPstdBufferExtension(w, kPstdBufferKib);
    } else {
      w.Put(0x00, 8);                             // no PTS
      w.Put(static_cast<uint32_t>(stuffing), 8);  // PES_header_data_length
    }
    w.Fill(0xFF, stuffing);
    w.PutBytes({es.data() + taken, n});
    taken += n;
    const size_t end = w.Bytes().size();
    if (end < kPackSize) {
      // A padding packet fills the rest of the pack.
      const size_t padding = kPackSize - end - kPesStartSize;
      PutPesStart(w, kPaddingStream, static_cast<uint32_t>(padding));
      w.Fill(0xFF, padding);
    }
  }
  return packs;
}

std::array<Pack, 3> StillPicturePacks() {
  const std::vector<uint8_t> es = StillPictureStream();
  const std::vector<Pack> packs = PicturePacks(es);
  return {packs[0], packs[1], packs[2]};
}

}  // namespace brisalto::vob
