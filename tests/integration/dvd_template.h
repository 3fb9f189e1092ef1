// Templates made without this program: ffmpeg encodes a moving test picture as MPEG-2
// beside 48 kHz 16-bit stereo LPCM into DVD program streams, and dvdauthor authors them
// as the VOBs of one PGC into a VIDEO_TS.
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

// Writes the pieces and `dir`/dvd/VIDEO_TS (the template is VTS_01_1.VOB there) with a
// `size` ("720x480") picture at a constant 7 Mbit/s. Empty on success, else what failed.
inline std::string MakeDvdauthorTemplate(const std::string& dir, const std::string& size,
                                         const std::vector<TemplatePiece>& pieces) {
  if (!HaveTool("ffmpeg") || !HaveTool("dvdauthor"))
    return "ffmpeg and dvdauthor are needed (scripts/install-deps)";
  std::string xml = "<dvdauthor dest=\"dvd\"><vmgm/><titleset><titles><pgc>\n";
  for (size_t i = 0; i < pieces.size(); ++i) {
    const std::string name = "piece" + std::to_string(i + 1) + ".mpg";
    const std::string seconds = std::to_string(pieces[i].seconds);
    const std::string tone = std::to_string(440 + 110 * i);
    std::string err;
    int rc = RunCommand(
        "ffmpeg -nostdin -hide_banner -loglevel fatal -y -f lavfi -i testsrc=size=" + size +
            ":rate=30000/1001:duration=" + seconds + " -f lavfi -i sine=frequency=" + tone +
            ":sample_rate=48000:duration=" + seconds +
            " -ac 2 -c:v mpeg2video -pix_fmt yuv420p -b:v 7000k -minrate 7000k"
            " -maxrate 7000k -bufsize 1835k -g 15 -aspect 4:3 -c:a pcm_s16be -f dvd " +
            Quote(dir + name),
        nullptr, &err);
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
