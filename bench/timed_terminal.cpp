#include "timed_terminal.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <system_error>

#include "utf8_text.h"

namespace bench {
namespace {

using std::chrono::milliseconds;

// How long the output written just before the program ended may take to come through.
constexpr milliseconds FinalOutputLimit{2000};

int MillisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

harness::SessionOptions OptionsFor(std::vector<std::string> argv,
                                   std::vector<std::pair<std::string, std::string>> environment, int rows,
                                   int columns) {
  harness::SessionOptions options;
  options.Argv = std::move(argv);
  options.Environment = std::move(environment);
  options.Rows = rows;
  options.Columns = columns;
  return options;
}

}  // namespace

void TimedTerminal::VTermDeleter::operator()(VTerm* terminal) const { vterm_free(terminal); }

void TimedTerminal::Reply(const char* bytes, size_t length, void* self) {
  static_cast<TimedTerminal*>(self)->replies_.append(bytes, length);
}

TimedTerminal::TimedTerminal(std::vector<std::string> argv,
                             std::vector<std::pair<std::string, std::string>> environment, int rows, int columns)
    : columns_(columns), rows_(rows) {
  terminal_.reset(vterm_new(rows, columns));
  vterm_set_utf8(terminal_.get(), 1);
  vterm_output_set_callback(terminal_.get(), &TimedTerminal::Reply, this);
  screen_ = vterm_obtain_screen(terminal_.get());
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
  const harness::SessionOptions options = OptionsFor(std::move(argv), std::move(environment), rows, columns);
  started_ = Clock::now();
  child_ = harness::StartChildOnTerminal(options);
  if (!child_.PidFd.IsOpen()) throw std::runtime_error("the kernel gives no pidfd; the bench needs one");
}

TimedTerminal::~TimedTerminal() {
  if (exited_ || child_.Pid <= 0) return;
  kill(-child_.Pid, SIGKILL);
  kill(child_.Pid, SIGKILL);
  int status;
  while (waitpid(child_.Pid, &status, 0) < 0 && errno == EINTR) {
  }
}

Clock::time_point TimedTerminal::PressKey(VTermKey key) {
  vterm_keyboard_key(terminal_.get(), key, VTERM_MOD_NONE);
  const Clock::time_point sent = Clock::now();
  FlushReplies();
  return sent;
}

Clock::time_point TimedTerminal::PressCharacter(uint32_t character) {
  vterm_keyboard_unichar(terminal_.get(), character, VTERM_MOD_NONE);
  const Clock::time_point sent = Clock::now();
  FlushReplies();
  return sent;
}

Clock::time_point TimedTerminal::SendBytes(std::string_view bytes) {
  replies_.append(bytes);
  const Clock::time_point sent = Clock::now();
  FlushReplies();
  return sent;
}

void TimedTerminal::FlushReplies() {
  while (!replies_.empty() && child_.Master.IsOpen()) {
    const ssize_t put = write(child_.Master.Get(), replies_.data(), replies_.size());
    if (put > 0) {
      replies_.erase(0, static_cast<size_t>(put));
    } else if (put < 0 && errno == EINTR) {
      continue;
    } else {
      // A full input queue: the rest goes on the next pump.
      break;
    }
  }
}

// libvterm turns a UTF-8 sequence that arrives in two writes into two replacement characters,
// where a terminal would join them; so a sequence cut off at the end of a read waits for the
// rest.
void TimedTerminal::FeedEmulator(std::string_view bytes) {
  std::string data = std::move(unfinished_glyph_);
  data.append(bytes);
  const size_t keep = harness::UnfinishedUtf8Tail(data);
  unfinished_glyph_ = data.substr(data.size() - keep);
  if (!speaks_keyboard_protocol_) {
    vterm_input_write(terminal_.get(), data.data(), data.size() - keep);
    return;
  }
  keyboard_.Filter(
      std::string_view(data).substr(0, data.size() - keep),
      [&](std::string_view part) { vterm_input_write(terminal_.get(), part.data(), part.size()); },
      [&](std::string_view answer) { replies_.append(answer); });
}

size_t TimedTerminal::ReadAvailable() {
  size_t got_total = 0;
  char buffer[8192];
  while (true) {
    const ssize_t got = read(child_.Master.Get(), buffer, sizeof buffer);
    if (got > 0) {
      const Clock::time_point now = Clock::now();
      if (!first_byte_) first_byte_ = now;
      last_read_ = now;
      total_bytes_ += static_cast<size_t>(got);
      got_total += static_cast<size_t>(got);
      FeedEmulator(std::string_view(buffer, static_cast<size_t>(got)));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    break;
  }
  FlushReplies();
  return got_total;
}

size_t TimedTerminal::Pump(milliseconds timeout) {
  pollfd fds[2] = {{child_.Master.Get(), POLLIN, 0}, {child_.PidFd.Get(), POLLIN, 0}};
  if (!replies_.empty()) fds[0].events |= POLLOUT;
  const nfds_t count = exited_ ? 1 : 2;
  const int ready = poll(fds, count, static_cast<int>(timeout.count()));
  if (ready < 0) {
    if (errno == EINTR) return 0;
    throw std::system_error(errno, std::generic_category(), "poll");
  }
  size_t got = 0;
  if (fds[0].revents & POLLOUT) FlushReplies();
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) got = ReadAvailable();
  if (!exited_ && (fds[1].revents & POLLIN)) {
    exited_ = true;
    exited_at_ = Clock::now();
  }
  return got;
}

Response TimedTerminal::Collect(Clock::time_point since, const std::function<bool()>& done, milliseconds quiet,
                                Clock::time_point deadline) {
  Response response;
  response.Sent = since;
  response.Reached = done();
  while (true) {
    const Clock::time_point quiet_from = response.LastByte ? *response.LastByte : since;
    const Clock::time_point now = Clock::now();
    if (response.Reached && now >= quiet_from + quiet) return response;
    if (now >= deadline || exited_) return response;
    const Clock::time_point wake = response.Reached ? std::min(quiet_from + quiet, deadline) : deadline;
    const size_t got = Pump(milliseconds(MillisecondsUntil(wake)));
    if (got > 0) {
      response.Bytes += got;
      if (!response.FirstByte) response.FirstByte = last_read_;
      response.LastByte = last_read_;
      response.Reached = response.Reached || done();
    }
  }
}

// The terminal passes output on asynchronously, so the last bytes may not be readable yet
// when the end is seen. A marker written to the terminal after the end comes out behind them.
void TimedTerminal::DrainAfterExit() {
  const std::string marker = "BENCHENDOFOUTPUT" + std::to_string(child_.Pid) + "X";
  const bool marked = write(child_.Slave.Get(), marker.data(), marker.size()) == static_cast<ssize_t>(marker.size());
  const Clock::time_point deadline = Clock::now() + (marked ? FinalOutputLimit : milliseconds(50));
  std::string held;
  char buffer[8192];
  auto feed = [&](std::string_view bytes) {
    if (bytes.empty()) return;
    if (!first_byte_) first_byte_ = Clock::now();
    total_bytes_ += bytes.size();
    FeedEmulator(bytes);
  };
  while (true) {
    const ssize_t got = read(child_.Master.Get(), buffer, sizeof buffer);
    if (got > 0) {
      held.append(buffer, static_cast<size_t>(got));
      if (const size_t at = held.find(marker); marked && at != std::string::npos) {
        feed(std::string_view(held).substr(0, at));
        return;
      }
      const size_t keep = marked ? std::min(held.size(), marker.size() - 1) : 0;
      feed(std::string_view(held).substr(0, held.size() - keep));
      held.erase(0, held.size() - keep);
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno != EAGAIN) break;
    const int left = MillisecondsUntil(deadline);
    if (left == 0) break;
    pollfd master = {child_.Master.Get(), POLLIN, 0};
    poll(&master, 1, left);
  }
  feed(held);
}

ExitResult TimedTerminal::WaitExit(Clock::time_point deadline) {
  ExitResult result;
  const size_t before = total_bytes_;
  while (!exited_ && Clock::now() < deadline) Pump(milliseconds(MillisecondsUntil(deadline)));
  if (!exited_) return result;
  DrainAfterExit();
  int status = 0;
  pid_t reaped;
  do {
    reaped = wait4(child_.Pid, &status, 0, &result.Usage);
  } while (reaped < 0 && errno == EINTR);
  result.Exited = reaped == child_.Pid;
  result.At = exited_at_;
  result.Status = status;
  result.Bytes = total_bytes_ - before;
  return result;
}

std::optional<uint64_t> TimedTerminal::CpuNanoseconds() const {
  std::ifstream stat("/proc/" + std::to_string(child_.Pid) + "/schedstat");
  uint64_t nanoseconds = 0;
  if (!(stat >> nanoseconds)) return std::nullopt;
  return nanoseconds;
}

std::string TimedTerminal::RowText(int row) const {
  std::string text;
  if (row < 1 || row > rows_) return text;
  for (int column = 0; column < columns_; ++column) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column}, &cell);
    if (cell.chars[0] == static_cast<uint32_t>(-1)) continue;  // second half of a wide glyph
    if (cell.chars[0] == 0) {
      text += ' ';
      continue;
    }
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) harness::AppendUtf8(text, cell.chars[i]);
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace bench
