#include "script_floors.h"

#include "frame_floor.h"
#include "reader_screen.h"

namespace bench {

std::vector<KeyFloors> ScriptFloors(const std::vector<KeyKind>& script) {
  const TextLayout layout = ReaderLayout();
  std::vector<KeyFloors> floors;
  ReaderScreen reader;
  for (KeyKind kind : script) {
    const PcScreen before = reader.Screen();
    const int from = reader.TopLine();
    reader.ShowTopLine(layout.TopLineAfter(from, kind));
    const int shift = reader.TopLine() - from;
    floors.push_back({KeyFloorBytes(before, reader.Screen(), shift, {false}).size(),
                      KeyFloorBytes(before, reader.Screen(), shift, {true}).size()});
  }
  return floors;
}

KeyFloors FirstScreenFloors() {
  const ReaderScreen first;
  return {FirstScreenFloorBytes(first.Screen(), {false}).size(), FirstScreenFloorBytes(first.Screen(), {true}).size()};
}

}  // namespace bench
