// A reader of the renderer's output that follows only the cursor and the background in force:
// enough to check what terminals that differ from libvterm would make of the same bytes.
#pragma once

#include <string>
#include <string_view>

// Follows the cursor through the renderer's output, and counts the erases and scrolls made while
// a background other than the terminal's own is in force: a terminal without bce (GNU screen by
// default) shows its own background there instead.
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
        if (row_ != Bottom() && row_ < rows_) {
          ++row_;
        } else if (row_ == Bottom()) {
          NoteErase();  // a line scrolls in
        }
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
  int ColouredErases() const { return colouredErases_; }
  // Past the last column, where a terminal of the second kind keeps it, counts as column + 1.
  int Column() const { return column_; }

 private:
  int Bottom() const { return bottom_ != 0 ? bottom_ : rows_; }
  int Top() const { return top_ != 0 ? top_ : 1; }
  int Clamp(int value, int low, int high) const { return value < low ? low : (value > high ? high : value); }
  int LastColumn() const { return column_ > columns_ ? columns_ : column_; }
  void NoteErase() {
    if (!defaultBackground_) ++colouredErases_;
  }

  void Rendition(const std::string& parameters) {
    size_t at = 0;
    if (parameters.empty()) defaultBackground_ = true;
    while (at <= parameters.size() && !parameters.empty()) {
      const size_t end = parameters.find(';', at);
      const int p = std::stoi(parameters.substr(at, end == std::string::npos ? std::string::npos : end - at));
      if (p == 0 || p == 49) defaultBackground_ = true;
      if ((p >= 40 && p <= 47) || (p >= 100 && p <= 107)) defaultBackground_ = false;
      int skip = 0;
      if (p == 38 || p == 48) {
        if (p == 48) defaultBackground_ = false;
        skip = parameters.compare(end + 1, 2, "5;") == 0 ? 2 : 4;
      }
      if (end == std::string::npos) break;
      at = end + 1;
      for (; skip > 0; --skip) {
        at = parameters.find(';', at);
        if (at == std::string::npos) return;
        ++at;
      }
    }
  }

  size_t Escape(std::string_view bytes, size_t at) {
    if (at + 1 >= bytes.size()) return at;
    const char kind = bytes[at + 1];
    if (kind == 'M') {
      if (row_ != Top() && row_ > 1) {
        --row_;
      } else if (row_ == Top()) {
        NoteErase();
      }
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
    if (final == 'm') {
      Rendition(parameters);
      return end;
    }
    if (final == 'K' || final == 'X' || final == 'J' || final == 'L' || final == 'M' || final == 'S' || final == 'T' ||
        final == '@' || final == 'P') {
      NoteErase();
    }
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
      case 'A':
        row_ = Clamp(row_ - count, 1, rows_);
        column_ = LastColumn();
        break;
      case 'B':
        row_ = Clamp(row_ + count, 1, rows_);
        column_ = LastColumn();
        break;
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
  bool defaultBackground_ = false;  // not known at first
  int colouredErases_ = 0;
};
