// Line constants: the display lines as the program carries them, each a length byte
// followed by code page 437 characters, encoded by the compiler from UTF-8 text that reads like
// the screen it becomes.
//
//   Line<u8"        Dark Forces is ...">     padded with spaces to 80 characters
//   Line79<u8"...">, Line81<u8"...">         padded to 79 or 81
//
// The text is a template argument, so the same literal at the same width names the same
// constant object wherever it is written: a repeated line costs nothing and is one constant.
// A character that code page 437 cannot show, broken UTF-8 or a text wider than its line stops
// the build; the compiler's note names one of the Text... functions below as the reason.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/cp437.h"

// The widest constant: one character more than a screen row, which loading cuts off.
inline constexpr int LineConstantCapacity = 81;

struct LineConstant {
  uint8_t Length;
  uint8_t Text[LineConstantCapacity];
};

// A UTF-8 string literal held by value, so that it can be a template argument.
template <size_t N>
struct FixedText {
  char8_t Data[N];

  consteval FixedText(const char8_t (&text)[N]) {
    for (size_t i = 0; i < N; ++i) Data[i] = text[i];
  }
};

// Never defined as constexpr on purpose: reaching one of them during encoding makes the
// constant ill-formed, and the compiler reports the call by this name.
void TextIsLongerThanItsLine();
void TextHasCharacterWithoutCp437Glyph();
void TextIsNotValidUtf8();
void LineWidthIsOutOfRange();

// Decodes the UTF-8 sequence at `text[at]`, advancing `at` past it. Only ever evaluated by the
// compiler; constexpr rather than consteval because clang 14 rejects an immediate call that
// passes a local by reference.
template <size_t N>
constexpr char32_t DecodeUtf8(const FixedText<N>& text, size_t& at) {
  const auto byte = [&](size_t i) -> char32_t {
    if (i >= N - 1) TextIsNotValidUtf8();
    return static_cast<unsigned char>(text.Data[i]);
  };
  const char32_t lead = byte(at);
  int followers = 0;
  char32_t unicode = 0;
  if (lead < 0x80) {
    unicode = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    followers = 1;
    unicode = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    followers = 2;
    unicode = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    followers = 3;
    unicode = lead & 0x07;
  } else {
    TextIsNotValidUtf8();
  }
  for (int k = 1; k <= followers; ++k) {
    const char32_t next = byte(at + k);
    if ((next & 0xC0) != 0x80) TextIsNotValidUtf8();
    unicode = (unicode << 6) | (next & 0x3F);
  }
  at += 1 + followers;
  return unicode;
}

// Printable ASCII sits at its own code in code page 437; taking it straight from there spares
// the table search for nearly every character, which keeps clang's compile time down.
constexpr int Cp437CodeOf(char32_t unicode) {
  const bool printableAscii = unicode >= 0x20 && unicode < 0x7F;
  if (printableAscii && Cp437ToUnicode(static_cast<uint8_t>(unicode)) == unicode) {
    return static_cast<int>(unicode);
  }
  return Cp437FromUnicode(unicode);
}

template <FixedText S, int Width>
consteval LineConstant EncodeLine() {
  if (Width < 0 || Width > LineConstantCapacity) LineWidthIsOutOfRange();
  LineConstant line{};
  int count = 0;
  // The literal's last char8_t is its terminating zero.
  for (size_t at = 0; at < sizeof(S.Data) - 1;) {
    const int code = Cp437CodeOf(DecodeUtf8(S, at));
    if (code < 0) TextHasCharacterWithoutCp437Glyph();
    if (count == Width) TextIsLongerThanItsLine();
    line.Text[count++] = static_cast<uint8_t>(code);
  }
  while (count < Width) line.Text[count++] = ' ';
  line.Length = static_cast<uint8_t>(Width);
  return line;
}

template <FixedText S, int Width = 80>
inline constexpr LineConstant Line = EncodeLine<S, Width>();

template <FixedText S>
inline constexpr const LineConstant& Line79 = Line<S, 79>;

template <FixedText S>
inline constexpr const LineConstant& Line81 = Line<S, 81>;
