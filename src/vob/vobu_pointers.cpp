#include "vob/vobu_pointers.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "vob/pack.h"
#include "vob/template_pack.h"
#include "vob/vobu_sri.h"

namespace brisalto::vob {

namespace {

class PointerUpdate {
 public:
  PointerUpdate(const platform::Job& job, const VobuTable& vobu, const std::string& folder,
                int max_file_sectors, int title)
      : job_(job),
        vt_(vobu),
        folder_(folder),
        max_file_sectors_(max_file_sectors),
        title_(title),
        // Not zeroed: a slot is only used once its NAV pack has been read into it. A
        // title of fewer VOBUs than the ring has slots needs only as many.
        ring_(new uint8_t[static_cast<size_t>(std::clamp(vobu.VobuCount, 0, kNavRingSlots)) *
                          kPackSize]),
        times_(kNavRingSlots) {}

  PointersResult Run();

 private:
  uint8_t* Slot(int v) { return ring_.get() + static_cast<size_t>(v % kNavRingSlots) * kPackSize; }
  // File number and byte offset of VOBU v's NAV pack; false when the table is not sound.
  bool Locate(int v, int& file_no, uint64_t& offset) const;
  bool OpenFile(int file_no);
  bool Read(int v);
  bool WriteBack(int v);
  bool CloseAll();
  void Update(int j);

  const platform::Job& job_;
  const VobuTable& vt_;
  const std::string& folder_;
  int max_file_sectors_;
  int title_;
  std::unique_ptr<uint8_t[]> ring_;
  std::vector<uint32_t> times_;  // SCR base (bits 29–0) of the NAV pack in each slot
  std::array<platform::File, kMaxVobFiles + 1> files_;  // by VOB file number, 0 unused
  int write_file_ = 0;
  int loaded_first_ = 0;  // VOBUs loaded_first_ … loaded_last_ are in the ring
  int loaded_last_ = -1;
};

bool PointerUpdate::Locate(int v, int& file_no, uint64_t& offset) const {
  file_no = vt_.VobuFileNo[v];
  const int64_t max = max_file_sectors_;
  const int64_t in_file = static_cast<int64_t>(vt_.VobuSector[v]) - (file_no - 1) * max;
  if (file_no < 1 || file_no > kMaxVobFiles || in_file < 0 || in_file >= max) return false;
  offset = static_cast<uint64_t>(in_file) * kPackSize;
  return true;
}

bool PointerUpdate::OpenFile(int file_no) {
  if (files_[file_no].IsOpen()) return true;
  std::string path = folder_ + VobFileName(title_ + 1, file_no);
  return files_[file_no].Open(job_.io, path, platform::OpenMode::ReadWrite);
}

bool PointerUpdate::Read(int v) {
  int file_no;
  uint64_t offset;
  if (!Locate(v, file_no, offset) || !OpenFile(file_no)) return false;
  platform::File& f = files_[file_no];
  uint8_t* p = Slot(v);
  if (!f.Seek(offset) || f.Read(p, kPackSize) != kPackSize) return false;
  // Only a NAV pack (pack header and system header) is ever rewritten.
  if (!tpl::IsPackStart(p) || !tpl::HasSystemHeader(p)) return false;
  times_[v % kNavRingSlots] = ReadScrBase30(p);
  loaded_last_ = v;
  return true;
}

bool PointerUpdate::WriteBack(int v) {
  int file_no;
  uint64_t offset;
  if (!Locate(v, file_no, offset)) return false;
  if (file_no != write_file_) {
    // The reader is ahead: every file before this one is done with.
    if (write_file_ != 0 && !files_[write_file_].Close()) return false;
    write_file_ = file_no;
  }
  if (!OpenFile(file_no)) return false;
  platform::File& f = files_[file_no];
  if (!f.Seek(offset) || !f.Write(Slot(v), kPackSize)) return false;
  loaded_first_ = v + 1;
  return true;
}

bool PointerUpdate::CloseAll() {
  bool ok = true;
  for (platform::File& f : files_)
    if (!f.Close()) ok = false;
  return ok;
}

void PointerUpdate::Update(int j) {
  UpdateNavPointers(VobuLayoutView::Of(vt_, times_, loaded_first_, loaded_last_), j, Slot(j));
}

PointersResult PointerUpdate::Run() {
  const int count = vt_.VobuCount;
  platform::Progress& progress = job_.progress;
  auto report = [&](int read) {
    progress.Report(static_cast<uint64_t>(read), static_cast<uint64_t>(count),
                    platform::BarColor::Cyan);
  };
  auto fail = [&] {
    CloseAll();
    return PointersResult::Failed;
  };

  for (int i = 0; i < kNavRingSlots && i < count; ++i) {
    if (!Read(i)) return fail();
    report(i + 1);
  }
  for (int j = 0; j < count; ++j) {
    progress.Pump();
    if (job_.cancel) {
      CloseAll();
      return PointersResult::Cancelled;
    }
    Update(j);
    if (j >= kNavRingReach && !WriteBack(j - kNavRingReach)) return fail();
    // While the first ring fill still holds it, VOBU j + 480 is in memory already.
    int ahead = j + kNavRingReach;
    if (ahead < count && ahead > loaded_last_) {
      if (!Read(ahead)) return fail();
      report(ahead + 1);
    }
  }
  for (int v = loaded_first_; v < count; ++v)
    if (!WriteBack(v)) return fail();
  return CloseAll() ? PointersResult::Ok : PointersResult::Failed;
}

}  // namespace

PointersResult UpdateVobuPointers(const platform::Job& job, const VobuTable& vobu,
                                  const std::string& output_folder, int max_file_sectors,
                                  int title) {
  PointerUpdate update(job, vobu, output_folder, max_file_sectors, title);
  return update.Run();
}

}  // namespace brisalto::vob
