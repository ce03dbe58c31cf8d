// The parts of a download that need no server: names from patterns, message lines
// written into files, the resume line, the destination dialog and the file names of
// items in a folder.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/panel/ask_destination.h"
#include "plugin/panel/background_disk_flush.h"
#include "plugin/panel/download_name.h"
#include "plugin/panel/expand_name_format.h"
#include "plugin/panel/message_file_writer.h"
#include "plugin/panel/resume_line.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/text.h"
#include "tests/support/plugin_harness.h"

namespace corvane {
namespace {

using corvane_test::PluginHarness;
using corvane_test::ReadFile;
using corvane_test::TempDir;
using corvane_test::WriteFile;

// Expands into a zero-filled buffer of capacity bytes and returns the text up to its first NUL, so
// a result holds at most capacity − 1 characters; the default of 260 is why a long expansion comes
// back as 259.
std::string Expand(const char* pattern, const char* sender, const char* subject, const char* date,
                   size_t capacity = 260) {
  std::vector<char> name(capacity);
  ExpandNameFormat(pattern, sender, subject, date, name.data(), capacity);
  return name.data();
}

// Every case shares the sender "Ann <ann@x>" and the date "Mon, 2 Mar 2026". Tokens match in any
// case, and ":n" keeps the first n characters before characters are replaced. For example,
// "%subj:10%" on "Re: weekly report" keeps "Re: weekly", and its ':' becomes '_'. "%From%" turns
// the angle brackets of the sender into parentheses. Slash, backslash and bar become '!'; '?', '*'
// and ':' become '_'; a double quote becomes a single one; tab and 0x7f become spaces; bytes above
// 0x7f are kept.
TEST(ExpandNameFormatTest, TokensLimitsAndReplacedCharacters) {
  struct Case {
    const char* pattern;
    const char* subject;
    const char* expected;
  } cases[] = {
      {"%subj:10%", "Re: weekly report", "Re_ weekly"},
      {"%SUBJ%-%From%", "Hello", "Hello-Ann (ann@x)"},
      {"%date:6%_%subj:3%", "abcdef", "Mon, 2_abc"},
      {"%subj", "open", "open"},  // no closing "%": the token still counts
      {"%subjX", "s", "sX"},
      {"%subj:%", "anything", "_"},           // a limit of 0 leaves an empty name
      {"%size% 100%", "s", "%size% 100%"},    // not a token: copied as it is
      {"%subj%", "a/b\\c|d?e*f\"g:h", "a!b!c!d_e_f'g_h"},
      {"%subj%", "tab\there\x7f!", "tab here !"},
      {"%subj%", "\xa0\xe1 cyrillic", "\xa0\xe1 cyrillic"},  // console letters stay
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Expand(c.pattern, "Ann <ann@x>", c.subject, "Mon, 2 Mar 2026"), c.expected) << c.pattern;
  }
}

// An empty result becomes "_", and a name of only one or two dots becomes that many underscores,
// while three dots stay. Every slash becomes '!', so no expanded name can contain a path
// separator, which the second check asserts for each case.
TEST(ExpandNameFormatTest, NamesThatWouldLeaveTheFolderGetSafeOnes) {
  struct Case {
    const char* subject;
    const char* expected;
  } cases[] = {{"", "_"}, {".", "_"}, {"..", "__"}, {"../../etc/passwd", "..!..!etc!passwd"}, {"...", "..."},
               {"/", "!"}};
  for (const Case& c : cases) {
    // Sender and date are empty here, so only the subject reaches the name.
    std::string name = Expand("%subj%", "", c.subject, "");
    EXPECT_EQ(name, c.expected) << c.subject;
    EXPECT_EQ(name.find('/'), std::string::npos);
  }
}

// "x" plus 600 's' fills 259 characters of the default buffer, so the closing "y" never lands.
// With a capacity of 6, "abc" and "de" fill five characters and the sixth byte is the terminator.
TEST(ExpandNameFormatTest, CapacityEndsTheExpansion) {
  std::string subject(600, 's');
  EXPECT_EQ(Expand("x%subj%y", "", subject.c_str(), "").size(), 259u);
  EXPECT_EQ(Expand("abc%subj%", "", "defgh", "", 6), "abcde");
}

// What WriteMessageText puts into a file for a POP3 reply.
std::string Written(const std::string& reply) {
  // Each call gets a fresh folder and writer, so no case sees the file of another; the file is
  // read back only after Finish.
  TempDir dir;
  MessageFileWriter file;
  EXPECT_TRUE(file.Create(dir.File("m").c_str()));
  WriteMessageText(&file, reply.data(), reply.size());
  EXPECT_TRUE(file.Finish());
  return ReadFile(dir.File("m"));
}

// A line starting ".." loses one dot, so "...x" becomes "..x". A bare LF is written as CRLF. The
// lone "." end line is dropped, and a reply without one still gets its last line closed with CRLF.
// In "two\r\r\n" only the final CR LF ends the line, so the first CR stays. A NUL inside a line is
// kept because lengths are passed explicitly, and an empty reply leaves an empty file.
TEST(WriteMessageTextTest, UnstuffsDropsTheEndMarkAndKeepsLinesWhole) {
  const std::string long_line(5000, 'x');
  struct Case {
    std::string reply;
    std::string file;
  } cases[] = {
      {"A\r\nB\r\n.\r\n", "A\r\nB\r\n"},
      {"..\r\n...x\r\n..y\r\n.\r\n", ".\r\n..x\r\n.y\r\n"},
      {"bare\nlines\n.\n", "bare\r\nlines\r\n"},
      {"\r\n\r\nbody\r\n.\r\n", "\r\n\r\nbody\r\n"},
      {"no end", "no end\r\n"},
      {"two\r\r\n.\r\n", "two\r\r\n"},  // only one CR is the line's end
      {long_line + "\r\n.\r\n", long_line + "\r\n"},
      {std::string("nul\0inside\r\n.\r\n", 15), std::string("nul\0inside\r\n", 12)},
      {"", ""},
  };
  // MessageTextSize must agree, case by case, with the bytes that WriteMessageText actually put in
  // the file.
  for (const Case& c : cases) {
    EXPECT_EQ(Written(c.reply), c.file) << c.reply.substr(0, 40);
    // The size compared with the one the server announced is what lands in the file.
    EXPECT_EQ(MessageTextSize(c.reply.data(), c.reply.size()), c.file.size()) << c.reply.substr(0, 40);
  }
}

// A symlink under the message name must not lead writes elsewhere. OpenForAppend refuses it, while
// Create replaces the link with a regular file and leaves the target's content unchanged.
TEST(MessageFileWriterTest, ALinkUnderTheNameIsReplacedAndWhereItPointsStaysAsItWas) {
  TempDir dir, elsewhere;
  const std::string target = elsewhere.File("precious");
  WriteFile(target, "not to be touched");
  const std::string link = dir.File("1.MSG");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);

  MessageFileWriter appended;
  EXPECT_FALSE(appended.OpenForAppend(link.c_str())) << "a resume never continues through a link";

  MessageFileWriter file;
  ASSERT_TRUE(file.Create(link.c_str()));
  file.Write("message", 7);
  ASSERT_TRUE(file.Finish());
  struct stat info;
  // lstat rather than stat, so the check looks at the name itself and not at what a link would
  // point to.
  ASSERT_EQ(lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(ReadFile(link), "message");
  EXPECT_EQ(ReadFile(target), "not to be touched");

  // A dangling link: nothing is created where it points.
  const std::string dangling = dir.File("2.MSG");
  // The link points at a file that does not exist yet; Create must still succeed, and it must not
  // bring that file into being.
  ASSERT_EQ(symlink(elsewhere.File("new").c_str(), dangling.c_str()), 0);
  MessageFileWriter second;
  ASSERT_TRUE(second.Create(dangling.c_str()));
  ASSERT_TRUE(second.Finish());
  EXPECT_FALSE(corvane_test::FileExists(elsewhere.File("new")));
}

// Small pieces are gathered, large ones written at once, and the disk set to work on
// what was written while the file grows: whatever the mix, the bytes land in order.
// Pieces of every size, over two stretches of the flush that runs on a thread while a
// large file grows.
std::vector<std::string> PiecesOfEverySize() {
  // Small, medium and odd-sized pieces come first, so both the gathered path and the write-at-once
  // path are used before the long run.
  std::vector<std::string> pieces = {"a few", std::string(1 << 16, 'b'), "c", std::string(300000, 'd')};
  // This is the number of 256 KiB pieces (1 << 18 bytes) that together make up two flush stretches
  // plus another 4 MiB, so the background flush runs at least twice during the writing.
  const int large = static_cast<int>((2 * BackgroundDiskFlush::kStretch + (4 << 20)) >> 18);
  // The fill letter cycles through twenty letters from 'e' to 'x', so a piece written out of order
  // changes the content.
  for (int i = 0; i < large; ++i) pieces.push_back(std::string(1 << 18, static_cast<char>('e' + i % 20)));
  pieces.push_back("the end");
  return pieces;
}

TEST(MessageFileWriterTest, PiecesOfEverySizeLandInOrder) {
  const std::vector<std::string> pieces = PiecesOfEverySize();
  std::string all;
  for (const std::string& piece : pieces) all += piece;
  // The run happens once on a new file and once appending to a file that already holds a resume
  // line and "head"; the old bytes must stay in front of the new ones.
  for (const bool append : {false, true}) {
    TempDir dir;
    const std::string path = dir.File("m");
    const std::string before = append ? "X-Corvane-ResumeData: 0000000000007:0000000000004\r\nhead" : "";
    MessageFileWriter file;
    if (append) {
      WriteFile(path, before);
      ASSERT_TRUE(file.OpenForAppend(path.c_str()));
    } else {
      ASSERT_TRUE(file.Create(path.c_str()));
    }
    for (const std::string& piece : pieces) file.Write(piece.data(), piece.size());
    ASSERT_TRUE(file.Finish()) << append;
    // A plain comparison keeps a failure from printing both multi-megabyte strings.
    EXPECT_TRUE(ReadFile(path) == before + all) << append;
  }
}

// A pipe cannot be flushed to disk, and that must not count as a failure. The reader drains the
// pipe at the same time, so writes do not block once the pipe buffer fills. The join only returns
// after the reader sees end of file, so Finish must close the adopted write end.
TEST(MessageFileWriterTest, APipeTakesALargeMessageThoughItCannotBeFlushed) {
  const std::vector<std::string> pieces = PiecesOfEverySize();
  std::string all;
  for (const std::string& piece : pieces) all += piece;
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::string drained;
  std::thread reader([&] {
    char piece[1 << 16];
    ssize_t got;
    while ((got = read(ends[0], piece, sizeof piece)) > 0) drained.append(piece, static_cast<size_t>(got));
    close(ends[0]);
  });
  MessageFileWriter file;
  ASSERT_TRUE(file.Adopt(ends[1]));
  for (const std::string& piece : pieces) file.Write(piece.data(), piece.size());
  EXPECT_TRUE(file.Finish());
  reader.join();
  EXPECT_TRUE(drained == all) << "the pipe passed on " << drained.size() << " of " << all.size() << " bytes";
}

// /dev/full accepts the open, but its writes fail for lack of space. The result of Write is not
// checked, so the failure has to be reported by Finish, both for a created file and for an
// appended one.
TEST(MessageFileWriterTest, AFullDiskIsAFailure) {
  const std::string text = "Subject: x\r\n\r\nbody\r\n.\r\n";
  MessageFileWriter file;
  ASSERT_TRUE(file.Create("/dev/full"));
  WriteMessageText(&file, text.data(), text.size());
  EXPECT_FALSE(file.Finish());

  MessageFileWriter appended;
  ASSERT_TRUE(appended.OpenForAppend("/dev/full"));
  appended.Write("more", 4);
  EXPECT_FALSE(appended.Finish());
}

// A move lets the server delete only once the new name is on disk too: the folder
// holding the file is flushed, and a folder that cannot be opened stops the move.
TEST(MessageFileWriterTest, TheFolderOfAMovedFileIsFlushed) {
  TempDir dir;
  const std::string path = dir.File("1.MSG");
  MessageFileWriter file;
  ASSERT_TRUE(file.Create(path.c_str()));
  file.Write("x", 1);
  ASSERT_TRUE(file.Finish());
  // A path with a folder flushes that folder, and a bare name uses the current folder. A folder
  // that does not exist cannot be opened, so the call returns false.
  EXPECT_TRUE(MessageFileWriter::SyncFolderOf(path.c_str()));
  EXPECT_TRUE(MessageFileWriter::SyncFolderOf("1.MSG")) << "a bare name lies in the current folder";
  EXPECT_FALSE(MessageFileWriter::SyncFolderOf(dir.File("gone/1.MSG").c_str()));
}

TEST(MessageFileWriterTest, AFailedAppendLeavesTheFileAsItWas) {
  TempDir dir;
  const std::string path = dir.File("partial");
  const std::string partial = "X-Corvane-ResumeData: 0000000000007:0000000000004\r\nhead\r\n\r\nbody";
  WriteFile(path, partial);
  {
    // Files of this process may not grow past a few more bytes: the append fails
    // half-way with EFBIG, as it would on a full disk.
    rlimit old_limit;
    // The soft limit is set to the partial file's size plus 5, so only 5 of the 13 appended bytes
    // fit. SIGXFSZ is ignored, so the over-limit write returns an error instead of ending the
    // process.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    sighandler_t old_handler = signal(SIGXFSZ, SIG_IGN);
    rlimit low = old_limit;
    low.rlim_cur = partial.size() + 5;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &low), 0);
    MessageFileWriter file;
    bool opened = file.OpenForAppend(path.c_str());
    file.Write(" and the rest", 13);
    // This rewrites the resume line in place at offset 0 with a line of exactly kResumeLineLength
    // bytes, so nothing after it moves.
    file.WriteAt(0, "X-Corvane-ResumeData: 0000000000007:0000000000017\r\n", kResumeLineLength);
    bool finished = file.Finish();
    // The limit and the signal handler are restored before the asserts, because a failing ASSERT
    // returns at once and would otherwise leave them lowered for later tests.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    signal(SIGXFSZ, old_handler);
    ASSERT_TRUE(opened);
    EXPECT_FALSE(finished);
  }
  EXPECT_EQ(ReadFile(path), partial) << "cut back, the old resume line kept";

  // Without the limit, the same append succeeds, and the new resume line replaces the old one. A
  // zero offset marks a complete file, as ResumeLineTest checks.
  MessageFileWriter file;
  ASSERT_TRUE(file.OpenForAppend(path.c_str()));
  file.Write(" and the rest", 13);
  file.WriteAt(0, "X-Corvane-ResumeData: 0000000000000:0000000000000\r\n", kResumeLineLength);
  EXPECT_TRUE(file.Finish());
  EXPECT_EQ(ReadFile(path), "X-Corvane-ResumeData: 0000000000000:0000000000000\r\nhead\r\n\r\nbody and the rest");

  // Opening a file that does not exist fails, and Finish on a writer that never opened also
  // reports failure.
  MessageFileWriter missing;
  EXPECT_FALSE(missing.OpenForAppend(dir.File("none").c_str()));
  EXPECT_FALSE(missing.Finish());
}

TEST(ResumeLineTest, FormatAndParse) {
  char line[kResumeLineLength + 1];
  // Both numbers are zero-padded to thirteen digits, which gives the fixed length
  // kResumeLineLength.
  FormatResumeLine(line, sizeof(line), 4321, 65536);
  EXPECT_STREQ(line, "X-Corvane-ResumeData: 0000000004321:0000000065536\r\n");
  EXPECT_EQ(std::string(line).size(), kResumeLineLength);

  struct Case {
    const char* line;
    long uid;
    bool resumable;
    long offset;
  } cases[] = {
      {"X-Corvane-ResumeData: 0000000004321:0000000065536\r\n", 4321, true, 65536},
      {"X-Corvane-ResumeData: 4321:17", 4321, true, 17},
      {"X-Corvane-ResumeData: 0000000004321:0000000065536\r\n", 4322, false, 0},  // another message
      {"X-Corvane-ResumeData: 0000000004321:0000000000000\r\n", 4321, false, 0},  // complete
      {"X-Corvane-ResumeData: 0000000004321-0000000065536\r\n", 4321, false, 0},
      {"X-Corvane-ResumeData: :5\r\n", 0, false, 0},
      {"X-Corvane-ResumeData: 12345678901234:5\r\n", 12345678901234, false, 0},  // too many digits
      {"x-corvane-resumedata: 0000000004321:0000000065536\r\n", 4321, false, 0},
      {"Return-Path: <a@b>\r\n", 4321, false, 0},
  };
  for (const Case& c : cases) {
    long offset = 0;
    EXPECT_EQ(ParseResumeLine(c.line, c.uid, &offset), c.resumable) << c.line;
    // The offset is compared only when the line is resumable.
    if (c.resumable) {
      EXPECT_EQ(offset, c.offset) << c.line;
    }
  }
}

TEST(ResumeLineTest, CheckingAFile) {
  TempDir dir;
  long offset = 0;
  // A missing file cannot be opened. A matching uid yields the stored offset, here 100, while
  // another uid or an empty file gives kNotResumable.
  EXPECT_EQ(CheckResumeFile(dir.File("none").c_str(), 1, &offset), ResumeCheck::kCannotOpen);
  WriteFile(dir.File("partial"), "X-Corvane-ResumeData: 0000000000009:0000000000100\r\nFrom: a\r\n");
  EXPECT_EQ(CheckResumeFile(dir.File("partial").c_str(), 9, &offset), ResumeCheck::kResumable);
  EXPECT_EQ(offset, 100);
  EXPECT_EQ(CheckResumeFile(dir.File("partial").c_str(), 8, &offset), ResumeCheck::kNotResumable);
  WriteFile(dir.File("empty"), "");
  EXPECT_EQ(CheckResumeFile(dir.File("empty").c_str(), 9, &offset), ResumeCheck::kNotResumable);
}

TEST(AskDestinationTest, TheDialogAndItsAnswers) {
  PluginHarness harness;
  struct Case {
    bool move;
    const char* given;
    const char* shown;
  } cases[] = {{false, "/home/ann/mail", "/home/ann/mail/"}, {true, "/tmp/", "/tmp/"}, {false, "", ""}};
  for (const Case& c : cases) {
    harness.ui.Clear();
    // The answer puts a path into item 3, checks item 5 and returns 6, the default button, which
    // AskDestination reports as 0 and copies into chosen.
    harness.ui.AnswerDialog([](FarDialogItem* items, int) {
      host::SetItemText(items, 3, "/srv/out/one.eml");
      host::SetItemChecked(items, 5, true);
      return 6;
    });
    char chosen[kDestinationSize] = "";
    bool auto_number = false;
    ASSERT_EQ(AskDestination(c.move, c.given, chosen, &auto_number), 0);
    EXPECT_STREQ(chosen, "/srv/out/one.eml");
    EXPECT_TRUE(auto_number);
    const host::UiCall& dialog = harness.ui.calls.at(0);
    EXPECT_EQ(dialog.width, 76);
    EXPECT_EQ(dialog.height, 10);
    ASSERT_EQ(dialog.items.size(), 8u);
    EXPECT_EQ(dialog.texts[0], harness.Msg(c.move ? 46 : 45));
    EXPECT_EQ(dialog.texts[1], harness.Msg(c.move ? 48 : 47));
    // A given folder without a trailing slash is shown with one added, and an empty destination is
    // shown empty.
    EXPECT_EQ(dialog.texts[3], c.shown);
    EXPECT_EQ(dialog.items[3].Focus, 1);
    EXPECT_EQ(dialog.items[2].Flags & DIF_SEPARATOR, DIF_SEPARATOR);
    EXPECT_EQ(dialog.texts[5], harness.Msg(185));
    EXPECT_EQ(dialog.items[5].Param.Selected, 0);
    EXPECT_EQ(dialog.texts[6], harness.Msg(c.move ? 46 : 45));
    EXPECT_EQ(dialog.items[6].DefaultButton, 1);
    EXPECT_EQ(dialog.texts[7], harness.Msg(12));
  }
  // Leaving through item 7 or closing the dialog (-1) returns 1 and leaves chosen untouched.
  for (int exit : {7, -1}) {
    harness.ui.AnswerDialog(exit);
    char chosen[kDestinationSize] = "unchanged";
    bool auto_number = false;
    EXPECT_EQ(AskDestination(false, "/x", chosen, &auto_number), 1);
    EXPECT_STREQ(chosen, "unchanged");
  }
}

// A message item with the given name and header columns.
struct Item {
  PluginPanelItem item{};
  // texts owns the column strings, and columns holds pointers into them, in the order sender,
  // date, subject and "hdr". Those pointers stay valid only while this Item lives and texts is not
  // resized.
  std::vector<std::string> texts;
  std::vector<char*> columns;
  Item(const char* name, std::string sender, std::string date, std::string subject) {
    texts = {std::move(sender), std::move(date), std::move(subject), "hdr"};
    for (std::string& text : texts) columns.push_back(text.data());
    CopyText(item.FindData.cFileName, name);
    item.CustomColumnData = columns.data();
    item.CustomColumnNumber = static_cast<int>(columns.size());
  }
};

// The name settings are globals. The constructor fixes them for these tests, and the destructor
// puts back the default extension and turns the pattern off again for the tests that follow.
class DownloadNameTest : public testing::Test {
 protected:
  DownloadNameTest() {
    CopyText(Extension, "MSG");
    UseNameFt = 0;
    CopyText(NameFormat, "%subj%");
  }
  ~DownloadNameTest() override {
    CopyText(Extension, kDefaultExtension);
    UseNameFt = 0;
  }
  std::string Name(const char* destination, bool auto_number, bool pop3, const Item& item) {
    DownloadDestination target;
    ResolveDestination(destination, auto_number, &target);
    char path[kDownloadPathSize];
    DownloadFileName(target, pop3, item.item, path, sizeof(path));
    std::string name = path;
    // The temporary folder is stripped so results compare as "/name". A path outside it, such as
    // an empty one, is returned whole.
    return name.rfind(dir.path(), 0) == 0 ? name.substr(dir.path().size()) : name;
  }
  PluginHarness harness;
  TempDir dir;
};

TEST_F(DownloadNameTest, FolderOrFileAndTheItemsOwnName) {
  Item item("00005.MSG", "Ann", "Mon", "Hello");
  // A folder with a trailing slash, or an existing folder without one, gets the item's own name. A
  // path naming a file is used as it stands, and an empty destination gives an empty path.
  EXPECT_EQ(Name((dir.path() + "/").c_str(), false, true, item), "/00005.MSG");
  EXPECT_EQ(Name(dir.path().c_str(), false, true, item), "/00005.MSG") << "an existing folder";
  EXPECT_EQ(Name((dir.path() + "/one.eml").c_str(), false, true, item), "/one.eml");
  EXPECT_EQ(Name("", false, true, item), "");
}

TEST_F(DownloadNameTest, AutoNumberingGoesOnFromTheHighestNumber) {
  // The highest number among files with the extension, matched in any case, is 12, so the next is
  // 13, padded to eight digits. 99.TXT is ignored, and the item's own name "3" plays no part.
  WriteFile(dir.File("00000007.MSG"), "");
  WriteFile(dir.File("12.msg"), "");
  WriteFile(dir.File("99.TXT"), "");
  Item item("3.MSG", "Ann", "Mon", "Hello");
  EXPECT_EQ(Name(dir.path().c_str(), true, true, item), "/00000013.MSG");
  WriteFile(dir.File("00000013.MSG"), "");
  EXPECT_EQ(Name(dir.path().c_str(), true, false, item), "/00000014.MSG");
  // With no extension, none of the existing files counts, because each has one, so numbering
  // starts again at 1.
  Extension[0] = '\0';
  EXPECT_EQ(Name(dir.path().c_str(), true, false, item), "/00000001") << "no extension, no dot";
}

TEST_F(DownloadNameTest, NamePatternWithNumbersUntilFree) {
  // The pattern "%subj%" now names the file, so "Re: news" becomes "Re_ news". With numbering on,
  // digits are added after the name until one is free: the plain name and "1" exist, so "2" is
  // used.
  UseNameFt = 1;
  Item item("3.MSG", "Ann", "Mon", "Re: news");
  EXPECT_EQ(Name(dir.path().c_str(), true, true, item), "/Re_ news.MSG");
  WriteFile(dir.File("Re_ news.MSG"), "");
  WriteFile(dir.File("Re_ news1.MSG"), "");
  EXPECT_EQ(Name(dir.path().c_str(), true, true, item), "/Re_ news2.MSG");
  EXPECT_EQ(Name(dir.path().c_str(), false, true, item), "/Re_ news.MSG") << "without numbering: asked about";
  EXPECT_EQ(Name(dir.path().c_str(), true, false, item), "/Re_ news") << "IMAP4 names carry no extension";

  Item dots("4", "Ann", "Mon", "..");
  EXPECT_EQ(Name(dir.path().c_str(), false, false, dots), "/__");
  Item empty("4", "Ann", "Mon", "");
  EXPECT_EQ(Name(dir.path().c_str(), false, false, empty), "/_");
  Item slashes("4", "Ann", "Mon", "../../x");
  EXPECT_EQ(Name(dir.path().c_str(), false, false, slashes), "/..!..!x");

  Item long_subject("4", "Ann", "Mon", std::string(400, 'L'));
  std::string name = Name(dir.path().c_str(), true, true, long_subject);
  // 400 'L' are cut so that name and ".MSG" together come to 255 characters; the extra 1 is the
  // leading '/' left by Name.
  EXPECT_EQ(name.size(), 1u + 255u) << "cut to what a file name may hold, extension kept";
  EXPECT_EQ(name.substr(name.size() - 4), ".MSG");
}

}  // namespace
}  // namespace corvane
