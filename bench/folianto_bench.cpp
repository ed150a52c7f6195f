// folianto-bench: bytes and latency per keystroke, folianto side by side with GNU less, each in
// an 80 x 25 pseudo-terminal (TERM=xterm-256color, LANG=C.UTF-8), in the same run, on the same
// text, with the same keys.
//
//   ./build/default/bench/folianto-bench --json bench.json
//
// less is started as a user would have it by default: `less FILE`, no options and no LESS
// variable, on the issue's lines as UTF-8 text (LESSHISTFILE=- only keeps it from writing a
// history file into the bench's home).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "bench_figures.h"
#include "bench_options.h"
#include "bench_report.h"
#include "floor_check.h"
#include "issue/issue_text.h"
#include "issue_text_file.h"
#include "key_script.h"
#include "program_session.h"
#include "script_floors.h"
#include "slow_line.h"
#include "terminal_variants.h"

namespace {

using bench::Clock;

// Each program through every run, alternating, so that both see the machine in the same state.
void RunBoth(const bench::ProgramUnderTest& reader, const bench::ProgramUnderTest& less,
             const std::vector<bench::KeyKind>& script, const std::vector<std::string>& lines,
             const bench::SessionLimits& limits, int runs, std::vector<bench::SessionResult>& readerRuns,
             std::vector<bench::SessionResult>& lessRuns) {
  for (int run = 0; run < runs && Clock::now() < limits.Deadline; ++run) {
    std::fprintf(stderr, "run %d of %d: folianto\n", run + 1, runs);
    readerRuns.push_back(bench::RunSession(reader, script, lines, limits));
    std::fprintf(stderr, "run %d of %d: less\n", run + 1, runs);
    lessRuns.push_back(bench::RunSession(less, script, lines, limits));
  }
}

}  // namespace

int main(int argc, char** argv) {
  bench::BenchOptions options;
  options.Viewer = FOLIANTO_BENCH_VIEWER;
  bool help = false;
  if (!bench::ParseBenchOptions(argc, argv, options, help)) {
    std::fputs(bench::BenchUsage, stderr);
    return 2;
  }
  if (help) {
    std::fputs(bench::BenchUsage, stdout);
    return 0;
  }
  if (options.Less.empty()) options.Less = bench::FindOnPath("less");
  if (options.Less.empty()) {
    std::fputs("folianto-bench: less is not on the PATH (Debian package less); give it with --less\n", stderr);
    return 2;
  }
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(options.TimeLimitSeconds);

  LoadIssueText();
  const std::vector<std::string> lines = bench::IssueLinesUtf8();
  const std::vector<bench::KeyKind> script = bench::RoundScript();
  // A floor whose bytes do not make the screen would flatter every ratio against it.
  const std::vector<std::string> floorProblems = bench::CheckFloorBytes(script);
  for (const std::string& problem : floorProblems) std::fprintf(stderr, "folianto-bench: %s\n", problem.c_str());
  if (!floorProblems.empty()) return 2;

  std::vector<bench::SessionResult> readerRuns, lessRuns;
  bench::VariantFigures variants;
  std::string slowLine;
  int status = 0;
  try {
    bench::IssueTextFile textFile;
    std::string problem;
    if (!textFile.Write(lines, problem)) {
      std::fprintf(stderr, "folianto-bench: %s\n", problem.c_str());
      return 2;
    }
    const bench::ProgramUnderTest reader{"folianto", {options.Viewer}, {}, bench::ReaderLayout(), true, true};
    const bench::ProgramUnderTest less{
        "less", {options.Less, textFile.Path()}, {{"LESSHISTFILE", "-"}}, bench::LessLayout(), false, false};
    bench::SessionLimits limits;
    limits.Quiet = std::chrono::milliseconds(options.QuietMs);
    limits.Deadline = deadline;
    RunBoth(reader, less, script, lines, limits, options.Runs, readerRuns, lessRuns);
    variants = bench::RunTerminalVariants(reader, script, lines, limits, 5 * options.Runs, options.Runs);
    std::fputs("slow line: folianto, then less\n", stderr);
    const bench::SlowLineResult readerSlow = bench::RunSlowLine(reader, FOLIANTO_BENCH_RELAY, lines);
    const bench::SlowLineResult lessSlow = bench::RunSlowLine(less, FOLIANTO_BENCH_RELAY, lines);
    slowLine = bench::FormatSlowLine(readerSlow, lessSlow);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "folianto-bench: %s\n", error.what());
    status = 2;
  }

  const bench::ProgramFigures readerFigures = bench::GatherFigures("folianto", readerRuns);
  const bench::ProgramFigures lessFigures = bench::GatherFigures("less", lessRuns);
  const bench::FloorFigures floors = bench::GatherFloors(script, bench::ScriptFloors(script));
  std::vector<bench::GoalCheck> goals = bench::CheckGoals(readerFigures, lessFigures, floors);
  for (const bench::GoalCheck& goal : bench::CheckTerminalVariantGoals(variants)) goals.push_back(goal);

  std::cout << bench::FormatTable(readerFigures, lessFigures, floors) << slowLine << "\nGoals:\n"
            << bench::FormatGoals(goals)
            << "\nEvery frame wrapped in synchronized output (computed, 16 bytes a frame):\n"
            << bench::FormatSynchronizedOutput(readerFigures, floors) << "\nOther terminals (folianto only):\n"
            << bench::FormatTerminalVariants(variants, readerFigures);
  const bench::ProgramFigures* const everyProgram[] = {&readerFigures, &lessFigures, &variants.LoneEsc,
                                                       &variants.ProtocolEsc, &variants.ScreenWithoutBce};
  for (const bench::ProgramFigures* figures : everyProgram) {
    for (const std::string& problem : figures->Problems) {
      std::cout << "problem: " << problem << "\n";
      if (status == 0) status = 1;
    }
  }
  if (!options.JsonPath.empty()) {
    const bench::RunSettings settings{options.Less + " FILE", static_cast<int>(readerRuns.size()), options.QuietMs,
                                      script.size()};
    std::ofstream json(options.JsonPath);
    json << bench::FormatJson(readerFigures, lessFigures, floors, goals, settings);
    if (!json) {
      std::fprintf(stderr, "folianto-bench: cannot write %s\n", options.JsonPath.c_str());
      return 2;
    }
  }
  return status;
}
