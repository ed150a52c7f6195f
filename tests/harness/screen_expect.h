#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "terminal_session.h"

namespace harness {

// Row `row` reads `expected`, ignoring trailing spaces on both sides.
inline bool RowReads(const TerminalSession& session, int row, std::string_view expected) {
  return TrimTrailingSpaces(session.RowText(row)) == TrimTrailingSpaces(expected);
}

// The same as a condition for TerminalSession::WaitFor.
inline std::function<bool()> RowBecomes(const TerminalSession& session, int row, std::string expected) {
  return [&session, row, expected = std::move(expected)] { return RowReads(session, row, expected); };
}

// For EXPECT_TRUE: on failure shows the row as it is and the whole screen.
inline ::testing::AssertionResult RowIs(const TerminalSession& session, int row, std::string_view expected) {
  if (RowReads(session, row, expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "row " << row << " reads \"" << TrimTrailingSpaces(session.RowText(row))
                                       << "\", expected \"" << TrimTrailingSpaces(expected) << "\"\n"
                                       << session.ScreenDump();
}

}  // namespace harness
