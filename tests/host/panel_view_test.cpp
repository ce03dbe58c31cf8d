// How panels are laid out and drawn: column widths, cells, the plugin panel's order
// and view, and text of the console code page drawn as the terminal's characters.
#include <gtest/gtest.h>

#include "host/tui/columns.h"
#include "host/tui/glyphs.h"
#include "host/tui/key_bar.h"
#include "host/tui/panel_view.h"
#include "host/tui/plugin_view.h"
#include "host/tui/text_file.h"
#include "tests/support/code_page_scope.h"

namespace host {
namespace {

std::vector<std::pair<std::string, int>> Widths(const std::vector<Column>& columns) {
  std::vector<std::pair<std::string, int>> out;
  for (const Column& c : columns) out.emplace_back(c.type, c.width);
  return out;
}

TEST(ColumnsTest, ZeroWidthColumnsShareTheRestAndWhatDoesNotFitIsDropped) {
  using V = std::vector<std::pair<std::string, int>>;
  // The message list's default: 10,6,8,6,0 in a panel of 48 inner cells.
  EXPECT_EQ(Widths(LayoutColumns("N,S,C0,C1,C2", "10,6,8,6,0", {}, 48)),
            (V{{"N", 10}, {"S", 6}, {"C0", 8}, {"C1", 6}, {"C2", 14}}));
  EXPECT_EQ(Widths(LayoutColumns("n,c0", "0,0", {}, 21)), (V{{"N", 10}, {"C0", 10}}));
  EXPECT_EQ(Widths(LayoutColumns("N,C0,C1,C2,C3", "0,2,3,3,3", {}, 30)),
            (V{{"N", 15}, {"C0", 2}, {"C1", 3}, {"C2", 3}, {"C3", 3}}));
  EXPECT_EQ(Widths(LayoutColumns("N,S,C0", "20,20,20", {}, 30)), (V{{"N", 30}})) << "too narrow for the others";
  EXPECT_EQ(Widths(LayoutColumns("N,S", "5,5", {}, 30)), (V{{"N", 5}, {"S", 24}})) << "the last takes the rest";
  std::vector<Column> titled = LayoutColumns("N,S,Z", "4,4,4", {"Nm", "", "Zed"}, 20);
  EXPECT_EQ(titled[0].title, "Nm");
  EXPECT_EQ(DefaultColumnTitle(titled[1].type), "Size");
}

TEST(ColumnsTest, OnAWidePanelFixedColumnsGrowToTheirTextsAndTheSharedOneKeepsMost) {
  using V = std::vector<std::pair<std::string, int>>;
  // Sender 20 cells and date 31 ("Sat, 13 Dec 2026 10:00:00 +0000") long; name and size fit.
  auto need = [](const Column& c) { return c.type == "C0" ? 20 : c.type == "C1" ? 31 : 0; };
  // Half of a 140-column screen: 68 inner cells, 34 for the subject without growing;
  // it keeps 30, the other four are shared fairly.
  V half = Widths(LayoutColumns("N,S,C0,C1,C2", "10,6,8,6,0", {}, 68, need));
  EXPECT_EQ(half, (V{{"N", 10}, {"S", 6}, {"C0", 10}, {"C1", 8}, {"C2", 30}})) << "a fair share each";
  // The whole of a wide screen: every text whole, the subject takes the rest.
  V full = Widths(LayoutColumns("N,S,C0,C1,C2", "10,6,8,6,0", {}, 198, need));
  EXPECT_EQ(full, (V{{"N", 10}, {"S", 6}, {"C0", 20}, {"C1", 31}, {"C2", 127}}));
  // Narrow: nothing grows, the subject keeps the few cells left.
  EXPECT_EQ(Widths(LayoutColumns("N,S,C0,C1,C2", "10,6,8,6,0", {}, 40, need)),
            (V{{"N", 10}, {"S", 6}, {"C0", 8}, {"C1", 6}, {"C2", 6}}));
}

TEST(PanelViewTest, CellsOfEachColumnType) {
  PanelRow row;
  row.name = U"00001.MSG";
  row.size = 123456789;
  row.custom = {U"Bob", U"01.12.26"};
  EXPECT_EQ(CellText(row, {"S", "", 0, 6}), U"  118M") << "sizes that do not fit shrink";
  EXPECT_EQ(CellText(row, {"S", "", 0, 10}), U" 123456789");
  EXPECT_EQ(CellText(row, {"N", "", 0, 5}), U"0000…");
  EXPECT_EQ(CellText(row, {"C1", "", 0, 8}), U"01.12.26");
  EXPECT_EQ(CellText(row, {"C5", "", 0, 8}), U"");
  row.folder = true;
  EXPECT_EQ(CellText(row, {"S", "", 0, 6}), U" <DIR>");
}

TEST(GlyphsTest, ConsoleBytesAreDrawnAsTheirCharacters) {
  const corvane_test::ScopedCodePage cp866(platform::kCp866CodePage);
  // Box drawing, blocks of a progress bar and Cyrillic letters of CP866.
  EXPECT_EQ(ConsoleGlyph(0xB3), U'│');
  EXPECT_EQ(ConsoleGlyph(0xDB), U'█');
  EXPECT_EQ(ConsoleGlyph(0xB1), U'▒');
  EXPECT_EQ(ConsoleGlyphs("\x8f\xe0\xa8\xa2\xa5\xe2"), U"Привет");
  EXPECT_EQ(ToConsole(U"Привет│x€"), "\x8f\xe0\xa8\xa2\xa5\xe2\xb3x?");
  for (int b = 0x20; b < 256; ++b) {
    if (b == 0x7F) continue;
    EXPECT_EQ(ConsoleByte(ConsoleGlyph(static_cast<unsigned char>(b))), b) << b;
  }
  Canvas canvas(20, 1);
  canvas.ConsoleText(0, 0, "\xb3 \xdb\xdb\xb1", Color::kDefault);
  EXPECT_EQ(canvas.Row(0).substr(0, 13), "│ ██▒");
  EXPECT_EQ(DecodeUtf8("a\xff\xd0"), U"a\uFFFD\uFFFD") << "bad UTF-8 never stops the drawing";
}

TEST(TextFileTest, Utf8TextTheConsoleCanShowIsEditedInConsoleBytes) {
  const corvane_test::ScopedCodePage cp866(platform::kCp866CodePage);
  LoadedText cyrillic = DecodeText("Привет\n");
  EXPECT_EQ(cyrillic.coding, TextCoding::kUtf8);
  EXPECT_EQ(cyrillic.console, "\x8f\xe0\xa8\xa2\xa5\xe2\n");
  EXPECT_EQ(EncodeText(cyrillic.console, cyrillic.coding), "Привет\n");
  // A character the console lacks: the bytes stay as they are.
  LoadedText euro = DecodeText("5 €");
  EXPECT_EQ(euro.coding, TextCoding::kConsole);
  EXPECT_EQ(euro.console, "5 €");
  EXPECT_EQ(DecodeText("\x8f\xe0\xa8").coding, TextCoding::kConsole) << "not UTF-8";
  EXPECT_EQ(DecodeText("plain").coding, TextCoding::kConsole);
}

TEST(KeyBarTest, ThePluginReplacesOrHidesTheHostsLabels) {
  const corvane_test::ScopedCodePage cp866(platform::kCp866CodePage);
  KeyLabels host_labels = {"Help", "", "View", "Edit", "Copy", "RenMov", "MkFold", "Delete", "Config", "Quit", "Plugin", ""};
  std::array<std::optional<std::string>, 12> plugin{};
  plugin[4] = "";
  plugin[6] = "\x8d\xae\xa2\xa0\xef";  // "Новая"
  KeyLabels merged = MergeKeyLabels(host_labels, plugin);
  EXPECT_EQ(merged[2], "View");
  EXPECT_EQ(merged[4], "");
  EXPECT_EQ(merged[6], "Новая");
  Canvas canvas(80, 1);
  DrawKeyBar(canvas, 0, 0, merged);
  EXPECT_EQ(canvas.Row(0).rfind("1Help", 0), 0u) << canvas.Row(0);
  EXPECT_NE(canvas.Row(0).find("7Новая"), std::string::npos);
  EXPECT_NE(canvas.Row(0).find("12"), std::string::npos) << "twelve keys in 80 columns";
}

TEST(KeyBarTest, AtEightyColumnsEveryLabelReadsWholeAndApartFromTheNextNumber) {
  KeyLabels labels = {"Help", "", "View", "Edit", "Copy", "RenMov", "MkFold", "Delete", "Config", "Quit", "Plugin", ""};
  Canvas canvas(80, 1);
  DrawKeyBar(canvas, 0, 0, labels);
  std::string row = canvas.Row(0);
  for (const char* shown : {"1Help ", "5Copy ", "6RenMov ", "7MkFold ", "8Delete ", "9Config ", "10Quit ", "11Plugin "}) {
    EXPECT_NE(row.find(shown), std::string::npos) << shown << " in " << row;
  }
  // Too narrow for every label: the long ones are cut, still one blank before the next number.
  Canvas narrow(60, 1);
  labels[5] = "Rename or move";
  DrawKeyBar(narrow, 0, 0, labels);
  row = narrow.Row(0);
  EXPECT_NE(row.find("1Help 2"), std::string::npos) << row;
  EXPECT_NE(row.find(" 7"), std::string::npos) << row;
  std::vector<int> widths = KeyLabelWidths(labels, 10, 60);
  int total = 0;
  for (int w : widths) total += w;
  EXPECT_EQ(total, 60 - 11) << "the bar fills its line exactly";
}

TEST(PluginViewTest, FileTimesConvertBothWays) {
  FILETIME t = FileTimeOf(1796121000);
  EXPECT_EQ(UnixTime(t), 1796121000);
  EXPECT_EQ(UnixTime(FILETIME{0, 0}), -1) << "a zero time is no time";
}

}  // namespace
}  // namespace host
