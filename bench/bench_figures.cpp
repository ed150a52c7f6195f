#include "bench_figures.h"

#include <algorithm>

namespace bench {

ProgramFigures GatherFigures(const std::string& name, const std::vector<SessionResult>& runs) {
  ProgramFigures figures;
  figures.Name = name;
  figures.Runs = runs.size();
  std::map<KeyKind, std::vector<double>> bytes, latency;
  std::vector<double> firstScreen, firstByte, exitMs, exitBytes, wholeCpu;
  double keyCpuNanoseconds = 0;
  size_t keysWithCpu = 0;
  for (const SessionResult& run : runs) {
    for (const KeySample& key : run.Keys) {
      KindFigures& kind = figures.Kinds[key.Kind];
      ++kind.Keys;
      bytes[key.Kind].push_back(static_cast<double>(key.Bytes));
      if (key.LatencyMs) {
        latency[key.Kind].push_back(*key.LatencyMs);
      } else {
        ++kind.KeysWithoutBytes;
      }
    }
    figures.Keys += run.Keys.size();
    if (run.FirstScreenShown) firstScreen.push_back(static_cast<double>(run.FirstScreenBytes));
    if (run.StartToFirstByteMs) firstByte.push_back(*run.StartToFirstByteMs);
    if (run.ExitMs) {
      exitMs.push_back(*run.ExitMs);
      exitBytes.push_back(static_cast<double>(run.ExitBytes));
      wholeCpu.push_back(run.WholeRunCpuMs);
    }
    figures.PeakRssKilobytes = std::max(figures.PeakRssKilobytes, run.PeakRssKilobytes);
    if (run.KeyScriptCpuNanoseconds) {
      keyCpuNanoseconds += static_cast<double>(*run.KeyScriptCpuNanoseconds);
      keysWithCpu += run.Keys.size();
    }
    for (const std::string& problem : run.Problems) figures.Problems.push_back(name + ": " + problem);
  }
  for (auto& [kind, samples] : bytes) figures.Kinds[kind].Bytes = Summarize(samples);
  for (auto& [kind, samples] : latency) figures.Kinds[kind].LatencyMs = Summarize(samples);
  figures.FirstScreenBytes = Summarize(firstScreen);
  figures.StartToFirstByteMs = Summarize(firstByte);
  figures.ExitMs = Summarize(exitMs);
  figures.ExitBytes = Summarize(exitBytes);
  figures.WholeRunCpuMs = Summarize(wholeCpu);
  if (keysWithCpu > 0) figures.CpuMsPer1000Keys = keyCpuNanoseconds / 1e6 / static_cast<double>(keysWithCpu) * 1000.0;
  return figures;
}

FloorFigures GatherFloors(const std::vector<KeyKind>& script, const std::vector<KeyFloors>& floors) {
  FloorFigures figures;
  std::map<KeyKind, std::vector<double>> plain, coloured;
  for (size_t k = 0; k < script.size() && k < floors.size(); ++k) {
    plain[script[k]].push_back(static_cast<double>(floors[k].Plain));
    coloured[script[k]].push_back(static_cast<double>(floors[k].WithColours));
  }
  for (auto& [kind, samples] : plain) figures.Plain[kind] = Summarize(samples);
  for (auto& [kind, samples] : coloured) figures.WithColours[kind] = Summarize(samples);
  figures.FirstScreen = FirstScreenFloors();
  return figures;
}

}  // namespace bench
