// Templates made without this program: ffmpeg encodes a moving test picture as MPEG-2
// beside 48 kHz 16-bit stereo LPCM into DVD program streams (or into elementary streams
// that mplex multiplexes), and dvdauthor authors them as the VOBs of one PGC into a
// VIDEO_TS.
#pragma once

#include <string>
#include <vector>

#include "support/test_support.h"

namespace brisalto::testing {

// One program stream of the template: `seconds` of testsrc with a tone, and the chapter
// times dvdauthor starts cells at ("0,4"; empty for one cell).
struct TemplatePiece {
  double seconds;
  std::string chapters;
};

inline bool HaveTool(const char* name) {
  return RunCommand(std::string("command -v ") + name) == 0;
}

enum class TemplateMuxer {
  Ffmpeg,  // ffmpeg's DVD muxer: a constant 7 Mbit/s picture, audio in every VOBU
  Mplex,   // mplex -f 8: a variable 1 Mbit/s picture of 6-frame GOPs; mplex sends the
           // audio ahead, so VOBUs near the start of each piece carry no LPCM
};

// Writes the pieces and `dir`/dvd/VIDEO_TS (the template is VTS_01_1.VOB there) with a
// `size` ("720x480") picture. Empty on success, else what failed.
inline std::string MakeDvdauthorTemplate(const std::string& dir, const std::string& size,
                                         const std::vector<TemplatePiece>& pieces,
                                         TemplateMuxer muxer = TemplateMuxer::Ffmpeg) {
  if (!HaveTool("ffmpeg") || !HaveTool("dvdauthor"))
    return "ffmpeg and dvdauthor are needed (scripts/install-deps)";
  if (muxer == TemplateMuxer::Mplex && !HaveTool("mplex"))
    return "mplex is needed (scripts/install-deps)";
  std::string xml = "<dvdauthor dest=\"dvd\"><vmgm/><titleset><titles><pgc>\n";
  for (size_t i = 0; i < pieces.size(); ++i) {
    const std::string name = "piece" + std::to_string(i + 1) + ".mpg";
    const std::string seconds = std::to_string(pieces[i].seconds);
    const std::string tone = std::to_string(440 + 110 * i);
    const std::string picture =
        "ffmpeg -nostdin -hide_banner -loglevel fatal -y -f lavfi -i "
        "testsrc=size=" +
        size + ":rate=30000/1001:duration=" + seconds;
    const std::string sound = " -f lavfi -i sine=frequency=" + tone +
                              ":sample_rate=48000:duration=" + seconds + " -ac 2 -c:a pcm_s16be";
    std::string err;
    int rc;
    if (muxer == TemplateMuxer::Ffmpeg) {
      rc = RunCommand(picture + sound +
                          " -c:v mpeg2video -pix_fmt yuv420p -b:v 7000k -minrate 7000k"
                          " -maxrate 7000k -bufsize 1835k -g 15 -aspect 4:3 -f dvd " +
                          Quote(dir + name),
                      nullptr, &err);
    } else {
      const std::string video = dir + "piece" + std::to_string(i + 1) + ".m2v";
      const std::string audio = dir + "piece" + std::to_string(i + 1) + ".lpcm";
      rc = RunCommand(picture +
                          " -c:v mpeg2video -pix_fmt yuv420p -b:v 1000k -maxrate 9000k"
                          " -bufsize 1835k -g 6 -aspect 4:3 -f mpeg2video " +
                          Quote(video),
                      nullptr, &err);
      if (rc == 0) {
        rc = RunCommand(
            "ffmpeg -nostdin -hide_banner -loglevel fatal -y" + sound + " -f s16be " + Quote(audio),
            nullptr, &err);
      }
      if (rc != 0) return "ffmpeg: " + err;
      if (RunCommand("mplex -v 0 -f 8 -L 48000:2:16 -o " + Quote(dir + name) + " " + Quote(video) +
                         " " + Quote(audio),
                     nullptr, &err) != 0)
        return "mplex: " + err;
    }
    if (rc != 0) return "ffmpeg: " + err;
    xml += "<vob file=\"" + name + "\"";
    if (!pieces[i].chapters.empty()) xml += " chapters=\"" + pieces[i].chapters + "\"";
    xml += "/>\n";
  }
  xml += "</pgc></titles></titleset></dvdauthor>\n";
  WriteText(dir + "template.xml", xml);
  std::string err;
  if (RunCommand("cd " + Quote(dir) + " && VIDEO_FORMAT=NTSC dvdauthor -x template.xml", nullptr,
                 &err) != 0)
    return "dvdauthor: " + err;
  return "";
}

}  // namespace brisalto::testing
