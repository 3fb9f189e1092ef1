// Playback by libdvdnav from first play, as a player does it: every cell it enters, with
// the title and chapter it reports there.
#pragma once

#include <dvdnav/dvdnav.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace brisalto::testing {

struct PlayedCell {
  int title = 0;
  int chapter = 0;
  int cell = 0;  // 1-based within the title's PGC
  bool operator==(const PlayedCell&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const PlayedCell& c) {
  return os << "{" << c.title << ", " << c.chapter << ", " << c.cell << "}";
}

// Plays `video_ts`; `enter(cell)` is called at every cell change in a title and stops
// the playback when it returns false. Playback also ends at its stop event, on an error
// or after 200,000 blocks.
template <class Enter>
void Play(const std::string& video_ts, Enter enter) {
  dvdnav_t* nav = nullptr;
  // dvdnav's status codes: DVDNAV_STATUS_OK is 1.
  if (dvdnav_open(&nav, video_ts.c_str()) != DVDNAV_STATUS_OK) {
    ADD_FAILURE() << "dvdnav_open failed";
    return;
  }
  std::vector<uint8_t> buf(DVD_VIDEO_LB_LEN);
  for (long blocks = 0; blocks < 200000; ++blocks) {
    int event = 0, len = 0;
    if (dvdnav_get_next_block(nav, buf.data(), &event, &len) != DVDNAV_STATUS_OK) break;
    if (event == DVDNAV_STOP) break;
    if (event == DVDNAV_STILL_FRAME) dvdnav_still_skip(nav);
    if (event == DVDNAV_WAIT) dvdnav_wait_skip(nav);
    if (event == DVDNAV_CELL_CHANGE) {
      auto* cc = reinterpret_cast<dvdnav_cell_change_event_t*>(buf.data());
      int32_t title = 0, part = 0;
      dvdnav_current_title_info(nav, &title, &part);
      if (title > 0 && !enter(PlayedCell{title, part, cc->cellN})) break;
    }
  }
  dvdnav_close(nav);
}

// A walk by libdvdnav, cell by cell, with the sectors read in each cell (its NAV packs
// included) and how the walk ended.
struct Walked {
  std::vector<PlayedCell> cells;
  std::vector<long> sectors;  // by entry of `cells`
  bool stopped = false;       // libdvdnav's stop event
  bool error = false;         // dvdnav_get_next_block failed
  std::string message;        // libdvdnav's error text
};

// Plays `video_ts` from first play, or, with `title` > 0, from that title as a viewer
// picks it (dvdnav_title_play before any block is read), until the stop event, an
// error, `max_cells` cells entered or 200,000 blocks.
inline Walked Walk(const std::string& video_ts, size_t max_cells, int title = 0) {
  Walked w;
  dvdnav_t* nav = nullptr;
  if (dvdnav_open(&nav, video_ts.c_str()) != DVDNAV_STATUS_OK) {
    ADD_FAILURE() << "dvdnav_open failed";
    w.error = true;
    return w;
  }
  if (title > 0 && dvdnav_title_play(nav, title) != DVDNAV_STATUS_OK) {
    w.error = true;
    w.message = dvdnav_err_to_string(nav);
    dvdnav_close(nav);
    return w;
  }
  std::vector<uint8_t> buf(DVD_VIDEO_LB_LEN);
  for (long blocks = 0; blocks < 200000; ++blocks) {
    int event = 0, len = 0;
    if (dvdnav_get_next_block(nav, buf.data(), &event, &len) != DVDNAV_STATUS_OK) {
      w.error = true;
      w.message = dvdnav_err_to_string(nav);
      break;
    }
    if (event == DVDNAV_STOP) {
      w.stopped = true;
      break;
    }
    if (event == DVDNAV_STILL_FRAME) dvdnav_still_skip(nav);
    if (event == DVDNAV_WAIT) dvdnav_wait_skip(nav);
    if ((event == DVDNAV_BLOCK_OK || event == DVDNAV_NAV_PACKET) && !w.sectors.empty())
      ++w.sectors.back();
    if (event == DVDNAV_CELL_CHANGE) {
      auto* cc = reinterpret_cast<dvdnav_cell_change_event_t*>(buf.data());
      int32_t t = 0, part = 0;
      dvdnav_current_title_info(nav, &t, &part);
      if (t <= 0) continue;
      if (w.cells.size() == max_cells) break;
      w.cells.push_back(PlayedCell{t, part, cc->cellN});
      w.sectors.push_back(0);
    }
  }
  dvdnav_close(nav);
  return w;
}

// The titles played, in order: a title counts each time playback enters its first cell.
// Stops after `limit` title starts or at the end.
inline std::vector<int> PlayOrder(const std::string& video_ts, size_t limit) {
  std::vector<int> order;
  Play(video_ts, [&](const PlayedCell& c) {
    if (c.cell == 1) order.push_back(c.title);
    return order.size() < limit;
  });
  return order;
}

}  // namespace brisalto::testing
