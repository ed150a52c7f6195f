// The program's own texts, in code page 437 (0xFA middle dot, 0xB3 vertical bar, 0x18 and 0x19
// arrows).
#pragma once

inline constexpr char TitleLine[] = "Folianto v1.00 --- Coded by: Zephrondalix";
inline constexpr char CopyrightLine[] = "Copyright (c) 1995 Zephrondalix. All rights reserved.";
inline constexpr char IssueGreeting[] = "This is [KOVRALiS] Issue #5...";

// 79 characters, not 80: a character in column 80 of row 25 would scroll the whole screen.
inline constexpr char TitleBar[] =
    " ISSUE #05      .\xFA(  K    O    V    R    A    L    i    S  )\xFA.       Line: 000 ";
inline constexpr char KeyBar[] =
    " Folianto v1.00 --- Coded by: Zephrondalix \xB3 Use \x18/\x19/PgUp/PgDn to scroll text. ";
static_assert(sizeof TitleBar - 1 == 79);
static_assert(sizeof KeyBar - 1 == 79);
