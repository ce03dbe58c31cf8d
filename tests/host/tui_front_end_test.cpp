// The terminal front end without a terminal: boxes without buttons stay drawn and a
// saved screen comes back exactly; progress boxes are painted at most once a frame,
// the latest one winning.
#include "host/tui/tui_front_end.h"

#include <gtest/gtest.h>

#include "host/tui/screen.h"

namespace host {
namespace {

std::string Text(const Canvas& canvas) {
  std::string all;
  for (int y = 0; y < canvas.height(); ++y) all += canvas.Row(y) + "\n";
  return all;
}

TEST(TuiFrontEndTest, StatusBoxesStayUntilTheSavedScreenIsRestored) {
  Screen screen(nullptr, nullptr);
  TuiFrontEnd ui(screen);
  screen.canvas().Text(0, 0, U"panels", Color::kPanelText);
  std::string before = Text(screen.canvas());
  HANDLE outer = ui.SaveScreen();
  MessageRequest status;
  status.texts = {"", "Connecting to mail.example.org"};
  EXPECT_EQ(ui.Message(status), -1) << "a box without buttons returns at once";
  EXPECT_NE(Text(screen.canvas()).find("Connecting to mail.example.org"), std::string::npos);
  HANDLE inner = ui.SaveScreen();
  status.texts = {"", "Reading the list"};
  ui.Message(status);
  ui.RestoreScreen(inner);
  EXPECT_NE(Text(screen.canvas()).find("Connecting"), std::string::npos);
  EXPECT_EQ(Text(screen.canvas()).find("Reading the list"), std::string::npos);
  ui.RestoreScreen(outer);
  EXPECT_EQ(Text(screen.canvas()), before);
  ui.RestoreScreen(outer);  // a handle restores once; again is harmless
  EXPECT_EQ(Text(screen.canvas()), before);
}

TEST(TuiFrontEndTest, ProgressIsPaintedOncePerFrameAndTheLatestStateShows) {
  Screen screen(nullptr, nullptr);
  auto now = std::chrono::steady_clock::time_point() + std::chrono::hours(1);
  screen.SetClock([&now] { return now; });
  TuiFrontEnd ui(screen);
  MessageRequest progress;
  // An update every millisecond for ten seconds: one paint per frame.
  for (int done = 1; done <= 10000; ++done) {
    progress.texts = {"Receiving", "", std::to_string(done) + " of 10000", ""};
    ui.Message(progress);
    now += std::chrono::milliseconds(1);
  }
  EXPECT_EQ(screen.paints(), 10000 / Screen::kFrameMs);
  EXPECT_NE(Text(screen.canvas()).find("10000 of 10000"), std::string::npos);
  long painted = screen.paints();
  screen.ReadKey(0);  // the next wait for a key paints what is waiting
  EXPECT_EQ(screen.paints(), painted + 1);
}

}  // namespace
}  // namespace host
