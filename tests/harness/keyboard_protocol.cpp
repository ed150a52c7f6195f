#include "keyboard_protocol.h"

namespace harness {
namespace {

// The protocol's stack holds this many entries; pushing more drops the oldest.
constexpr size_t StackLimit = 8;

}  // namespace

void KeyboardProtocol::Act(char marker, int number, bool hasNumber,
                           const std::function<void(std::string_view)>& reply) {
  switch (marker) {
    case '?': {
      ++queries_;
      reply("\x1b[?" + std::to_string(Flags()) + "u");
      return;
    }
    case '>':
      if (stack_.size() == StackLimit) stack_.erase(stack_.begin());
      stack_.push_back(hasNumber ? number : 0);
      return;
    case '<':
      for (int k = hasNumber && number > 0 ? number : 1; k > 0 && !stack_.empty(); --k) stack_.pop_back();
      return;
    case '=':
      if (stack_.empty()) stack_.push_back(0);
      stack_.back() = number;
      return;
  }
}

void KeyboardProtocol::Filter(std::string_view output, const std::function<void(std::string_view)>& pass,
                              const std::function<void(std::string_view)>& reply) {
  std::string data = held_ + std::string(output);
  held_.clear();
  size_t passedUpTo = 0;
  size_t at = 0;
  while ((at = data.find('\x1b', at)) != std::string::npos) {
    // ESC [ marker digits... u, with the marker one of ? > < =
    size_t end = at + 1;
    if (end >= data.size()) break;
    if (data[end] != '[') {
      ++at;
      continue;
    }
    ++end;
    if (end >= data.size()) break;
    const char marker = data[end];
    if (marker != '?' && marker != '>' && marker != '<' && marker != '=') {
      ++at;
      continue;
    }
    ++end;
    int number = 0;
    bool hasNumber = false;
    while (end < data.size() && data[end] >= '0' && data[end] <= '9') {
      number = number * 10 + (data[end] - '0');
      hasNumber = true;
      ++end;
    }
    if (end >= data.size()) break;
    if (data[end] != 'u') {
      ++at;
      continue;
    }
    pass(std::string_view(data).substr(passedUpTo, at - passedUpTo));
    Act(marker, number, hasNumber, reply);
    passedUpTo = end + 1;
    at = passedUpTo;
  }
  if (at != std::string::npos) {
    // An escape sequence cut off at the end: kept back until the rest comes.
    held_ = data.substr(at);
    data.resize(at);
  }
  pass(std::string_view(data).substr(passedUpTo < data.size() ? passedUpTo : data.size()));
}

}  // namespace harness
