#include "export/core/page_pipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "storage/report.h"

namespace {

std::vector<int> Range(int Count) {
  std::vector<int> indices;
  for (int i = 0; i < Count; ++i) indices.push_back(i);
  return indices;
}

// Later pages finish first: the order of the hand-over must not follow the
// order in which the workers are done.
TEST(PagePipelineTest, HandsResultsOverInTheOrderOfTheList) {
  for (const int threads : {1, 2, 4}) {
    SCOPED_TRACE(threads);
    const std::vector<int> indices{5, 3, 3, 0, 9, 1, 7, 2, 8, 4, 6};
    TfrxPagePipeline<int> pipeline(indices, threads, [](int Index) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10 - Index));
      return Index * 10;
    });
    int index = -1, result = -1;
    for (const int expected : indices) {
      ASSERT_TRUE(pipeline.Next(index, result));
      EXPECT_EQ(index, expected);
      EXPECT_EQ(result, expected * 10);
    }
    EXPECT_FALSE(pipeline.Next(index, result));
  }
}

TEST(PagePipelineTest, WorkRunsOnWorkersOnlyWithMoreThanOneThread) {
  const std::thread::id caller = std::this_thread::get_id();
  for (const int threads : {1, 2}) {
    std::atomic<int> elsewhere = 0;
    TfrxPagePipeline<int> pipeline(Range(6), threads, [&](int Index) {
      if (std::this_thread::get_id() != caller) ++elsewhere;
      return Index;
    });
    int index = 0, result = 0;
    while (pipeline.Next(index, result)) {
    }
    EXPECT_EQ(elsewhere, threads == 1 ? 0 : 6) << threads;
  }
}

// A failure reaches the writer when its page's turn comes, after the pages
// before it, and the pages after it still come.
TEST(PagePipelineTest, RaisesAFailureInItsTurn) {
  for (const int threads : {1, 3}) {
    SCOPED_TRACE(threads);
    TfrxPagePipeline<int> pipeline(Range(5), threads, [](int Index) {
      if (Index == 2) throw std::runtime_error("page 3 is damaged");
      return Index;
    });
    int index = 0, result = 0;
    ASSERT_TRUE(pipeline.Next(index, result));
    ASSERT_TRUE(pipeline.Next(index, result));
    EXPECT_EQ(result, 1);
    try {
      pipeline.Next(index, result);
      ADD_FAILURE() << "no failure raised";
    } catch (const std::runtime_error& Error) {
      EXPECT_STREQ(Error.what(), "page 3 is damaged");
    }
    ASSERT_TRUE(pipeline.Next(index, result));
    EXPECT_EQ(result, 3);
  }
}

// Workers run only a few pages ahead of the writer, and a pipeline left
// early stops them: a cancelled export of a long report builds little.
TEST(PagePipelineTest, WorkersStayAFewPagesAheadAndStopWithThePipeline) {
  std::atomic<int> built = 0;
  {
    TfrxPagePipeline<int> pipeline(Range(10000), 2, [&](int Index) {
      ++built;
      return Index;
    });
    int index = 0, result = 0;
    ASSERT_TRUE(pipeline.Next(index, result));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_LE(built, 1 + 4);
  }
  EXPECT_LE(built, 1 + 4);
}

TEST(PagePipelineTest, ThreadsComeFromTheSettingThenTheEnvironment) {
  TfrxReport report;
  qputenv("VISOR_THREADS", "3");
  EXPECT_EQ(frxPageThreads(report), 3);
  report.EngineOptions.Threads = 5;
  EXPECT_EQ(frxPageThreads(report), 5);
  report.EngineOptions.Threads = 0;
  for (const char* unusable : {"0", "-2", "many"}) {
    qputenv("VISOR_THREADS", unusable);
    EXPECT_EQ(frxPageThreads(report), std::max(1, int(std::thread::hardware_concurrency()))) << unusable;
  }
  qunsetenv("VISOR_THREADS");
}

}  // namespace
