#include "statistics.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace bench {

std::optional<Summary> Summarize(std::vector<double> samples) {
  if (samples.empty()) return std::nullopt;
  std::sort(samples.begin(), samples.end());
  Summary summary;
  const size_t count = samples.size();
  summary.Count = count;
  summary.Median = count % 2 == 1 ? samples[count / 2] : (samples[count / 2 - 1] + samples[count / 2]) / 2;
  summary.Mean = std::accumulate(samples.begin(), samples.end(), 0.0) / static_cast<double>(count);
  const auto rank = static_cast<size_t>(std::ceil(0.99 * static_cast<double>(count)));
  summary.P99 = samples[std::max<size_t>(rank, 1) - 1];
  summary.Max = samples.back();
  return summary;
}

}  // namespace bench
