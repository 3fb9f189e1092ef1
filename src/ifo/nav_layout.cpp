/*
 * Lays out a PGC command table in a buffer the caller owns, which must have room for the header
 * and every command.
 */
#include "ifo/nav_layout.h"

#include <cstring>

#include "platform/endian.h"

namespace brisalto::ifo {

size_t WriteCommandTable(uint8_t* p, size_t off, const std::vector<Command>& pre,
                         const std::vector<Command>& post) {
  size_t size = cmdt::kHeaderSize + cmdt::kCommandSize * (pre.size() + post.size());
  PutBe16(p, off + cmdt::kNrOfPre, static_cast<uint32_t>(pre.size()));
  PutBe16(p, off + cmdt::kNrOfPost, static_cast<uint32_t>(post.size()));
  PutBe16(p, off + cmdt::kNrOfCell, 0);
  // The end address is the last byte counted from the table's own start: three pre-commands and
  // one post-command make 40 bytes, so 39 is stored.
  PutBe16(p, off + cmdt::kEndAddress, static_cast<uint32_t>(size - 1));
  size_t at = off + cmdt::kHeaderSize;
  for (const std::vector<Command>* list : {&pre, &post}) {
    for (const Command& c : *list) {
      std::memcpy(p + at, c.data(), c.size());
      at += cmdt::kCommandSize;
    }
  }
  return size;
}

}  // namespace brisalto::ifo
