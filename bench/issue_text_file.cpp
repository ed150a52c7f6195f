#include "issue_text_file.h"

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace bench {

IssueTextFile::IssueTextFile() {
  char folder[] = "/tmp/folianto-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) throw std::system_error(errno, std::generic_category(), "mkdtemp");
  folder_ = folder;
  path_ = folder_ + "/kovralis-5.txt";
}

IssueTextFile::~IssueTextFile() {
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

bool IssueTextFile::Write(const std::vector<std::string>& lines, std::string& problem) {
  std::ofstream out(path_, std::ios::binary);
  for (size_t number = 1; number < lines.size() && out; ++number) out << lines[number] << '\n';
  out.close();
  if (!out) {
    problem = "cannot write " + path_;
    return false;
  }
  return true;
}

}  // namespace bench
