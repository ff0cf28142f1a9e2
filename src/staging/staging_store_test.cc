#include "staging/staging_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/toolkit.h"

namespace folioset {
namespace {

namespace fs = std::filesystem;
using testsupport::TempWorkDir;
using testsupport::TestRun;
using testsupport::endStatus;
using testsupport::fileBytes;

TEST(StageBufferTest, AssignmentPadsOrCutsToTwoHundred) {
  TestRun t;
  setStageBuffer(t.run, "");
  EXPECT_EQ(t.run.stageBuffer, std::string(200, ' '));

  setStageBuffer(t.run, "abc");
  EXPECT_EQ(t.run.stageBuffer, "abc" + std::string(197, ' '));

  std::string long_line(250, 'x');
  long_line[199] = 'L';
  long_line[200] = 'Z';
  setStageBuffer(t.run, long_line);
  ASSERT_EQ(t.run.stageBuffer.size(), 200u);
  EXPECT_EQ(t.run.stageBuffer.back(), 'L');

  // In two parts: the same as the joined text, cut and padded alike.
  const std::string lead = "  ";
  const std::string texts[] = {"", "abc", long_line, std::string(198, 'y') + "Q"};
  for (const std::string& text : texts) {
    setStageBuffer(t.run, lead + text);
    const std::string joined = t.run.stageBuffer;
    setStageBuffer(t.run, std::string(200, '#'));  // leftovers must not show
    setStageBuffer(t.run, lead, text);
    EXPECT_EQ(t.run.stageBuffer, joined) << text.size();
  }
  setStageBuffer(t.run, long_line, "tail");
  EXPECT_EQ(t.run.stageBuffer, long_line.substr(0, 200));
}

TEST(StagingStoreTest, RecordsReadBackByNumberAndBeyondTheEndAreNul) {
  TempWorkDir dir;
  TestRun t;
  ASSERT_EQ(endStatus(t.run, createStagingFile(t.run)), -1);
  const std::string nul_first = std::string(1, '\0') + "after nul";
  for (const std::string& line : {std::string("first"), std::string(),
                                  std::string("third line"), nul_first}) {
    setStageBuffer(t.run, line);
    ASSERT_EQ(endStatus(t.run, putStageRecord(t.run)), -1);
  }
  EXPECT_EQ(t.run.counters.linesStaged, 4);
  ASSERT_EQ(endStatus(t.run, closeStagingFile(t.run)), -1);
  // Each record takes its length and its bytes, without the padding.
  EXPECT_EQ(fs::file_size("{TEMP}.TXT"), 29u);

  ASSERT_EQ(endStatus(t.run, openStagingForReading(t.run, 2)), -1);
  // Out of order and across streams, as the composer reads them.
  const struct {
    int64_t n;
    int stream;
    std::string record;
  } reads[] = {
      {3, 1, "third line" + std::string(190, ' ')},
      {1, 0, "first" + std::string(195, ' ')},
      {2, 0, std::string(200, ' ')},
      {4, 1, nul_first + std::string(190, ' ')},
      {5, 0, std::string(200, '\0')},
      {0, 0, std::string(200, '\0')},
  };
  for (const auto& read : reads) {
    ASSERT_EQ(endStatus(t.run, readStageRecord(t.run, read.n, read.stream)),
              -1);
    EXPECT_EQ(t.run.stageBuffer, read.record) << read.n;
  }

  EXPECT_EQ(endStatus(t.run, deleteStagingFile(t.run)), -1);
  EXPECT_FALSE(fs::exists("{TEMP}.TXT"));
  // Deleting what is already gone is not a failure.
  EXPECT_EQ(endStatus(t.run, deleteStagingFile(t.run)), -1);
  EXPECT_EQ(t.out, "");
}

// Lines of any length up to the cap come back whole (a line of 200 columns
// may take many more bytes than 200); only the padding is dropped.
TEST(StagingStoreTest, RecordsOfAnyLengthComeBackWhole) {
  TempWorkDir dir;
  TestRun t;
  std::string utf8;
  while (utf8.size() < 4096) utf8 += "\xe2\x94\x80\xc3\xa9";  // multi-byte letters
  const struct {
    const char* name;
    std::string staged;
    std::string view;  // as the composer sees it
  } cases[] = {
      {"blank", std::string(200, ' '), ""},
      {"short", "short" + std::string(195, ' '), "short"},
      {"inner blanks", "a  b" + std::string(196, ' '), "a  b"},
      {"full", std::string(200, 'x'), std::string(200, 'x')},
      {"over 200 bytes", std::string(600, 'y') + "   ", std::string(600, 'y')},
      {"4096 UTF-8 bytes", utf8, utf8},
      {"NUL first", std::string("\0rest", 5) + std::string(195, ' '), std::string("\0rest", 5)},
  };
  ASSERT_EQ(endStatus(t.run, createStagingFile(t.run)), -1);
  for (const auto& c : cases) {
    t.run.stageBuffer = c.staged;
    ASSERT_EQ(endStatus(t.run, putStageRecord(t.run)), -1) << c.name;
  }
  ASSERT_EQ(endStatus(t.run, openStagingForReading(t.run, 2)), -1);
  int64_t n = 0;
  for (const auto& c : cases) {
    ++n;
    std::string_view view;
    ASSERT_EQ(endStatus(t.run, stageRecordView(t.run, n, static_cast<int>(n % 2), &view)), -1);
    EXPECT_EQ(view, c.view) << c.name;
    // Read into the buffer: padded to 200 again, never cut.
    ASSERT_EQ(endStatus(t.run, readStageRecord(t.run, n)), -1);
    std::string padded = c.view;
    if (padded.size() < 200) padded.resize(200, ' ');
    EXPECT_EQ(t.run.stageBuffer, padded) << c.name;
  }
  // Beyond the end: 200 NULs, as a record with NUL in front shows.
  std::string_view view;
  ASSERT_EQ(endStatus(t.run, stageRecordView(t.run, n + 1, 0, &view)), -1);
  EXPECT_EQ(view, std::string(200, '\0'));
  EXPECT_EQ(t.out, "");
}

// Two runs in one directory: the second is refused at once while the first
// holds the file, and the first reads back its own records even when its
// name has been taken over meanwhile; that file is not the first's to delete.
TEST(StagingStoreTest, EachRunKeepsItsOwnFile) {
  TempWorkDir dir;
  TestRun first;
  ASSERT_EQ(endStatus(first.run, createStagingFile(first.run)), -1);
  setStageBuffer(first.run, "mine");
  ASSERT_EQ(endStatus(first.run, putStageRecord(first.run)), -1);

  TestRun second;
  EXPECT_EQ(endStatus(second.run, createStagingFile(second.run)), kExitRefused);
  EXPECT_EQ(second.out.rfind("Cannot create {TEMP}.TXT: another run is using it\n", 0), 0u)
      << second.out;

  ASSERT_EQ(endStatus(first.run, closeStagingFile(first.run)), -1);
  fs::remove("{TEMP}.TXT");
  testsupport::writeFile("{TEMP}.TXT", std::string("\x05other", 6));
  EXPECT_EQ(testsupport::stagedLines(first.run), std::vector<std::string>{"mine"});
  EXPECT_EQ(endStatus(first.run, deleteStagingFile(first.run)), -1);
  EXPECT_EQ(fileBytes("{TEMP}.TXT"), std::string("\x05other", 6));
  EXPECT_EQ(first.out, "");
}

TEST(StagingStoreTest, LeftoverFileIsReplacedNotAppendedTo) {
  TempWorkDir dir;
  { std::ofstream("{TEMP}.TXT") << std::string(600, 'q'); }
  TestRun t;
  ASSERT_EQ(endStatus(t.run, createStagingFile(t.run)), -1);
  setStageBuffer(t.run, "new");
  ASSERT_EQ(endStatus(t.run, putStageRecord(t.run)), -1);
  ASSERT_EQ(endStatus(t.run, closeStagingFile(t.run)), -1);
  EXPECT_EQ(fs::file_size("{TEMP}.TXT"), 4u);
  EXPECT_EQ(testsupport::stagedLines(t.run), std::vector<std::string>{"new"});
}

TEST(StagingStoreTest, LinkLeftInPlaceIsNotFollowed) {
  TempWorkDir dir;
  { std::ofstream("victim") << "keep me"; }
  fs::create_symlink(dir.path() / "victim", "{TEMP}.TXT");
  TestRun t;
  ASSERT_EQ(endStatus(t.run, createStagingFile(t.run)), -1);
  setStageBuffer(t.run, "staged");
  ASSERT_EQ(endStatus(t.run, putStageRecord(t.run)), -1);
  ASSERT_EQ(endStatus(t.run, closeStagingFile(t.run)), -1);
  EXPECT_EQ(fileBytes("victim"), "keep me");
  EXPECT_FALSE(fs::is_symlink("{TEMP}.TXT"));
  EXPECT_EQ(testsupport::stagedLines(t.run), std::vector<std::string>{"staged"});
}

TEST(StagingStoreTest, UncreatableFileStopsWithItsNameAndReason) {
  TempWorkDir dir;
  // A directory that is not empty cannot be removed to make room.
  fs::create_directory("{TEMP}.TXT");
  { std::ofstream("{TEMP}.TXT/inside") << "x"; }
  TestRun t;
  EXPECT_EQ(endStatus(t.run, createStagingFile(t.run)), kExitRefused);
  EXPECT_NE(t.out.find("{TEMP}.TXT"), std::string::npos) << t.out;
  EXPECT_NE(t.out.find(": "), std::string::npos) << t.out;
  EXPECT_TRUE(fs::exists("{TEMP}.TXT/inside"));
}

TEST(StagingStoreTest, FailedWriteRemovesTheFileBeforeTheRunStops) {
  TempWorkDir dir;
  TestRun t;
  ASSERT_EQ(endStatus(t.run, createStagingFile(t.run)), -1);
  setStageBuffer(t.run, "kept");
  ASSERT_EQ(endStatus(t.run, putStageRecord(t.run)), -1);
  // A writer closed behind the store's back refuses the next record.
  std::string ignored;
  t.run.staging.writer.close(&ignored);
  const Outcome put = putStageRecord(t.run);
  EXPECT_FALSE(fs::exists("{TEMP}.TXT"));
  EXPECT_EQ(t.out, "");
  EXPECT_EQ(endStatus(t.run, put), kExitRefused);
  EXPECT_EQ(t.out.rfind("Cannot write {TEMP}.TXT: ", 0), 0u) << t.out;
  EXPECT_EQ(t.run.counters.linesStaged, 1);
}

TEST(StagingStoreTest, UnreadableFileStopsWithItsName) {
  TempWorkDir dir;
  TestRun t;
  EXPECT_EQ(endStatus(t.run, openStagingForReading(t.run, 1)),
            kExitRefused);
  EXPECT_NE(t.out.find("{TEMP}.TXT"), std::string::npos) << t.out;
}

TEST(StagingStoreTest, PrintSelectionAppliesAtThePut) {
  TempWorkDir dir;
  TestRun t;
  t.run.settings.gapString = "  ";
  t.run.rangeLists.spans[kPrint][0] = {1, 5};
  t.run.rangeLists.spans[kPrint][1] = {20, 3};
  ASSERT_EQ(endStatus(t.run, createStagingFile(t.run)), -1);
  setStageBuffer(t.run, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  ASSERT_EQ(endStatus(t.run, putStageRecord(t.run)), -1);
  EXPECT_EQ(t.run.stageBuffer, "ABCDE  TUV  " + std::string(188, ' '));
  ASSERT_EQ(endStatus(t.run, closeStagingFile(t.run)), -1);
  EXPECT_EQ(testsupport::stagedLines(t.run), std::vector<std::string>{"ABCDE  TUV"});
}

}  // namespace
}  // namespace folioset
