#include "plugin/filters/filter_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "plugin/shell/text.h"

namespace corvane {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

char* Trim(char* text) {
  while (IsBlank(*text)) ++text;
  size_t length = std::strlen(text);
  while (length > 0 && IsBlank(text[length - 1])) text[--length] = '\0';
  return text;
}

// Reads a filter file line by line into a fixed buffer, skipping what is no line of
// text, and splits each line into key and value.
class FilterFileReader {
 public:
  // Regular files only: a pipe or device named *.cvf must not hang the panel.
  bool Open(const char* path) {
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return false;
    }
    file_.reset(::fdopen(fd, "rb"));
    if (file_ == nullptr) {
      ::close(fd);
      return false;
    }
    return true;
  }

  // The next key and value, pointing into the reader's buffer; false at the end.
  bool NextEntry(const char** key, const char** value) {
    while (ReadLine()) {
      char* line = Trim(line_);
      if (*line == '\0' || *line == ';') continue;
      char* equals = std::strchr(line, '=');
      if (equals == nullptr) continue;
      *equals = '\0';
      *key = Trim(line);
      *value = Trim(equals + 1);
      return true;
    }
    return false;
  }

 private:
  // The next line of text, without its LF; false at the end of the file.
  bool ReadLine() {
    for (;;) {
      size_t length = 0;
      bool too_long = false, has_nul = false, any = false;
      int c;
      while ((c = std::getc(file_.get())) != EOF) {
        any = true;
        if (c == '\n') break;
        if (c == '\0') has_nul = true;
        if (length + 1 < sizeof(line_)) {
          line_[length++] = static_cast<char>(c);
        } else {
          too_long = true;
        }
      }
      line_[length] = '\0';
      if (!any) return false;
      size_t text_length = (length > 0 && line_[length - 1] == '\r') ? length - 1 : length;
      if (text_length > kFilterLineLength) too_long = true;
      if (!too_long && !has_nul) return true;
    }
  }

  std::unique_ptr<std::FILE, FileCloser> file_;
  char line_[kFilterLineLength + 2];  // the characters, a CR and the NUL
};

}  // namespace

int ReadFilterName(const char* path, char* name) {
  FilterFileReader reader;
  if (!reader.Open(path)) {
    CopyText(name, kFilterNameSize, "?");
    return 0;
  }
  name[0] = '\0';
  const char *key, *value;
  while (reader.NextEntry(&key, &value)) {
    if (CompareNoCase(key, "name") == 0) {
      CopyText(name, kFilterNameSize, value);
      break;
    }
  }
  return 1;
}

int LoadFilterRules(const char* path, bool match_case, std::vector<FilterRule>* rules) {
  rules->clear();
  FilterFileReader reader;
  if (!reader.Open(path)) return 0;
  const char *key, *value;
  while (reader.NextEntry(&key, &value)) {
    int action = CompareNoCase(key, "select") == 0     ? kFilterSelect
                 : CompareNoCase(key, "unselect") == 0 ? kFilterUnselect
                                                       : 0;
    if (action == 0) continue;
    FilterRule rule;
    CopyText(rule.Pattern, value);
    if (!match_case) LowerAscii(rule.Pattern);
    rule.Action = action;
    rules->push_back(rule);
  }
  return static_cast<int>(rules->size());
}

}  // namespace corvane
