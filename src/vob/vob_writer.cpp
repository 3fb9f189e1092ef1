/*
 * Appends packs to one open VOB file at a time, keeping position counts apart from the bytes
 * written so that callers can hold packs back. The title-set sector runs on across files, while
 * the per-file count restarts at each split. Held packs must be written before NextFile, since
 * Write only reaches the open file.
 */
#include "vob/vob_writer.h"

#include "platform/fs.h"
#include "project/build_state.h"
#include "vob/pack.h"

namespace brisalto::vob {

std::string VobWriter::PathOf(int file_no) const {
  return folder_ + VobFileName(title_set_, file_no);
}

Code VobWriter::Start(platform::Io& io, const std::string& folder, int title_set) {
  file_.Close();
  io_ = &io;
  folder_ = folder;
  title_set_ = title_set;
  sector_ = 0;
  file_no_ = 1;
  file_sectors_ = 0;
  return file_.Open(io, PathOf(1), platform::OpenMode::Write) ? kVobOk : kVobCannotCreate;
}

Code VobWriter::Write(const uint8_t* packs, size_t bytes) {
  // Zero bytes succeed without touching the file.
  return bytes == 0 || file_.Write(packs, bytes) ? kVobOk : kVobWriteError;
}

Code VobWriter::NextFile() {
  if (!file_.Close()) return kVobWriteError;
  // The VOBU table and the pointer update know files 1–9 only.
  if (file_no_ >= kMaxVobFiles) return kVobTooLarge;
  ++file_no_;
  file_sectors_ = 0;
  if (!file_.Open(*io_, PathOf(file_no_), platform::OpenMode::Write)) return kVobCannotCreate;
  return kVobOk;
}

Code VobWriter::RewriteNavPack(const uint8_t* nav, int sector, int file_no) {
  // With a limit of 1000 sectors, sector 1005 is pack 5 of its file, at byte 10240.
  const uint64_t offset =
      static_cast<uint64_t>(OffsetInFile(sector, max_file_sectors_)) * kPackSize;
  if (file_no == file_no_) {
    // Write continues at the current position, so without the seek back to this end the next packs
    // would overwrite earlier ones.
    const long long end = file_.Size();
    if (end < 0 || !file_.Seek(offset) || !file_.Write(nav, kPackSize) ||
        !file_.Seek(static_cast<uint64_t>(end)))
      return kVobWriteError;
    return kVobOk;
  }
  // The VOBU began in the file before the split.
  platform::File f;
  if (!f.Open(*io_, PathOf(file_no), platform::OpenMode::ReadWrite) || !f.Seek(offset) ||
      !f.Write(nav, kPackSize)) {
    f.Close();
    return kVobWriteError;
  }
  return f.Close() ? kVobOk : kVobWriteError;
}

Code VobWriter::Finish() {
  if (!file_.Close()) return kVobWriteError;
  const std::string last = PathOf(file_no_);
  // An unknown size counts as 1, so only a file known to be empty is deleted.
  if (platform::FileSize(last).value_or(1) == 0) platform::DeleteFile(last);
  return kVobOk;
}

}  // namespace brisalto::vob
