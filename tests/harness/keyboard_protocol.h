// The part of a terminal with the progressive keyboard enhancement protocol (kitty's) that
// libvterm lacks: it answers the query "CSI ? u" and keeps the stack of flags a program pushes
// ("CSI > flags u") and pops ("CSI < count u"). The sequences are taken out of the output, as
// such a terminal consumes them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace harness {

class KeyboardProtocol {
 public:
  // Passes `output` on to `pass` with the protocol's sequences taken out; a reply goes to
  // `reply` at the point of its query, so that it comes before the answers to later queries.
  // A sequence cut off at the end of `output` is held until the next call.
  void Filter(std::string_view output, const std::function<void(std::string_view)>& pass,
              const std::function<void(std::string_view)>& reply);

  int Flags() const { return stack_.empty() ? 0 : stack_.back(); }
  int Depth() const { return static_cast<int>(stack_.size()); }
  int Queries() const { return queries_; }

 private:
  void Act(char marker, int number, bool hasNumber, const std::function<void(std::string_view)>& reply);

  std::string held_;  // an escape sequence begun at the end of the last output
  std::vector<int> stack_;
  int queries_ = 0;
};

}  // namespace harness
