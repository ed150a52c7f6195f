// The file less reads: the issue's lines as UTF-8 text, one line each with the padding trimmed,
// in a folder of its own that goes when the bench is done.
#pragma once

#include <string>
#include <vector>

namespace bench {

class IssueTextFile {
 public:
  IssueTextFile();  // makes the folder; throws std::system_error when it cannot
  ~IssueTextFile();
  IssueTextFile(const IssueTextFile&) = delete;
  IssueTextFile& operator=(const IssueTextFile&) = delete;

  // Writes `lines` (numbered from 1, entry 0 unused), each ending in a line feed. False, with
  // `problem` set, when the file cannot be written.
  bool Write(const std::vector<std::string>& lines, std::string& problem);

  const std::string& Path() const { return path_; }

 private:
  std::string folder_;
  std::string path_;
};

}  // namespace bench
