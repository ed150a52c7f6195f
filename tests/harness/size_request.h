// The window-size request "CSI 8 ; rows ; columns t" (one of xterm's window operations), as the
// harness finds it in a program's output to play a terminal that grants it.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace harness {

struct SizeRequest {
  size_t End;  // just past the request's final byte
  int Rows;
  int Columns;
};

namespace size_request_detail {

enum class Match { Whole, Cut, None };

// Whether a request starts at `at`: whole, cut off by the end of `data`, or not at all.
// `request` is filled for a whole one.
inline Match MatchAt(std::string_view data, size_t at, SizeRequest& request) {
  constexpr std::string_view Introducer = "\x1b[8;";
  for (size_t k = 0; k < Introducer.size(); ++k) {
    if (at + k == data.size()) return Match::Cut;
    if (data[at + k] != Introducer[k]) return Match::None;
  }
  size_t position = at + Introducer.size();
  int numbers[2] = {0, 0};
  for (int index = 0; index < 2; ++index) {
    size_t digits = 0;
    for (; position < data.size() && data[position] >= '0' && data[position] <= '9'; ++position, ++digits) {
      if (digits == 5) return Match::None;  // no window is that large
      numbers[index] = numbers[index] * 10 + (data[position] - '0');
    }
    if (position == data.size()) return Match::Cut;
    if (digits == 0 || data[position] != (index == 0 ? ';' : 't')) return Match::None;
    ++position;
  }
  request = {position, numbers[0], numbers[1]};
  return Match::Whole;
}

}  // namespace size_request_detail

// The first whole request in `data` that starts at `from` or later.
inline std::optional<SizeRequest> FindSizeRequest(std::string_view data, size_t from = 0) {
  for (size_t at = data.find('\x1b', from); at != std::string_view::npos; at = data.find('\x1b', at + 1)) {
    SizeRequest request{};
    if (size_request_detail::MatchAt(data, at, request) == size_request_detail::Match::Whole) return request;
  }
  return std::nullopt;
}

// How many bytes at the end of `data` may be the start of a request whose rest has not been
// read yet: they are kept back until it has, so the request is acted on whole.
inline size_t UnfinishedSizeRequestTail(std::string_view data) {
  const size_t at = data.rfind('\x1b');
  if (at == std::string_view::npos) return 0;
  SizeRequest request{};
  return size_request_detail::MatchAt(data, at, request) == size_request_detail::Match::Cut ? data.size() - at : 0;
}

}  // namespace harness
