// Code page 437 as a PC colour text screen draws it: every one of the 256 codes is a glyph,
// the control codes included (0x18 is an up arrow on screen, not CAN).
#pragma once

#include <cstdint>

struct Cp437Glyph {
  char32_t Unicode;  // the glyph's standard Unicode equivalent
  char Ascii;        // a readable stand-in for terminals that cannot show Unicode
};

// One entry a line, its glyph in the comment; the columns are kept as they are.
// clang-format off
inline constexpr Cp437Glyph Cp437Glyphs[256] = {
    {0x0020, ' '},  // 00 (blank)
    {0x263A, 'o'},  // 01 ☺
    {0x263B, 'o'},  // 02 ☻
    {0x2665, 'v'},  // 03 ♥
    {0x2666, '+'},  // 04 ♦
    {0x2663, '+'},  // 05 ♣
    {0x2660, '+'},  // 06 ♠
    {0x2022, '*'},  // 07 •
    {0x25D8, '*'},  // 08 ◘
    {0x25CB, 'o'},  // 09 ○
    {0x25D9, 'o'},  // 0A ◙
    {0x2642, 'o'},  // 0B ♂
    {0x2640, 'o'},  // 0C ♀
    {0x266A, 'd'},  // 0D ♪
    {0x266B, 'd'},  // 0E ♫
    {0x263C, '*'},  // 0F ☼
    {0x25BA, '>'},  // 10 ►
    {0x25C4, '<'},  // 11 ◄
    {0x2195, '|'},  // 12 ↕
    {0x203C, '!'},  // 13 ‼
    {0x00B6, 'P'},  // 14 ¶
    {0x00A7, 'S'},  // 15 §
    {0x25AC, '-'},  // 16 ▬
    {0x21A8, '|'},  // 17 ↨
    {0x2191, '^'},  // 18 ↑
    {0x2193, 'v'},  // 19 ↓
    {0x2192, '>'},  // 1A →
    {0x2190, '<'},  // 1B ←
    {0x221F, 'L'},  // 1C ∟
    {0x2194, '-'},  // 1D ↔
    {0x25B2, '^'},  // 1E ▲
    {0x25BC, 'v'},  // 1F ▼
    {0x0020, ' '},  // 20  
    {0x0021, '!'},  // 21 !
    {0x0022, '"'},  // 22 "
    {0x0023, '#'},  // 23 #
    {0x0024, '$'},  // 24 $
    {0x0025, '%'},  // 25 %
    {0x0026, '&'},  // 26 &
    {0x0027, '\''},  // 27 '
    {0x0028, '('},  // 28 (
    {0x0029, ')'},  // 29 )
    {0x002A, '*'},  // 2A *
    {0x002B, '+'},  // 2B +
    {0x002C, ','},  // 2C ,
    {0x002D, '-'},  // 2D -
    {0x002E, '.'},  // 2E .
    {0x002F, '/'},  // 2F /
    {0x0030, '0'},  // 30 0
    {0x0031, '1'},  // 31 1
    {0x0032, '2'},  // 32 2
    {0x0033, '3'},  // 33 3
    {0x0034, '4'},  // 34 4
    {0x0035, '5'},  // 35 5
    {0x0036, '6'},  // 36 6
    {0x0037, '7'},  // 37 7
    {0x0038, '8'},  // 38 8
    {0x0039, '9'},  // 39 9
    {0x003A, ':'},  // 3A :
    {0x003B, ';'},  // 3B ;
    {0x003C, '<'},  // 3C <
    {0x003D, '='},  // 3D =
    {0x003E, '>'},  // 3E >
    {0x003F, '?'},  // 3F ?
    {0x0040, '@'},  // 40 @
    {0x0041, 'A'},  // 41 A
    {0x0042, 'B'},  // 42 B
    {0x0043, 'C'},  // 43 C
    {0x0044, 'D'},  // 44 D
    {0x0045, 'E'},  // 45 E
    {0x0046, 'F'},  // 46 F
    {0x0047, 'G'},  // 47 G
    {0x0048, 'H'},  // 48 H
    {0x0049, 'I'},  // 49 I
    {0x004A, 'J'},  // 4A J
    {0x004B, 'K'},  // 4B K
    {0x004C, 'L'},  // 4C L
    {0x004D, 'M'},  // 4D M
    {0x004E, 'N'},  // 4E N
    {0x004F, 'O'},  // 4F O
    {0x0050, 'P'},  // 50 P
    {0x0051, 'Q'},  // 51 Q
    {0x0052, 'R'},  // 52 R
    {0x0053, 'S'},  // 53 S
    {0x0054, 'T'},  // 54 T
    {0x0055, 'U'},  // 55 U
    {0x0056, 'V'},  // 56 V
    {0x0057, 'W'},  // 57 W
    {0x0058, 'X'},  // 58 X
    {0x0059, 'Y'},  // 59 Y
    {0x005A, 'Z'},  // 5A Z
    {0x005B, '['},  // 5B [
    {0x005C, '\\'},  // 5C backslash
    {0x005D, ']'},  // 5D ]
    {0x005E, '^'},  // 5E ^
    {0x005F, '_'},  // 5F _
    {0x0060, '`'},  // 60 `
    {0x0061, 'a'},  // 61 a
    {0x0062, 'b'},  // 62 b
    {0x0063, 'c'},  // 63 c
    {0x0064, 'd'},  // 64 d
    {0x0065, 'e'},  // 65 e
    {0x0066, 'f'},  // 66 f
    {0x0067, 'g'},  // 67 g
    {0x0068, 'h'},  // 68 h
    {0x0069, 'i'},  // 69 i
    {0x006A, 'j'},  // 6A j
    {0x006B, 'k'},  // 6B k
    {0x006C, 'l'},  // 6C l
    {0x006D, 'm'},  // 6D m
    {0x006E, 'n'},  // 6E n
    {0x006F, 'o'},  // 6F o
    {0x0070, 'p'},  // 70 p
    {0x0071, 'q'},  // 71 q
    {0x0072, 'r'},  // 72 r
    {0x0073, 's'},  // 73 s
    {0x0074, 't'},  // 74 t
    {0x0075, 'u'},  // 75 u
    {0x0076, 'v'},  // 76 v
    {0x0077, 'w'},  // 77 w
    {0x0078, 'x'},  // 78 x
    {0x0079, 'y'},  // 79 y
    {0x007A, 'z'},  // 7A z
    {0x007B, '{'},  // 7B {
    {0x007C, '|'},  // 7C |
    {0x007D, '}'},  // 7D }
    {0x007E, '~'},  // 7E ~
    {0x2302, '^'},  // 7F ⌂
    {0x00C7, 'C'},  // 80 Ç
    {0x00FC, 'u'},  // 81 ü
    {0x00E9, 'e'},  // 82 é
    {0x00E2, 'a'},  // 83 â
    {0x00E4, 'a'},  // 84 ä
    {0x00E0, 'a'},  // 85 à
    {0x00E5, 'a'},  // 86 å
    {0x00E7, 'c'},  // 87 ç
    {0x00EA, 'e'},  // 88 ê
    {0x00EB, 'e'},  // 89 ë
    {0x00E8, 'e'},  // 8A è
    {0x00EF, 'i'},  // 8B ï
    {0x00EE, 'i'},  // 8C î
    {0x00EC, 'i'},  // 8D ì
    {0x00C4, 'A'},  // 8E Ä
    {0x00C5, 'A'},  // 8F Å
    {0x00C9, 'E'},  // 90 É
    {0x00E6, 'e'},  // 91 æ
    {0x00C6, 'E'},  // 92 Æ
    {0x00F4, 'o'},  // 93 ô
    {0x00F6, 'o'},  // 94 ö
    {0x00F2, 'o'},  // 95 ò
    {0x00FB, 'u'},  // 96 û
    {0x00F9, 'u'},  // 97 ù
    {0x00FF, 'y'},  // 98 ÿ
    {0x00D6, 'O'},  // 99 Ö
    {0x00DC, 'U'},  // 9A Ü
    {0x00A2, 'c'},  // 9B ¢
    {0x00A3, 'L'},  // 9C £
    {0x00A5, 'Y'},  // 9D ¥
    {0x20A7, 'P'},  // 9E ₧
    {0x0192, 'f'},  // 9F ƒ
    {0x00E1, 'a'},  // A0 á
    {0x00ED, 'i'},  // A1 í
    {0x00F3, 'o'},  // A2 ó
    {0x00FA, 'u'},  // A3 ú
    {0x00F1, 'n'},  // A4 ñ
    {0x00D1, 'N'},  // A5 Ñ
    {0x00AA, 'a'},  // A6 ª
    {0x00BA, 'o'},  // A7 º
    {0x00BF, '?'},  // A8 ¿
    {0x2310, '-'},  // A9 ⌐
    {0x00AC, '-'},  // AA ¬
    {0x00BD, '%'},  // AB ½
    {0x00BC, '%'},  // AC ¼
    {0x00A1, '!'},  // AD ¡
    {0x00AB, '<'},  // AE «
    {0x00BB, '>'},  // AF »
    {0x2591, '.'},  // B0 ░
    {0x2592, ':'},  // B1 ▒
    {0x2593, '#'},  // B2 ▓
    {0x2502, '|'},  // B3 │
    {0x2524, '+'},  // B4 ┤
    {0x2561, '+'},  // B5 ╡
    {0x2562, '+'},  // B6 ╢
    {0x2556, '+'},  // B7 ╖
    {0x2555, '+'},  // B8 ╕
    {0x2563, '+'},  // B9 ╣
    {0x2551, '|'},  // BA ║
    {0x2557, '+'},  // BB ╗
    {0x255D, '+'},  // BC ╝
    {0x255C, '+'},  // BD ╜
    {0x255B, '+'},  // BE ╛
    {0x2510, '+'},  // BF ┐
    {0x2514, '+'},  // C0 └
    {0x2534, '+'},  // C1 ┴
    {0x252C, '+'},  // C2 ┬
    {0x251C, '+'},  // C3 ├
    {0x2500, '-'},  // C4 ─
    {0x253C, '+'},  // C5 ┼
    {0x255E, '+'},  // C6 ╞
    {0x255F, '+'},  // C7 ╟
    {0x255A, '+'},  // C8 ╚
    {0x2554, '+'},  // C9 ╔
    {0x2569, '+'},  // CA ╩
    {0x2566, '+'},  // CB ╦
    {0x2560, '+'},  // CC ╠
    {0x2550, '-'},  // CD ═
    {0x256C, '+'},  // CE ╬
    {0x2567, '+'},  // CF ╧
    {0x2568, '+'},  // D0 ╨
    {0x2564, '+'},  // D1 ╤
    {0x2565, '+'},  // D2 ╥
    {0x2559, '+'},  // D3 ╙
    {0x2558, '+'},  // D4 ╘
    {0x2552, '+'},  // D5 ╒
    {0x2553, '+'},  // D6 ╓
    {0x256B, '+'},  // D7 ╫
    {0x256A, '+'},  // D8 ╪
    {0x2518, '+'},  // D9 ┘
    {0x250C, '+'},  // DA ┌
    {0x2588, '#'},  // DB █
    {0x2584, '_'},  // DC ▄
    {0x258C, '#'},  // DD ▌
    {0x2590, '#'},  // DE ▐
    {0x2580, '"'},  // DF ▀
    {0x03B1, 'a'},  // E0 α
    {0x00DF, 'B'},  // E1 ß
    {0x0393, 'G'},  // E2 Γ
    {0x03C0, 'p'},  // E3 π
    {0x03A3, 'S'},  // E4 Σ
    {0x03C3, 's'},  // E5 σ
    {0x00B5, 'u'},  // E6 µ
    {0x03C4, 't'},  // E7 τ
    {0x03A6, 'F'},  // E8 Φ
    {0x0398, 'O'},  // E9 Θ
    {0x03A9, 'O'},  // EA Ω
    {0x03B4, 'd'},  // EB δ
    {0x221E, '8'},  // EC ∞
    {0x03C6, 'f'},  // ED φ
    {0x03B5, 'e'},  // EE ε
    {0x2229, 'n'},  // EF ∩
    {0x2261, '='},  // F0 ≡
    {0x00B1, '+'},  // F1 ±
    {0x2265, '>'},  // F2 ≥
    {0x2264, '<'},  // F3 ≤
    {0x2320, '|'},  // F4 ⌠
    {0x2321, '|'},  // F5 ⌡
    {0x00F7, '/'},  // F6 ÷
    {0x2248, '~'},  // F7 ≈
    {0x00B0, 'o'},  // F8 °
    {0x2219, '.'},  // F9 ∙
    {0x00B7, '.'},  // FA ·
    {0x221A, 'v'},  // FB √
    {0x207F, 'n'},  // FC ⁿ
    {0x00B2, '2'},  // FD ²
    {0x25A0, '*'},  // FE ■
    {0x00A0, ' '},  // FF no-break space
};
// clang-format on

constexpr char32_t Cp437ToUnicode(uint8_t code) { return Cp437Glyphs[code].Unicode; }
constexpr char Cp437ToAscii(uint8_t code) { return Cp437Glyphs[code].Ascii; }

// The code whose glyph is `unicode`, or -1 where code page 437 has none. A space is 0x20 (not
// the blank glyph of code 0) and a no-break space is 0xFF.
constexpr int Cp437FromUnicode(char32_t unicode) {
  for (int code = 1; code < 256; ++code) {
    if (Cp437Glyphs[code].Unicode == unicode) return code;
  }
  return -1;
}

// Writes the UTF-8 form of `unicode` (below U+10000, as every glyph here is) to `out` and
// returns how many bytes it took: 1 to 3.
constexpr int EncodeUtf8(char32_t unicode, char* out) {
  if (unicode < 0x80) {
    out[0] = static_cast<char>(unicode);
    return 1;
  }
  if (unicode < 0x800) {
    out[0] = static_cast<char>(0xC0 | (unicode >> 6));
    out[1] = static_cast<char>(0x80 | (unicode & 0x3F));
    return 2;
  }
  out[0] = static_cast<char>(0xE0 | (unicode >> 12));
  out[1] = static_cast<char>(0x80 | ((unicode >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (unicode & 0x3F));
  return 3;
}

// A code as text output shows it where there is no screen (standard output is a file or a
// pipe): a line break stays one, the codes that only move on a screen (7, 8, 13) give nothing,
// and every other code its glyph in UTF-8. Returns how many bytes it wrote to `out`: 0 to 3.
constexpr int PlainTextBytes(uint8_t code, char* out) {
  if (code == 7 || code == 8 || code == 13) return 0;
  if (code == 10) {
    out[0] = '\n';
    return 1;
  }
  return EncodeUtf8(Cp437ToUnicode(code), out);
}
