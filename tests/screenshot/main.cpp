// Runs the reader in an 80 x 25 pseudo-terminal read by libvterm, takes its first screen once it
// is up, quits it with Esc and paints that screen into a PNG with console fonts.
//
//   render-screenshot OUTPUT.png FOLIANTO FONT.psf[.gz]...
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <set>
#include <string>
#include <vector>

#include "png_writer.h"
#include "psf_font.h"
#include "screen_painter.h"
#include "terminal_session.h"

namespace {

using namespace std::chrono_literals;
using screenshot::ScreenCells;

constexpr auto kPatience = 10s;
// The whole first screen goes out in one burst after the title bar; this much silence means
// the burst is over.
constexpr auto kSettled = 300ms;
// The title bar's counter names the last line shown: 23 on the first screen.
const std::string kReaderIsUp = "Line: 023";

int Fail(const std::string& why, const harness::TerminalSession* session = nullptr) {
  std::fprintf(stderr, "render-screenshot: %s\n", why.c_str());
  if (session) std::fprintf(stderr, "%s", session->ScreenDump().c_str());
  return 1;
}

ScreenCells TakeScreen(const harness::TerminalSession& session) {
  ScreenCells cells(static_cast<size_t>(session.Rows()));
  for (int row = 1; row <= session.Rows(); ++row) {
    for (int column = 1; column <= session.Columns(); ++column) {
      cells[static_cast<size_t>(row - 1)].push_back(session.Cell(row, column));
    }
  }
  return cells;
}

// With COLORTERM=truecolor the program sends every colour as RGB; an indexed one would be
// painted in libvterm's palette, not the VGA one.
bool AllColoursExact(const ScreenCells& cells) {
  for (const auto& row : cells) {
    for (const auto& cell : row) {
      if ((!cell.DefaultForeground && cell.ForegroundIndex >= 0) ||
          (!cell.DefaultBackground && cell.BackgroundIndex >= 0)) {
        return false;
      }
    }
  }
  return true;
}

std::string CodePoints(const std::set<char32_t>& code_points) {
  std::string text;
  for (char32_t code_point : code_points) {
    char name[16];
    std::snprintf(name, sizeof name, " U+%04X", static_cast<unsigned>(code_point));
    text += name;
  }
  return text;
}

int Run(const std::string& output, const std::string& program, const std::vector<std::string>& font_paths) {
  std::vector<screenshot::PsfFont> fonts;
  for (const auto& path : font_paths) fonts.push_back(screenshot::PsfFont::Load(path));

  harness::SessionOptions options;
  options.Argv = {program};
  options.Rows = 25;
  options.Columns = 80;
  options.Environment = {{"COLORTERM", "truecolor"}};
  harness::TerminalSession session(options);

  const bool up = session.WaitFor([&] { return session.RowText(1).find(kReaderIsUp) != std::string::npos; }, kPatience);
  if (!up) return Fail("the reader did not come up", &session);
  if (!session.WaitForQuiet(kSettled, kPatience)) return Fail("the screen did not settle", &session);
  const ScreenCells cells = TakeScreen(session);

  session.Send("\x1b");
  const auto status = session.WaitExit(kPatience);
  if (!status) return Fail("the reader did not quit on Esc", &session);
  if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
    return Fail("the reader quit with wait status " + std::to_string(*status), &session);
  }
  if (!AllColoursExact(cells)) return Fail("colours came as palette indexes, not 24-bit RGB");

  const screenshot::PaintedScreen painted = screenshot::PaintScreen(cells, fonts);
  if (!painted.Missing.empty()) return Fail("no font has a glyph for" + CodePoints(painted.Missing));
  screenshot::WritePng(output, painted.Image);
  std::printf("%s: %d x %d\n", output.c_str(), painted.Image.Width, painted.Image.Height);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s OUTPUT.png FOLIANTO FONT.psf[.gz]...\n", argv[0]);
    return 2;
  }
  try {
    return Run(argv[1], argv[2], std::vector<std::string>(argv + 3, argv + argc));
  } catch (const std::exception& error) {
    return Fail(error.what());
  }
}
