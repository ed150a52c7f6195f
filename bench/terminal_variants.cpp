#include "terminal_variants.h"

#include <cstdio>
#include <iomanip>
#include <optional>
#include <sstream>

namespace bench {
namespace {

// The most a quit in a terminal with the keyboard protocol may take (median).
constexpr double ProtocolEscGoalMs = 3.0;

std::string Number(std::optional<double> value, int decimals) {
  if (!value) return "—";
  std::ostringstream out;
  out << std::fixed << std::setprecision(decimals) << *value;
  return out.str();
}

std::optional<double> MedianOf(const std::optional<Summary>& summary) {
  return summary ? std::optional<double>(summary->Median) : std::nullopt;
}

std::optional<double> MeanOf(const std::optional<Summary>& summary) {
  return summary ? std::optional<double>(summary->Mean) : std::nullopt;
}

std::optional<double> MeanBytes(const ProgramFigures& figures, KeyKind kind) {
  const auto found = figures.Kinds.find(kind);
  return found == figures.Kinds.end() ? std::nullopt : MeanOf(found->second.Bytes);
}

std::vector<SessionResult> Runs(const ProgramUnderTest& program, const std::vector<KeyKind>& script,
                                const std::vector<std::string>& lines, const SessionLimits& limits, int count) {
  std::vector<SessionResult> runs;
  for (int run = 0; run < count && Clock::now() < limits.Deadline; ++run) {
    std::fprintf(stderr, "run %d of %d: %s\n", run + 1, count, program.Name.c_str());
    runs.push_back(RunSession(program, script, lines, limits));
  }
  return runs;
}

}  // namespace

VariantFigures RunTerminalVariants(const ProgramUnderTest& reader, const std::vector<KeyKind>& script,
                                   const std::vector<std::string>& lines, const SessionLimits& limits, int quitRuns,
                                   int scriptRuns) {
  ProgramUnderTest lone = reader;
  lone.Name = "folianto, lone Esc";
  ProgramUnderTest protocol = reader;
  protocol.Name = "folianto, keyboard protocol";
  protocol.KeyboardProtocol = true;
  ProgramUnderTest screen = reader;
  screen.Name = "folianto, GNU screen without bce";
  screen.Environment.push_back({"STY", "4242.pts-0.bench"});

  // The two quits alternate, so that both see the machine in the same state.
  std::vector<SessionResult> loneRuns, protocolRuns;
  for (int run = 0; run < quitRuns && Clock::now() < limits.Deadline; ++run) {
    const auto one = Runs(lone, {}, lines, limits, 1);
    loneRuns.insert(loneRuns.end(), one.begin(), one.end());
    const auto other = Runs(protocol, {}, lines, limits, 1);
    protocolRuns.insert(protocolRuns.end(), other.begin(), other.end());
  }
  VariantFigures figures;
  figures.LoneEsc = GatherFigures(lone.Name, loneRuns);
  figures.ProtocolEsc = GatherFigures(protocol.Name, protocolRuns);
  figures.ScreenWithoutBce = GatherFigures(screen.Name, Runs(screen, script, lines, limits, scriptRuns));
  return figures;
}

std::string FormatTerminalVariants(const VariantFigures& variants, const ProgramFigures& reader) {
  std::ostringstream out;
  out << "| figure | lone Esc | keyboard protocol (CSI 27 u) |\n|---|---:|---:|\n";
  out << "| Esc to exit, ms (median of " << variants.ProtocolEsc.Runs << " runs) | "
      << Number(MedianOf(variants.LoneEsc.ExitMs), 2) << " | " << Number(MedianOf(variants.ProtocolEsc.ExitMs), 2)
      << " |\n\n";
  out << "| figure | xterm-like (bce) | GNU screen without bce | screen / xterm-like |\n|---|---:|---:|---:|\n";
  auto row = [&](const std::string& label, std::optional<double> mine, std::optional<double> screen) {
    out << "| " << label << " | " << Number(mine, 1) << " | " << Number(screen, 1) << " | "
        << Number(mine && screen && *mine > 0 ? std::optional<double>(*screen / *mine) : std::nullopt, 2) << " |\n";
  };
  for (KeyKind kind : {KeyKind::Down, KeyKind::Up, KeyKind::PageDown, KeyKind::PageUp}) {
    row(std::string(KeyKindLabel(kind)) + " bytes, mean", MeanBytes(reader, kind),
        MeanBytes(variants.ScreenWithoutBce, kind));
  }
  row("first full screen, bytes (median)", MedianOf(reader.FirstScreenBytes),
      MedianOf(variants.ScreenWithoutBce.FirstScreenBytes));
  return out.str();
}

std::vector<GoalCheck> CheckTerminalVariantGoals(const VariantFigures& variants) {
  const auto median = MedianOf(variants.ProtocolEsc.ExitMs);
  return {{"Esc to exit with the keyboard protocol: at most 3 ms (median)",
           median ? "median " + Number(median, 2) + " ms" : "—", median && *median <= ProtocolEscGoalMs}};
}

}  // namespace bench
