#include "floor_check.h"

#include <vterm.h>

#include <memory>

#include "console/colours.h"
#include "console/cp437.h"
#include "frame_floor.h"
#include "reader_screen.h"

namespace bench {
namespace {

struct VTermDeleter {
  void operator()(VTerm* terminal) const { vterm_free(terminal); }
};

// Where the emulator differs from `screen`; empty when it shows it exactly.
std::string Difference(VTerm* terminal, const PcScreen& screen, bool colours) {
  VTermScreen* shown = vterm_obtain_screen(terminal);
  for (int row = 0; row < PcRows; ++row) {
    for (int column = 0; column < PcColumns; ++column) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(shown, VTermPos{row, column}, &cell);
      const PcCell& wanted = screen.Cells[row][column];
      const char32_t glyph = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
      const char32_t unicode = Cp437ToUnicode(wanted.Code);
      const bool blank = unicode == U' ' || unicode == U'\u00A0';
      bool same = blank ? (glyph == U' ' || glyph == U'\u00A0') : glyph == unicode;
      if (colours) {
        const int background = (wanted.Attribute >> 4) & 7;
        const int foreground = wanted.Attribute & 15;
        same = same && VTERM_COLOR_IS_INDEXED(&cell.bg) && cell.bg.indexed.idx == TerminalColour(background);
        same = same && (blank || (VTERM_COLOR_IS_INDEXED(&cell.fg) &&
                                  cell.fg.indexed.idx == TerminalColour(foreground & 7) + (foreground & 8)));
      }
      if (!same) return "row " + std::to_string(row + 1) + " column " + std::to_string(column + 1);
    }
  }
  VTermPos cursor;
  vterm_state_get_cursorpos(vterm_obtain_state(terminal), &cursor);
  if (cursor.row != 0 || cursor.col != CursorRestColumn - 1) return "the cursor";
  return {};
}

void Feed(VTerm* terminal, const std::string& bytes) { vterm_input_write(terminal, bytes.data(), bytes.size()); }

std::vector<std::string> Check(const std::vector<KeyKind>& script, bool colours) {
  std::vector<std::string> problems;
  const char* mode = colours ? "the floor with colours" : "the floor";
  std::unique_ptr<VTerm, VTermDeleter> terminal(vterm_new(PcRows, PcColumns));
  vterm_set_utf8(terminal.get(), 1);
  vterm_screen_reset(vterm_obtain_screen(terminal.get()), 1);
  // The reader turns autowrap off before anything else; the shell's text is on the screen.
  Feed(terminal.get(), "\x1b[?7l\x1b[44;93mthe shell was here\r\n$ folianto\r\n");
  ReaderScreen reader;
  Feed(terminal.get(), FirstScreenFloorBytes(reader.Screen(), {colours}));
  if (const std::string where = Difference(terminal.get(), reader.Screen(), colours); !where.empty()) {
    problems.push_back(std::string(mode) + " of the first screen is wrong at " + where);
    return problems;
  }
  const TextLayout layout = ReaderLayout();
  for (size_t k = 0; k < script.size(); ++k) {
    const PcScreen before = reader.Screen();
    const int from = reader.TopLine();
    reader.ShowTopLine(layout.TopLineAfter(from, script[k]));
    Feed(terminal.get(), KeyFloorBytes(before, reader.Screen(), reader.TopLine() - from, {colours}));
    if (const std::string where = Difference(terminal.get(), reader.Screen(), colours); !where.empty()) {
      problems.push_back(std::string(mode) + " of key " + std::to_string(k + 1) + " (" + KeyKindName(script[k]) +
                         ") is wrong at " + where);
      return problems;
    }
  }
  return problems;
}

}  // namespace

std::vector<std::string> CheckFloorBytes(const std::vector<KeyKind>& script) {
  std::vector<std::string> problems = Check(script, false);
  for (std::string& problem : Check(script, true)) problems.push_back(std::move(problem));
  return problems;
}

}  // namespace bench
