// The figures of one program over all its runs, and the floor beside them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "key_script.h"
#include "program_session.h"
#include "script_floors.h"
#include "statistics.h"

namespace bench {

struct KindFigures {
  std::optional<Summary> Bytes;
  std::optional<Summary> LatencyMs;  // over the keys that brought at least one byte
  size_t Keys = 0;
  size_t KeysWithoutBytes = 0;
};

struct ProgramFigures {
  std::string Name;
  std::map<KeyKind, KindFigures> Kinds;
  std::optional<Summary> FirstScreenBytes;
  std::optional<Summary> StartToFirstByteMs;
  std::optional<Summary> ExitMs;
  std::optional<Summary> ExitBytes;
  std::optional<Summary> WholeRunCpuMs;
  long PeakRssKilobytes = 0;               // the largest over the runs
  std::optional<double> CpuMsPer1000Keys;  // over the key scripts only
  size_t Keys = 0;
  size_t Runs = 0;
  std::vector<std::string> Problems;
};

struct FloorFigures {
  std::map<KeyKind, std::optional<Summary>> Plain;
  std::map<KeyKind, std::optional<Summary>> WithColours;
  KeyFloors FirstScreen;
};

ProgramFigures GatherFigures(const std::string& name, const std::vector<SessionResult>& runs);

FloorFigures GatherFloors(const std::vector<KeyKind>& script, const std::vector<KeyFloors>& floors);

}  // namespace bench
