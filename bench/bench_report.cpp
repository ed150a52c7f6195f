#include "bench_report.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <sstream>

namespace bench {
namespace {

using Pick = std::function<std::optional<double>(const std::optional<Summary>&)>;

std::optional<double> MedianOf(const std::optional<Summary>& s) { return s ? std::optional(s->Median) : std::nullopt; }
std::optional<double> MeanOf(const std::optional<Summary>& s) { return s ? std::optional(s->Mean) : std::nullopt; }
std::optional<double> MaxOf(const std::optional<Summary>& s) { return s ? std::optional(s->Max) : std::nullopt; }
std::optional<double> P99Of(const std::optional<Summary>& s) { return s ? std::optional(s->P99) : std::nullopt; }

std::string Number(std::optional<double> value, int decimals) {
  if (!value) return "—";
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, *value);
  return text;
}

std::string Ratio(std::optional<double> top, std::optional<double> bottom) {
  if (!top || !bottom) return "—";
  if (*bottom == 0) return *top == 0 ? "1.00" : "∞";
  return Number(*top / *bottom, 2);
}

struct TableRow {
  std::string Label;
  std::optional<double> Reader, Less, Floor;
  int Decimals;
};

std::string Markdown(const std::vector<TableRow>& rows) {
  std::ostringstream out;
  out << "| figure | folianto | less | floor | folianto / less | folianto / floor |\n";
  out << "|---|---:|---:|---:|---:|---:|\n";
  for (const TableRow& row : rows) {
    out << "| " << row.Label << " | " << Number(row.Reader, row.Decimals) << " | " << Number(row.Less, row.Decimals)
        << " | " << Number(row.Floor, row.Decimals) << " | " << Ratio(row.Reader, row.Less) << " | "
        << Ratio(row.Reader, row.Floor) << " |\n";
  }
  return out.str();
}

const KindFigures* Kind(const ProgramFigures& figures, KeyKind kind) {
  const auto found = figures.Kinds.find(kind);
  return found == figures.Kinds.end() ? nullptr : &found->second;
}

std::optional<Summary> BytesOf(const ProgramFigures& figures, KeyKind kind) {
  const KindFigures* found = Kind(figures, kind);
  return found ? found->Bytes : std::nullopt;
}

std::optional<Summary> LatencyOf(const ProgramFigures& figures, KeyKind kind) {
  const KindFigures* found = Kind(figures, kind);
  return found ? found->LatencyMs : std::nullopt;
}

std::optional<Summary> FloorOf(const FloorFigures& floors, KeyKind kind) {
  const auto found = floors.Plain.find(kind);
  return found == floors.Plain.end() ? std::nullopt : found->second;
}

std::optional<double> Value(long number) { return static_cast<double>(number); }

constexpr double SynchronizedOutputBytes = 16;  // CSI ? 2026 h and CSI ? 2026 l

// The mean bytes of a key kind if every frame that sent anything were wrapped.
std::optional<double> WrappedMean(const ProgramFigures& figures, KeyKind kind) {
  const KindFigures* found = Kind(figures, kind);
  if (!found || !found->Bytes || found->Keys == 0) return std::nullopt;
  const double framesSent = static_cast<double>(found->Keys - found->KeysWithoutBytes);
  return found->Bytes->Mean + SynchronizedOutputBytes * framesSent / static_cast<double>(found->Keys);
}

// ---------------------------------------------------------------------------------------------
// JSON
// ---------------------------------------------------------------------------------------------

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string JsonNumber(std::optional<double> value) {
  if (!value) return "null";
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", *value);
  return text;
}

std::string JsonSummary(const std::optional<Summary>& summary) {
  if (!summary) return "null";
  std::ostringstream out;
  out << "{\"count\": " << summary->Count << ", \"median\": " << JsonNumber(summary->Median)
      << ", \"mean\": " << JsonNumber(summary->Mean) << ", \"p99\": " << JsonNumber(summary->P99)
      << ", \"max\": " << JsonNumber(summary->Max) << "}";
  return out.str();
}

std::string JsonProgram(const ProgramFigures& figures) {
  std::ostringstream out;
  out << "{\n    \"runs\": " << figures.Runs << ",\n    \"keys\": " << figures.Keys << ",\n    \"per_key\": {";
  bool first = true;
  for (KeyKind kind : AllKeyKinds) {
    const KindFigures* found = Kind(figures, kind);
    if (!found) continue;
    out << (first ? "\n" : ",\n") << "      " << Quoted(KeyKindName(kind)) << ": {\"keys\": " << found->Keys
        << ", \"keys_without_bytes\": " << found->KeysWithoutBytes << ", \"bytes\": " << JsonSummary(found->Bytes)
        << ", \"latency_ms\": " << JsonSummary(found->LatencyMs) << "}";
    first = false;
  }
  out << "\n    },\n    \"first_screen_bytes\": " << JsonSummary(figures.FirstScreenBytes)
      << ",\n    \"start_to_first_byte_ms\": " << JsonSummary(figures.StartToFirstByteMs)
      << ",\n    \"quit_to_exit_ms\": " << JsonSummary(figures.ExitMs)
      << ",\n    \"quit_bytes\": " << JsonSummary(figures.ExitBytes)
      << ",\n    \"peak_rss_kib\": " << figures.PeakRssKilobytes
      << ",\n    \"cpu_ms_per_1000_keys\": " << JsonNumber(figures.CpuMsPer1000Keys)
      << ",\n    \"whole_run_cpu_ms\": " << JsonSummary(figures.WholeRunCpuMs) << ",\n    \"problems\": [";
  for (size_t k = 0; k < figures.Problems.size(); ++k) out << (k ? ", " : "") << Quoted(figures.Problems[k]);
  out << "]\n  }";
  return out.str();
}

}  // namespace

std::vector<GoalCheck> CheckGoals(const ProgramFigures& reader, const ProgramFigures& less,
                                  const FloorFigures& floors) {
  std::vector<GoalCheck> goals;
  auto bytesGoal = [&](KeyKind kind, double factor) {
    const auto mine = BytesOf(reader, kind);
    const auto theirs = BytesOf(less, kind);
    const auto floor = FloorOf(floors, kind);
    if (!mine || !theirs || !floor) {
      goals.push_back({std::string(KeyKindLabel(kind)) + ": no figures", "—", false});
      return;
    }
    std::ostringstream goal, measured;
    goal << KeyKindLabel(kind) << ": bytes within " << Number(factor, 2) << " × the floor, and below less's";
    measured << "mean " << Number(mine->Mean, 1) << " B = " << Ratio(mine->Mean, floor->Mean) << " × floor "
             << Number(floor->Mean, 1) << "; median " << Number(mine->Median, 1)
             << " B = " << Ratio(mine->Median, floor->Median) << " × floor; less mean " << Number(theirs->Mean, 1)
             << ", median " << Number(theirs->Median, 1);
    const bool met = mine->Mean <= factor * floor->Mean && mine->Median <= factor * floor->Median &&
                     mine->Mean < theirs->Mean && mine->Median < theirs->Median;
    goals.push_back({goal.str(), measured.str(), met});
  };
  bytesGoal(KeyKind::Down, 1.25);
  bytesGoal(KeyKind::Up, 1.25);
  bytesGoal(KeyKind::PageDown, 1.15);
  bytesGoal(KeyKind::PageUp, 1.15);

  const auto nothing = BytesOf(reader, KeyKind::Nothing);
  goals.push_back({"a key that changes nothing: at most 8 bytes",
                   nothing ? "max " + Number(nothing->Max, 0) + " B" : "—", nothing && nothing->Max <= 8});
  goals.push_back({"lone Esc to exit: at most 30 ms (median)",
                   reader.ExitMs ? "median " + Number(reader.ExitMs->Median, 1) + " ms" : "—",
                   reader.ExitMs && reader.ExitMs->Median <= 30});
  goals.push_back(
      {"peak RSS no more than less's",
       std::to_string(reader.PeakRssKilobytes) + " KiB vs " + std::to_string(less.PeakRssKilobytes) + " KiB",
       reader.PeakRssKilobytes > 0 && reader.PeakRssKilobytes <= less.PeakRssKilobytes});
  goals.push_back(
      {"CPU time for the same keys no more than less's",
       Number(reader.CpuMsPer1000Keys, 2) + " ms vs " + Number(less.CpuMsPer1000Keys, 2) + " ms per 1,000 keys",
       reader.CpuMsPer1000Keys && less.CpuMsPer1000Keys && *reader.CpuMsPer1000Keys <= *less.CpuMsPer1000Keys});
  return goals;
}

std::string FormatTable(const ProgramFigures& reader, const ProgramFigures& less, const FloorFigures& floors) {
  std::vector<TableRow> rows;
  for (KeyKind kind : AllKeyKinds) {
    const std::string label = KeyKindLabel(kind);
    const auto mine = BytesOf(reader, kind), theirs = BytesOf(less, kind), floor = FloorOf(floors, kind);
    const Pick picks[] = {MedianOf, MeanOf, MaxOf};
    const char* names[] = {"median", "mean", "max"};
    for (int k = 0; k < 3; ++k) {
      rows.push_back(
          {label + " bytes, " + names[k], picks[k](mine), picks[k](theirs), picks[k](floor), k == 1 ? 1 : 0});
    }
    const auto myLatency = LatencyOf(reader, kind), theirLatency = LatencyOf(less, kind);
    rows.push_back({label + " latency ms, median", MedianOf(myLatency), MedianOf(theirLatency), std::nullopt, 2});
    rows.push_back({label + " latency ms, p99", P99Of(myLatency), P99Of(theirLatency), std::nullopt, 2});
  }
  rows.push_back({"first full screen, bytes (median)", MedianOf(reader.FirstScreenBytes),
                  MedianOf(less.FirstScreenBytes), static_cast<double>(floors.FirstScreen.Plain), 0});
  rows.push_back({"start-up to first byte, ms (median)", MedianOf(reader.StartToFirstByteMs),
                  MedianOf(less.StartToFirstByteMs), std::nullopt, 2});
  rows.push_back(
      {"quit key (Esc / q) to exit, ms (median)", MedianOf(reader.ExitMs), MedianOf(less.ExitMs), std::nullopt, 2});
  rows.push_back(
      {"peak RSS, KiB (largest run)", Value(reader.PeakRssKilobytes), Value(less.PeakRssKilobytes), std::nullopt, 0});
  rows.push_back({"CPU ms per 1,000 keys", reader.CpuMsPer1000Keys, less.CpuMsPer1000Keys, std::nullopt, 2});
  rows.push_back(
      {"CPU ms, whole run (median)", MedianOf(reader.WholeRunCpuMs), MedianOf(less.WholeRunCpuMs), std::nullopt, 2});
  return Markdown(rows);
}

std::string FormatGoals(const std::vector<GoalCheck>& goals) {
  std::ostringstream out;
  for (const GoalCheck& goal : goals)
    out << (goal.Met ? "  met     " : "  MISSED  ") << goal.Goal << ": " << goal.Measured << "\n";
  return out.str();
}

std::string FormatSynchronizedOutput(const ProgramFigures& reader, const FloorFigures& floors) {
  std::ostringstream out;
  for (KeyKind kind : AllKeyKinds) {
    const auto mine = BytesOf(reader, kind);
    const auto floor = FloorOf(floors, kind);
    const auto wrapped = WrappedMean(reader, kind);
    if (!mine || !floor || !wrapped) continue;
    out << "  " << KeyKindLabel(kind) << ": mean " << Number(mine->Mean, 1) << " B -> " << Number(wrapped, 1) << " B, "
        << Ratio(mine->Mean, floor->Mean) << " -> " << Ratio(wrapped, floor->Mean) << " × floor\n";
  }
  return out.str();
}

std::string FormatJson(const ProgramFigures& reader, const ProgramFigures& less, const FloorFigures& floors,
                       const std::vector<GoalCheck>& goals, const RunSettings& settings) {
  std::ostringstream out;
  out << "{\n  \"settings\": {\"runs_per_program\": " << settings.Runs << ", \"quiet_ms\": " << settings.QuietMs
      << ", \"keys_per_run\": " << settings.ScriptKeys << ", \"terminal\": \"80x25 xterm-256color C.UTF-8\""
      << ", \"less\": " << Quoted(settings.LessCommand) << "},\n";
  out << "  \"folianto\": " << JsonProgram(reader) << ",\n";
  out << "  \"less\": " << JsonProgram(less) << ",\n";
  out << "  \"floor\": {\n    \"per_key\": {";
  bool first = true;
  for (KeyKind kind : AllKeyKinds) {
    const auto plain = floors.Plain.find(kind);
    const auto coloured = floors.WithColours.find(kind);
    if (plain == floors.Plain.end() || coloured == floors.WithColours.end()) continue;
    out << (first ? "\n" : ",\n") << "      " << Quoted(KeyKindName(kind))
        << ": {\"bytes\": " << JsonSummary(plain->second)
        << ", \"bytes_with_colours\": " << JsonSummary(coloured->second) << "}";
    first = false;
  }
  out << "\n    },\n    \"first_screen_bytes\": " << floors.FirstScreen.Plain
      << ",\n    \"first_screen_bytes_with_colours\": " << floors.FirstScreen.WithColours << "\n  },\n";
  out << "  \"synchronized_output_estimate\": {";
  first = true;
  for (KeyKind kind : AllKeyKinds) {
    const auto wrapped = WrappedMean(reader, kind);
    if (!wrapped) continue;
    out << (first ? "\n" : ",\n") << "    " << Quoted(KeyKindName(kind))
        << ": {\"mean_bytes_wrapped\": " << JsonNumber(wrapped) << "}";
    first = false;
  }
  out << "\n  },\n";
  out << "  \"goals\": [";
  for (size_t k = 0; k < goals.size(); ++k) {
    out << (k ? ",\n" : "\n") << "    {\"goal\": " << Quoted(goals[k].Goal)
        << ", \"measured\": " << Quoted(goals[k].Measured) << ", \"met\": " << (goals[k].Met ? "true" : "false") << "}";
  }
  out << "\n  ]\n}\n";
  return out.str();
}

}  // namespace bench
