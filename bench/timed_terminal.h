// One program running in an 80 x 25 pseudo-terminal, its output read through libvterm and
// every read timestamped, so that the bench can tell how many bytes a key cost and when the
// last of them arrived. Keys are sent as libvterm's keyboard sends them in the modes the
// program has set (cursor keys in application mode after less asks for it, for example).
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <vterm_keycodes.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "child_on_terminal.h"
#include "keyboard_protocol.h"

struct VTerm;
struct VTermScreen;

namespace bench {

using Clock = std::chrono::steady_clock;

// What came back for one key (or for start-up): every byte read from the moment the key was
// written until the response was over.
struct Response {
  Clock::time_point Sent;
  size_t Bytes = 0;
  std::optional<Clock::time_point> FirstByte;
  std::optional<Clock::time_point> LastByte;
  bool Reached = false;  // the screen showed what was expected before the deadline
};

struct ExitResult {
  bool Exited = false;
  Clock::time_point At;  // when the process was seen to end
  int Status = 0;        // the raw wait status
  rusage Usage{};        // from wait4: peak RSS and CPU time of the whole run
  size_t Bytes = 0;      // written between the key and the end, the last output included
};

class TimedTerminal {
 public:
  TimedTerminal(std::vector<std::string> argv, std::vector<std::pair<std::string, std::string>> environment, int rows,
                int columns);
  ~TimedTerminal();  // kills and reaps the program if it is still running
  TimedTerminal(const TimedTerminal&) = delete;
  TimedTerminal& operator=(const TimedTerminal&) = delete;

  // The moment just before the program was started.
  Clock::time_point Started() const { return started_; }
  std::optional<Clock::time_point> FirstByte() const { return first_byte_; }

  // Writes the bytes the terminal sends for a key, and returns when they were written.
  Clock::time_point PressKey(VTermKey key);
  Clock::time_point PressCharacter(uint32_t character);
  // Writes `bytes` as a terminal would send them for a key libvterm has no form for.
  Clock::time_point SendBytes(std::string_view bytes);

  // From now on the terminal also speaks the progressive keyboard enhancement protocol, as
  // kitty does (libvterm does not): it answers the program's query and keeps its flags. To be
  // called before the first Collect, so that it is there for the program's start-up query.
  void SpeakKeyboardProtocol() { speaks_keyboard_protocol_ = true; }

  // Reads output until `done` holds and then nothing has arrived for `quiet` (counted from the
  // last byte, or from `since` when none came), or until `deadline`.
  Response Collect(Clock::time_point since, const std::function<bool()>& done, std::chrono::milliseconds quiet,
                   Clock::time_point deadline);

  // Waits for the program to end (reading its output meanwhile), then reaps it with wait4.
  ExitResult WaitExit(Clock::time_point deadline);

  // CPU time the program has used so far, in nanoseconds (the scheduler's own account in
  // /proc/<pid>/schedstat); empty where the kernel does not keep it.
  std::optional<uint64_t> CpuNanoseconds() const;

  std::string RowText(int row) const;  // 1-based, trailing blanks removed
  size_t TotalBytes() const { return total_bytes_; }

 private:
  struct VTermDeleter {
    void operator()(VTerm* terminal) const;
  };
  static void Reply(const char* bytes, size_t length, void* self);

  // Waits up to `timeout` for output or the program's end; reads what is there. Returns the
  // number of bytes read.
  size_t Pump(std::chrono::milliseconds timeout);
  size_t ReadAvailable();
  void FeedEmulator(std::string_view bytes);
  void FlushReplies();
  void DrainAfterExit();

  std::unique_ptr<VTerm, VTermDeleter> terminal_;
  VTermScreen* screen_ = nullptr;
  std::string replies_;
  bool speaks_keyboard_protocol_ = false;
  harness::KeyboardProtocol keyboard_;
  std::string unfinished_glyph_;  // the start of a UTF-8 sequence the last read cut off
  harness::ChildOnTerminal child_;
  Clock::time_point started_;
  std::optional<Clock::time_point> first_byte_;
  std::optional<Clock::time_point> last_read_;
  size_t total_bytes_ = 0;
  bool exited_ = false;
  Clock::time_point exited_at_;
  int columns_;
  int rows_;
};

}  // namespace bench
