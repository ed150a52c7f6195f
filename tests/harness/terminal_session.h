#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "child_on_terminal.h"
#include "keyboard_protocol.h"
#include "session_options.h"

struct VTerm;
struct VTermScreen;

namespace harness {

// One character cell as the emulator holds it.
struct CellView {
  std::string Text;  // UTF-8 of the cell, " " when nothing was written there
  // 0xRRGGBB as the emulator paints the colour (libvterm's palette for indexed colours and its
  // defaults 0xF0F0F0 on 0x000000). Reverse video is reported in Reverse, not swapped here.
  uint32_t Foreground = 0;
  uint32_t Background = 0;
  // The palette index when the colour was chosen by index (SGR 30-37, 90-97, 38;5;n), else -1.
  int ForegroundIndex = -1;
  int BackgroundIndex = -1;
  bool DefaultForeground = true;
  bool DefaultBackground = true;
  bool Bold = false;
  bool Blink = false;
  bool Reverse = false;
};

// A real binary running in a pseudo-terminal whose output is read by libvterm, as a user's
// terminal window would show it. Nothing happens in the background: output is read and the
// emulator updated only inside the Wait* calls and WaitExit.
class TerminalSession {
 public:
  explicit TerminalSession(SessionOptions options);
  ~TerminalSession();  // kills and reaps the child if it is still running
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // What the user types; bytes the terminal does not take at once are sent while waiting.
  void Send(std::string_view bytes);

  // Each reads the child's output and feeds the emulator while waiting; every one is bounded.
  bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout);
  bool WaitForText(std::string_view utf8, std::chrono::milliseconds timeout);  // anywhere on screen
  // True once the child has written nothing to the terminal for `quiet`.
  bool WaitForQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout);
  // The raw wait status once the child has exited; output written before the exit is all read.
  std::optional<int> WaitExit(std::chrono::milliseconds timeout);

  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  std::string RowText(int row) const;  // 1-based; exactly Columns() cells, trailing spaces kept
  CellView Cell(int row, int column) const;  // 1-based
  int CursorRow() const;     // 1-based
  int CursorColumn() const;  // 1-based
  bool CursorVisible() const { return cursor_visible_; }
  bool AlternateScreen() const { return alternate_screen_; }
  std::string ScreenDump() const;  // every row and the cursor, for failure messages
  // Lines pushed off the top of the normal screen, oldest first, each as RowText would give it.
  std::vector<std::string> Scrollback() const { return scrollback_; }

  void Resize(int rows, int columns);  // the emulator and the terminal; the child gets SIGWINCH
  void Signal(int signal_number);
  // Closes the terminal as when its window is closed: the child gets SIGHUP and EOF on reads.
  void HangUp();

  // The terminal's modes in `stty -g` form: as set up before the child started, and as they
  // are now (still readable after the child exits; after HangUp, as they were at the hang-up).
  const std::string& InitialModes() const { return child_.InitialModes; }
  std::string CurrentModes() const;

  const std::string& Transcript() const { return transcript_; }  // every byte the child wrote
  size_t TranscriptSize() const { return transcript_.size(); }
  std::string StderrText();  // with SessionOptions::StderrToPipe; reads what is waiting first
  std::string StdoutText();  // with SessionOptions::StdoutNotTerminal, likewise
  pid_t Pid() const { return child_.Pid; }
  // With SessionOptions::KeyboardProtocol: the flags in force, the stack's depth, the queries.
  const KeyboardProtocol& Keyboard() const { return keyboard_; }

 private:
  friend struct EmulatorCallbacks;
  struct VTermDeleter {
    void operator()(VTerm* terminal) const;
  };

  // Waits up to `timeout` for the child to write, exit or accept input, and handles what is
  // ready. Returns whether the child wrote to the terminal.
  bool Pump(std::chrono::milliseconds timeout);
  void ReadTerminal();
  void ReadPipe(UniqueFd& pipe, std::string& into);
  void FlushInput();
  void Feed(std::string_view bytes);
  void NoteChildExit(int status);
  void ReadRemainingOutput();
  bool CheckChildExited();
  std::string CellText(int row, int column) const;
  void RequireCell(int row, int column) const;

  int rows_;
  int columns_;
  std::unique_ptr<VTerm, VTermDeleter> terminal_;
  VTermScreen* screen_ = nullptr;
  bool cursor_visible_ = true;
  bool alternate_screen_ = false;
  std::vector<std::string> scrollback_;

  ChildOnTerminal child_;
  std::optional<int> exit_status_;
  std::string modes_at_hang_up_;
  std::string pending_input_;
  std::string transcript_;
  bool speaks_keyboard_protocol_ = false;
  KeyboardProtocol keyboard_;
  std::string utf8_carry_;  // the start of a UTF-8 character whose rest has not been read yet
  std::string stderr_text_;
  std::string stdout_text_;
};

}  // namespace harness
