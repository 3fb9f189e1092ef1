// The VOB files of one title set as both multiplexers write them: VTS_tt_1.VOB,
// VTS_tt_2.VOB, … in the output folder, each at most MaxVobFileSectors packs (1 GiB less
// one sector), at most nine of them. The writer counts the title-set sector of every pack
// placed, tells when a file is full, opens the next one, and rewrites a NAV pack already
// written, in the open file or in one before the split.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/file.h"
#include "project/project.h"
#include "text/result_code.h"

namespace brisalto::vob {

// Result codes of the VOB writer.
constexpr Code kVobOk = Code::Ok;
constexpr Code kVobCannotCreate = Code::CannotCreate;  // a VOB file cannot be created
constexpr Code kVobWriteError = Code::WriteError;  // a write to (or the close of) a VOB file failed
constexpr Code kVobTooLarge = Code::TooLarge;      // a tenth VOB file would be needed

class VobWriter {
 public:
  // VTS_tt_m.VOB number holding title-set sector s, and the sector offset in it.
  static int FileOfSector(int64_t s, int max_sectors = kMaxVobFileSectors) {
    return static_cast<int>(1 + s / max_sectors);
  }
  static int64_t OffsetInFile(int64_t s, int max_sectors = kMaxVobFileSectors) {
    return s % max_sectors;
  }

  // The file-size limit in sectors; only tests make it smaller.
  int max_file_sectors() const { return max_file_sectors_; }
  void set_max_file_sectors(int sectors) { max_file_sectors_ = sectors; }

  // Starts title set `title_set` (1-based) in `folder` (ending in "/"): VTS_tt_1.VOB is
  // created and the next pack is the title set's sector 0. kVobOk or kVobCannotCreate.
  Code Start(platform::Io& io, const std::string& folder, int title_set);

  // The title-set sector of the next pack placed, and the VOB file it goes in.
  int sector() const { return sector_; }
  int file_no() const { return file_no_; }
  // Packs placed in the open file so far.
  int file_sectors() const { return file_sectors_; }

  // One pack placed at sector(), written now or held back by the multiplexer. True when it
  // filled the open file: whatever is held back is written, then NextFile() opens the file
  // for the next pack.
  bool Place() {
    ++sector_;
    return ++file_sectors_ >= max_file_sectors_;
  }
  // Writes `bytes` bytes of whole packs at the end of the open file; kVobOk or
  // kVobWriteError.
  Code Write(const uint8_t* packs, size_t bytes);
  // Closes the full file and opens the next one: kVobOk, kVobWriteError (the close
  // failed), kVobTooLarge (a tenth file) or kVobCannotCreate.
  Code NextFile();
  // Rewrites the NAV pack at title-set sector `sector`, already written to VOB file
  // `file_no`, with `nav`; the open file is left at its end. kVobOk or kVobWriteError.
  Code RewriteNavPack(const uint8_t* nav, int sector, int file_no);

  // After the title set's last pack: closes the last file (a split exactly at the end
  // leaves it empty, and it is deleted). kVobOk or kVobWriteError.
  Code Finish();
  // After a failure: closes the open file, whatever the close reports.
  void Abandon() { file_.Close(); }

 private:
  std::string PathOf(int file_no) const;

  platform::Io* io_ = nullptr;
  std::string folder_;
  int title_set_ = 1;
  int sector_ = 0;
  int file_no_ = 1;
  int file_sectors_ = 0;
  int max_file_sectors_ = kMaxVobFileSectors;
  platform::File file_;
};

}  // namespace brisalto::vob
