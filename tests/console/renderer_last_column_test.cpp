// With autowrap off, terminals disagree on where a glyph written in the last column leaves the
// cursor: on that column (xterm, urxvt, libvterm) or just past it (kitty, alacritty, mlterm,
// where a following "one left" lands on the last column). The renderer's output must put the
// cursor where the model has it in both kinds.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "console/renderer.h"

namespace {

// Follows only the cursor through the renderer's output.
class CursorTracker {
 public:
  CursorTracker(int rows, int columns, bool pastLastColumn)
      : rows_(rows), columns_(columns), pastLastColumn_(pastLastColumn) {}

  void Feed(std::string_view bytes) {
    for (size_t at = 0; at < bytes.size(); ++at) {
      const auto byte = static_cast<unsigned char>(bytes[at]);
      if (byte == 0x1B) {
        at = Escape(bytes, at);
      } else if (byte == '\r') {
        column_ = 1;
      } else if (byte == '\n') {
        if (row_ != Bottom() && row_ < rows_) ++row_;
      } else if (byte == '\a') {
      } else if ((byte & 0xC0) != 0x80 && byte >= 0x20) {
        // A glyph: UTF-8 continuation bytes take no column of their own.
        if (column_ < columns_) {
          ++column_;
        } else if (pastLastColumn_) {
          column_ = columns_ + 1;
        }
      }
    }
  }

  int Row() const { return row_; }
  // Past the last column, where a terminal of the second kind keeps it, counts as column + 1.
  int Column() const { return column_; }

 private:
  int Bottom() const { return bottom_ != 0 ? bottom_ : rows_; }
  int Top() const { return top_ != 0 ? top_ : 1; }
  int Clamp(int value, int low, int high) const { return value < low ? low : (value > high ? high : value); }
  int LastColumn() const { return column_ > columns_ ? columns_ : column_; }

  size_t Escape(std::string_view bytes, size_t at) {
    if (at + 1 >= bytes.size()) return at;
    const char kind = bytes[at + 1];
    if (kind == 'M') {
      if (row_ != Top() && row_ > 1) --row_;
      return at + 1;
    }
    if (kind == '7') {
      savedRow_ = row_;
      savedColumn_ = column_;
      return at + 1;
    }
    if (kind == '8') {
      row_ = savedRow_;
      column_ = savedColumn_;
      return at + 1;
    }
    if (kind != '[') return at + 1;
    size_t end = at + 2;
    while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) ++end;
    const std::string parameters(bytes.substr(at + 2, end - at - 2));
    const char final = end < bytes.size() ? bytes[end] : 0;
    if (!parameters.empty() && (parameters[0] == '?' || parameters[0] == '>' || parameters[0] == '<')) return end;
    int first = 0;
    int second = 0;
    const size_t semicolon = parameters.find(';');
    if (!parameters.empty() && parameters[0] != ';') first = std::stoi(parameters.substr(0, semicolon));
    if (semicolon != std::string::npos && semicolon + 1 < parameters.size()) {
      second = std::stoi(parameters.substr(semicolon + 1));
    }
    const int count = first == 0 ? 1 : first;
    switch (final) {
      case 'A': row_ = Clamp(row_ - count, 1, rows_); column_ = LastColumn(); break;
      case 'B': row_ = Clamp(row_ + count, 1, rows_); column_ = LastColumn(); break;
      case 'C': column_ = Clamp(LastColumn() + count, 1, columns_); break;
      case 'D': column_ = Clamp(column_ - count, 1, columns_); break;
      case 'G': column_ = Clamp(count, 1, columns_); break;
      case 'H':
        row_ = Clamp(count, 1, rows_);
        column_ = Clamp(second == 0 ? 1 : second, 1, columns_);
        break;
      case 'r':
        top_ = first;
        bottom_ = second;
        row_ = 1;
        column_ = 1;
        break;
      default: break;  // colours and erasing leave the cursor where it is
    }
    return end;
  }

  int rows_, columns_;
  bool pastLastColumn_;
  int row_ = 1;
  int column_ = 1;
  int top_ = 0;
  int bottom_ = 0;
  int savedRow_ = 1;
  int savedColumn_ = 1;
};

// The reader's screen with a title bar of 79 columns, the cursor after its counter.
void PaintBars(ScreenModel& model, int counter) {
  model.SetForeground(11);
  model.SetBackground(1);
  model.MoveCursor(1, 1);
  model.WriteText(std::string(79, '='));
  model.MoveCursor(1, 25);
  model.WriteText(std::string(79, '-'));
  model.MoveCursor(76, 1);
  model.WriteText(std::to_string(counter));
  model.SetBackground(0);
}

TEST(RendererLastColumn, TheCursorStandsAfterTheCounterInEitherKindOfTerminal) {
  for (const bool past : {false, true}) {
    for (const int rows : {24, 25, 30}) {
      CursorTracker terminal(rows, 80, past);
      ScreenModel model;
      model.Reset(1, rows, 0x07);
      TerminalView view;
      BeginInlineView(view, model, rows, 80, rows, 1);
      TerminalTraits traits;
      auto out = std::make_unique<ByteBuffer>();
      model.SetForeground(11);
      model.ClearScreen();
      for (int counter = 123; counter < 130; ++counter) {
        PaintBars(model, counter);
        // Column 80 of a text row changes too, as a 79-character line after a longer one does.
        model.PutCell(5, 79, counter % 2 ? 'x' : ' ', 0x0F);
        out->Clear();
        RenderFrame(model, view, traits, *out);
        terminal.Feed(out->View());
        EXPECT_EQ(terminal.Row(), 1) << (past ? "past" : "on") << " the last column, " << rows << " rows";
        EXPECT_EQ(terminal.Column(), 79) << (past ? "past" : "on") << " the last column, " << rows << " rows";
      }
    }
  }
}

TEST(RendererLastColumn, RandomFramesLeaveTheCursorWhereTheModelHasIt) {
  std::mt19937 random(2024);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  for (const bool past : {false, true}) {
    CursorTracker terminal(25, 80, past);
    ScreenModel model;
    model.Reset(1, 25, 0x07);
    TerminalView view;
    BeginInlineView(view, model, 25, 80, 25, 1);
    TerminalTraits traits;
    auto out = std::make_unique<ByteBuffer>();
    model.ClearScreen();
    for (int frame = 0; frame < 2000; ++frame) {
      for (int k = pick(1, 30); k > 0; --k) {
        model.PutCell(pick(0, 24), pick(70, 79), static_cast<uint8_t>(pick(32, 126)), static_cast<uint8_t>(pick(0, 127)));
      }
      model.MoveCursor(pick(70, 80), pick(1, 25));
      out->Clear();
      RenderFrame(model, view, traits, *out);
      terminal.Feed(out->View());
      ASSERT_EQ(terminal.Row(), model.CursorRow) << "frame " << frame << (past ? ", past" : ", on");
      ASSERT_EQ(terminal.Column(), model.CursorColumn) << "frame " << frame << (past ? ", past" : ", on");
    }
  }
}

}  // namespace
