// The file less reads: the issue as the issue-text tool writes it, checked against the lines
// the reader shows, in a folder of its own that goes when the bench is done.
#pragma once

#include <string>
#include <vector>

#include "timed_terminal.h"

namespace bench {

class IssueTextFile {
 public:
  IssueTextFile();  // makes the folder; throws std::system_error when it cannot
  ~IssueTextFile();
  IssueTextFile(const IssueTextFile&) = delete;
  IssueTextFile& operator=(const IssueTextFile&) = delete;

  // Runs `tool` with its output into the file, waiting for it until `deadline` at most, and
  // checks that the file holds exactly `lines` (numbered from 1). False, with `problem` set,
  // when it does not.
  bool Write(const std::string& tool, const std::vector<std::string>& lines, Clock::time_point deadline,
             std::string& problem);

  const std::string& Path() const { return path_; }

 private:
  std::string folder_;
  std::string path_;
};

}  // namespace bench
