// Summaries of a set of samples.
#pragma once

#include <optional>
#include <vector>

namespace bench {

struct Summary {
  size_t Count = 0;
  double Median = 0;  // the mean of the two middle samples when the count is even
  double Mean = 0;
  double P99 = 0;  // nearest rank: the smallest sample with at least 99 % of them at or below it
  double Max = 0;
};

// Empty when there are no samples.
std::optional<Summary> Summarize(std::vector<double> samples);

}  // namespace bench
