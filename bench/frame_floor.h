// The floor: what bringing a terminal from one reader screen to the next costs at the least
// with sequences every VT100-class terminal knows. It is built as real bytes, so that the bench
// can feed them to a terminal emulator and show that they do make the screen (floor_check.h).
//
// The encoding:
//  - only cells whose glyph changes are sent, as UTF-8 (a blank costs one space);
//  - the cursor is moved with cursor position (CSI r;c H, the row or column left out where it is
//    1), cursor forward and backward (CSI n C, CSI n D), CR and LF, whichever is shortest; an
//    unchanged gap inside a row is rewritten when that is shorter than jumping over it;
//  - a row whose new tail is blank may end with erase in line (CSI K, 3 bytes) instead;
//  - when the pane moves, the terminal's scrolling may move it: the scroll region (rows 2 to 24,
//    set once by the first screen) plus one index (LF) or reverse index (ESC M) per line, the
//    cursor put first where the incoming line's text starts; the newly visible lines are then
//    drawn on blank rows. Or the whole pane is blanked by 23 LFs and drawn anew. The shortest
//    of these and rewriting in place is taken;
//  - the frame ends with the cursor where the reader leaves it, just after the counter (row 1,
//    column 79): the pane is drawn first, the counter's changed digits last.
// Colours are not counted unless `WithColours` is set. Then each change of rendition costs its
// SGR sequence in the 16-colour form the bench's terminal gets (CSI 97;40 m and the like), the
// scroll and the erase take the pane's background first (they fill with the current one), and
// blank cells must show their own background.
#pragma once

#include <string>

#include "reader_screen.h"

namespace bench {

struct FloorOptions {
  bool WithColours = false;
};

// One key: the terminal shows `before` with the cursor at rest (and, with colours, the
// counter's rendition in force); afterwards it must show `after`. The pane's content moved up
// by `shift` lines (negative: down).
std::string KeyFloorBytes(const PcScreen& before, const PcScreen& after, int shift, FloorOptions options);

// The first full screen, from a terminal holding anything: erase it (CSI 2 J), set the scroll
// region the keys use (CSI 2;24 r), and draw every cell that is not blank.
std::string FirstScreenFloorBytes(const PcScreen& first, FloorOptions options);

}  // namespace bench
