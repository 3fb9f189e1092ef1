/*
 * Makes a disc image of a finished volume by running an external program on a temporary folder of
 * links. WriteIsoImage first checks the request and asks before replacing an image, then stages
 * the links and hands the program an open temporary file to write to. Only after a clean exit, a
 * sync and a close is that file renamed to the image's name, so a failed or cancelled run leaves
 * an older image as it was. The volume id helpers turn an album name into an id that the same
 * check accepts.
 */
#include "app/iso_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/json_report.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/replace_file.h"
#include "platform/run_program.h"
#include "text/messages.h"

namespace brisalto::app {

namespace {

// The temporary folder genisoimage reads: a VIDEO_TS folder with a link to each
// information and VOB file of the volume, and an empty AUDIO_TS. Removed again when this
// goes.
class Staging {
 public:
  bool Make(const std::string& volume_folder) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/brisalto-iso-XXXXXX";
    if (!::mkdtemp(pattern.data())) return false;
    // Set before the subfolders are made, so that the destructor also clears up when one of the
    // later steps fails.
    dir_ = pattern;
    if (::mkdir((dir_ + "/VIDEO_TS").c_str(), 0700) != 0 ||
        ::mkdir((dir_ + "/AUDIO_TS").c_str(), 0700) != 0)
      return false;
    const std::string from = platform::EnsureTrailingSlash(volume_folder);
    for (const WrittenFile& f : VolumeFiles(from)) {
      const std::string link = dir_ + "/VIDEO_TS/" + f.name;
      if (::symlink((from + f.name).c_str(), link.c_str()) != 0) return false;
      links_.push_back(link);
    }
    return true;
  }
  ~Staging() {
    if (dir_.empty()) return;
    // The links go first, since rmdir removes only empty folders. unlink takes away the link
    // itself, not the volume's file behind it.
    for (const std::string& link : links_) ::unlink(link.c_str());
    ::rmdir((dir_ + "/VIDEO_TS").c_str());
    ::rmdir((dir_ + "/AUDIO_TS").c_str());
    ::rmdir(dir_.c_str());
  }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
  std::vector<std::string> links_;
};

// genisoimage's progress lines: " 12.34% done, estimate finish …".
bool ParsePercent(const std::string& line, double& percent) {
  const size_t at = line.find("% done");
  if (at == std::string::npos) return false;
  char* end = nullptr;
  // strtod skips the leading blanks and stops at the "%", so " 12.34% done" gives 12.34. A line
  // that does not begin with a number leaves `end` at its start and is no progress line.
  percent = std::strtod(line.c_str(), &end);
  return end && end != line.c_str();
}

IsoReport Outcome(IsoOutcome outcome, std::string message) {
  IsoReport r;
  r.outcome = outcome;
  r.message = std::move(message);
  return r;
}

}  // namespace

bool ValidVolumeId(const std::string& id) {
  // One to 32 characters. Lower case is refused here, not folded; VolumeIdOf does the folding.
  if (id.empty() || id.size() > 32) return false;
  for (char c : id)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

std::string VolumeIdOf(const std::string& album) {
  std::string id;
  bool gap = false;
  for (char c : album) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      // A run of other characters becomes a single "_", and only once a letter or digit follows,
      // so none stands at the start or the end. "Live: Part 2" gives "LIVE_PART_2". The bytes of a
      // non-ASCII letter count as such a run too.
      if (gap && !id.empty()) id += '_';
      gap = false;
      id += c;
    } else {
      gap = true;
    }
  }
  // The cut can fall right after a "_", which is why the end is trimmed afterwards.
  if (id.size() > 32) id.resize(32);
  while (!id.empty() && id.back() == '_') id.pop_back();
  return id.empty() ? std::string(kDefaultVolumeId) : id;
}

std::string ProjectVolumeId(const Project& project) {
  // The first album that is not empty decides, even if nothing of it survives in VolumeIdOf and
  // the default id comes back.
  for (size_t n = 0; n < project.SRC_SrcFName.size(); ++n)
    if (!project.Names(n).album.empty()) return VolumeIdOf(project.Names(n).album);
  return kDefaultVolumeId;
}

std::string FindVolumeFolder(const std::string& folder) {
  const std::string dir = platform::EnsureTrailingSlash(folder);
  // The folder may be the volume itself or hold it as VIDEO_TS; the first is tried before the
  // second. The result ends in "/", and is empty when neither fits.
  if (platform::FileSize(dir + "VIDEO_TS.IFO") && !platform::IsDirectory(dir + "VIDEO_TS.IFO"))
    return dir;
  if (platform::FileSize(dir + "VIDEO_TS/VIDEO_TS.IFO")) return dir + "VIDEO_TS/";
  return {};
}

IsoReport WriteIsoImage(const IsoRequest& request, platform::Progress& progress,
                        const std::atomic<int>& cancel) {
  const text::Language lang = request.lang;
  auto say = [lang](text::Msg msg, std::initializer_list<std::string_view> fields) {
    return text::Fill(text::Text(msg, lang), fields);
  };
  if (!ValidVolumeId(request.volume_id))
    return Outcome(IsoOutcome::BadVolumeId, say(text::Msg::IsoBadVolumeId, {request.volume_id}));
  // The request must name the volume folder itself. For "/d" with the volume in "/d/VIDEO_TS", the
  // search answers "/d/VIDEO_TS/", which differs from "/d/", so the request is refused.
  if (FindVolumeFolder(request.volume_folder) !=
      platform::EnsureTrailingSlash(request.volume_folder))
    return Outcome(IsoOutcome::NoVolume, say(text::Msg::IsoNoVolume, {request.volume_folder}));
  const std::string& image = request.image_path;
  struct stat st {};
  // lstat looks at the name itself, so a link is refused with its own message even when it leads
  // to a regular file.
  if (::lstat(image.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return Outcome(IsoOutcome::ImageIsNotFile, S_ISLNK(st.st_mode)
                                                   ? say(text::Msg::IsoThroughLink, {image})
                                                   : say(text::Msg::IsoNotRegular, {image}));

  // Not over the volume: the image of a volume cannot replace one of its own files, and a
  // file left in its folder would be taken for one by the next image or build.
  const std::string from = platform::EnsureTrailingSlash(request.volume_folder);
  if (platform::SameFolder(platform::DirName(image), from) ||
      platform::EnsureTrailingSlash(platform::DirName(image)) == from ||
      platform::IsListedIn(image, from, [](const std::string&) { return true; }))
    return Outcome(IsoOutcome::ImageInVolume, say(text::Msg::IsoInVolume, {image}));
  if (::lstat(image.c_str(), &st) == 0) {
    // Without a prompter there is nobody to ask, and an existing image is kept.
    const bool replace =
        request.prompter && request.prompter->Ask(say(text::Msg::IsoReplaceQuestion, {image}));
    if (!replace) return Outcome(IsoOutcome::Declined, say(text::Msg::IsoNotReplaced, {image}));
  }

  // Lives until the function returns, so the links are there while the program runs and go away on
  // every way out.
  Staging staging;
  if (!staging.Make(request.volume_folder))
    return Outcome(IsoOutcome::Failed, say(text::Msg::IsoNoStaging, {std::strerror(errno)}));
  // The image goes to a file of our own, created exclusively (never through a link), and
  // reaches genisoimage as its descriptor 3.
  const std::string tmp = platform::TemporaryNameFor(image);
  ::unlink(tmp.c_str());
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0)
    return Outcome(IsoOutcome::Failed,
                   say(text::Msg::IsoCannotCreate, {tmp, std::strerror(errno)}));

  std::string last_error;
  progress.Open(std::string(text::Text(text::Msg::IsoProgress, lang)));
  const platform::ProgramRun run = platform::RunProgram(
      request.program,
      {"-dvd-video", "-udf", "-f", "-input-charset", "utf-8", "-V", request.volume_id, "-o",
       "/dev/fd/3", staging.dir()},
      [&](const std::string& line) {
        double percent = 0;
        if (ParsePercent(line, percent)) {
          // Hundredths of a percent out of 10000: 12.5 is reported as 1250.
          progress.Report(static_cast<uint64_t>(percent * 100), 10000, platform::BarColor::Blue);
        } else if (line.find("follow-links") == std::string::npos) {
          last_error = line;  // genisoimage's own words, the last of them kept
        }
      },
      [&] { progress.Pump(); }, cancel, fd);

  bool ok = run.started && !run.cancelled && run.exit_status == 0;
  if (ok) {
    // The last progress line may stop short of 100, so the bar is filled here.
    progress.Report(10000, 10000, platform::BarColor::Blue);
    // Synced before the rename, so that the image's name does not come to stand for data that has
    // not reached the disk.
    ok = ::fsync(fd) == 0;
    if (!ok) last_error = say(text::Msg::IsoCannotWrite, {std::strerror(errno)});
  }
  struct stat written {};
  // Read while the descriptor is still open. If it fails, the image still counts as done and the
  // report gives 0 bytes.
  const bool sized = ::fstat(fd, &written) == 0;
  // The close runs in any case, but its error is taken only when all went well before; an earlier
  // reason is not overwritten.
  if (::close(fd) != 0 && ok) {
    ok = false;
    last_error = say(text::Msg::IsoCannotWrite, {std::strerror(errno)});
  }
  progress.Close();
  // rename puts the new image in place of the old one in a single step.
  if (ok && ::rename(tmp.c_str(), image.c_str()) != 0) {
    ok = false;
    last_error = say(text::Msg::IsoCannotRename, {tmp, image, std::strerror(errno)});
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    // The causes are told apart in the order they can occur: not started, cancelled, ended with an
    // error. What remains is a failed sync, close or rename, whose message is already in
    // last_error.
    if (!run.started)
      return Outcome(
          IsoOutcome::ProgramMissing,
          run.start_errno == ENOENT
              ? say(text::Msg::IsoProgramMissing, {request.program})
              : say(text::Msg::IsoCannotStart, {request.program, std::strerror(run.start_errno)}));
    if (run.cancelled) return Outcome(IsoOutcome::Cancelled, say(text::Msg::IsoCancelled, {}));
    if (run.exit_status != 0) {
      // A positive status is the program's own exit code; a negative one is reported as an end by
      // a signal.
      const std::string ended =
          run.exit_status > 0 ? say(text::Msg::IsoExitStatus, {std::to_string(run.exit_status)})
                              : std::string(text::Text(text::Msg::IsoBySignal, lang));
      std::string failed = say(text::Msg::IsoProgramFailed, {request.program, ended});
      if (!last_error.empty()) (failed += ": ") += last_error;  // genisoimage's own words
      return Outcome(IsoOutcome::Failed, failed);
    }
    return Outcome(IsoOutcome::Failed, last_error);
  }
  IsoReport r = Outcome(IsoOutcome::Done, "");
  r.bytes = sized ? static_cast<uint64_t>(written.st_size) : 0;
  return r;
}

}  // namespace brisalto::app
