// The file panel's model and its operations: sorting, selection by mask, copying,
// moving and deleting with the questions they ask.
#include <filesystem>

#include <gtest/gtest.h>

#include "host/tui/file_operations.h"
#include "host/tui/local_panel.h"
#include "host/tui/mask.h"
#include "tests/support/plugin_harness.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using corvane_test::ReadFile;
using corvane_test::TempDir;
using corvane_test::WriteFile;

// Entry names in display order, ".." included.
std::vector<std::string> Names(const LocalPanel& panel) {
  std::vector<std::string> names;
  for (const LocalEntry& e : panel.entries()) names.push_back(e.name);
  return names;
}

TEST(MaskTest, WildcardsListsAndCase) {
  struct Case {
    const char* masks;
    const char* name;
    bool match;
  } cases[] = {
      {"*.txt", "a.TXT", true},     {"*.txt", "a.txt.bak", false}, {"*.txt;*.md", "b.md", true},
      {"*.txt, *.md", "b.md", true}, {"?.msg", "1.MSG", true},     {"?.msg", "12.MSG", false},
      {"*.*", "README", true},       {"a*b*c", "aXXbYYc", true},   {"a*b*c", "aXXbYY", false},
      {"*", ".hidden", true},
  };
  // Masks match without regard to case and split on ";" or ", ". "?" takes exactly one character.
  // "*.*" matches a name without a dot, and "*" matches a name starting with a dot.
  for (const Case& c : cases) EXPECT_EQ(MatchMask(c.masks, c.name), c.match) << c.masks << " " << c.name;
}

TEST(LocalPanelTest, FoldersFirstNamesWithoutCaseAndSelectionByMask) {
  TempDir dir;
  fs::create_directories(dir.File("Zeta"));
  fs::create_directories(dir.File("alpha"));
  for (const char* name : {"b.txt", "A.txt", ".profile", "c.md"}) WriteFile(dir.File(name), "x");
  LocalPanel panel;
  std::string error;
  ASSERT_TRUE(panel.Load(dir.path(), &error)) << error;
  // ".." comes first, then folders, then files, each sorted by name ignoring case.
  EXPECT_EQ(Names(panel), (std::vector<std::string>{"..", "alpha", "Zeta", ".profile", "A.txt", "b.txt", "c.md"}));
  // Selecting A.txt, b.txt and c.md gives 3. Then "*" adds only .profile, since folders and
  // already selected files are not counted, giving 1. Deselecting "a*" drops A.txt but not the
  // folder alpha, giving 1. That leaves 3 + 1 - 1 = 3 selected.
  EXPECT_EQ(panel.SelectByMask("*.TXT;*.md", true), 3);
  EXPECT_EQ(panel.SelectByMask("*", true), 1) << "folders are left out";
  EXPECT_EQ(panel.SelectByMask("a*", false), 1);
  EXPECT_EQ(panel.selected_count(), 3);
  panel.Select(0, true);
  EXPECT_FALSE(panel.entries()[0].selected) << "\"..\" is never selected";
  // Reading again keeps the selection and the cursor by name.
  panel.SetCurrent(std::string("c.md"));
  WriteFile(dir.File("0.txt"), "x");
  ASSERT_TRUE(panel.Reload(&error));
  EXPECT_EQ(panel.CurrentEntry()->name, "c.md");
  EXPECT_EQ(panel.selected_count(), 3);
  EXPECT_FALSE(panel.Load(dir.File("missing"), &error));
  EXPECT_NE(error.find("missing"), std::string::npos);
  // Eight names: the seven from before plus 0.txt from the reload.
  EXPECT_EQ(Names(panel).size(), 8u) << "a failed load keeps what the panel showed";
}

TEST(LocalPanelTest, ChosenIsTheSelectionOrTheCurrentEntry) {
  TempDir dir;
  WriteFile(dir.File("one"), "1");
  WriteFile(dir.File("two"), "2");
  LocalPanel panel;
  std::string error;
  ASSERT_TRUE(panel.Load(dir.path(), &error));
  // Entries are "..", "one" and "two". With nothing selected, Chosen is the current entry, and
  // ".." does not count.
  EXPECT_TRUE(panel.Chosen().empty()) << "the cursor on \"..\"";
  panel.SetCurrent(2);
  ASSERT_EQ(panel.Chosen().size(), 1u);
  EXPECT_EQ(panel.Chosen()[0]->name, "two");
  // A selection takes the place of the current entry.
  panel.Toggle(1);
  ASSERT_EQ(panel.Chosen().size(), 1u);
  EXPECT_EQ(panel.Chosen()[0]->name, "one");
  std::string child;
  // Parent gives the folder above and the name of the folder being left.
  EXPECT_EQ(panel.Parent(&child), fs::path(dir.path()).parent_path().string());
  EXPECT_EQ(child, fs::path(dir.path()).filename().string());
}

// Records the file name each handler is called with. It answers every existing-target question
// with answer and every error with go_on.
struct Recorder {
  std::vector<std::string> exists, errors;
  Conflict answer = Conflict::kOverwrite;
  bool go_on = true;
  FileOperationHandlers Handlers() {
    FileOperationHandlers h;
    h.on_exists = [this](const std::string& target) {
      exists.push_back(fs::path(target).filename().string());
      return answer;
    };
    h.on_error = [this](const std::string& what, const std::string&) {
      errors.push_back(fs::path(what).filename().string());
      return go_on;
    };
    return h;
  }
};

TEST(FileOperationsTest, CopyIntoAFolderAsksAboutEachExistingFile) {
  TempDir dir;
  fs::create_directories(dir.File("src/sub"));
  fs::create_directories(dir.File("dst"));
  WriteFile(dir.File("src/a"), "new a");
  WriteFile(dir.File("src/sub/b"), "new b");
  WriteFile(dir.File("dst/a"), "old a");
  Recorder skip;
  skip.answer = Conflict::kSkip;
  // The existing dst/a is skipped and keeps its old content, while sub is copied in full.
  EXPECT_EQ(CopyFiles({dir.File("src/a"), dir.File("src/sub")}, dir.File("dst"), false, skip.Handlers()),
            OperationResult::kDone);
  EXPECT_EQ(skip.exists, (std::vector<std::string>{"a"}));
  EXPECT_EQ(ReadFile(dir.File("dst/a")), "old a");
  EXPECT_EQ(ReadFile(dir.File("dst/sub/b")), "new b");
  Recorder overwrite;
  EXPECT_EQ(CopyFiles({dir.File("src/sub")}, dir.File("dst"), false, overwrite.Handlers()), OperationResult::kDone);
  EXPECT_EQ(overwrite.exists, (std::vector<std::string>{"b"})) << "an existing folder is merged, its files asked for";
  Recorder cancel;
  cancel.answer = Conflict::kCancel;
  // Cancelling at the first question, about a, ends the operation before sub is copied.
  EXPECT_EQ(CopyFiles({dir.File("src/a"), dir.File("src/sub")}, dir.File("dst"), false, cancel.Handlers()),
            OperationResult::kCancelled);
  EXPECT_EQ(cancel.exists.size(), 1u) << "nothing after the cancel";
}

TEST(FileOperationsTest, MoveRenamesAndRefusesAFolderIntoItself) {
  TempDir dir;
  fs::create_directories(dir.File("folder/inner"));
  WriteFile(dir.File("folder/inner/x"), "x");
  Recorder r;
  // A folder copied into its own subfolder is refused through on_error, and nothing is created
  // there.
  EXPECT_EQ(CopyFiles({dir.File("folder")}, dir.File("folder/inner/"), false, r.Handlers()), OperationResult::kFailed);
  EXPECT_EQ(r.errors, (std::vector<std::string>{"folder"}));
  EXPECT_FALSE(fs::exists(dir.File("folder/inner/folder")));
  Recorder move;
  // A move to a name that does not exist renames the folder with its content.
  EXPECT_EQ(CopyFiles({dir.File("folder")}, dir.File("renamed"), true, move.Handlers()), OperationResult::kDone);
  EXPECT_EQ(ReadFile(dir.File("renamed/inner/x")), "x");
  EXPECT_FALSE(fs::exists(dir.File("folder")));
  Recorder same;
  WriteFile(dir.File("f"), "f");
  EXPECT_EQ(CopyFiles({dir.File("f")}, dir.File("f"), false, same.Handlers()), OperationResult::kFailed);
  EXPECT_EQ(ReadFile(dir.File("f")), "f") << "a file copied onto itself is left whole";
}

TEST(FileOperationsTest, DeleteRemovesFoldersWithTheirContentAndReportsFailures) {
  TempDir dir;
  fs::create_directories(dir.File("a/b/c"));
  WriteFile(dir.File("a/b/c/file"), "x");
  Recorder r;
  // The folder is removed with every level below it.
  EXPECT_EQ(DeleteFiles({dir.File("a")}, r.Handlers()), OperationResult::kDone);
  EXPECT_FALSE(fs::exists(dir.File("a")));
  std::string error;
  // Missing parent folders are created. A second call fails with an error that mentions "exists".
  EXPECT_TRUE(MakeFolder(dir.File("x/y"), &error)) << error;
  EXPECT_FALSE(MakeFolder(dir.File("x/y"), &error));
  EXPECT_NE(error.find("exists"), std::string::npos);
}

}  // namespace
}  // namespace host
