/*
 * Checks that jobs run on worker threads hand back their results in index order, and that a
 * progress bar draws at the right moments with the right text. The job tests pass a work callback
 * and a deliver callback to RunInOrder and compare what deliver collected. The bar tests replace
 * the clock with a variable and the terminal with a string stream, so they need no sleeping and
 * can compare the exact characters written.
 */
#include "cli/ordered_jobs.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <initializer_list>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/progress_bar.h"

namespace {

TEST(OrderedJobsTest, ResultsComeInTheOrderGivenWhateverOrderTheyFinishIn) {
  constexpr std::size_t kCount = 6;
  std::mutex mutex;
  std::condition_variable othersDone;
  std::size_t finished = 0;
  std::vector<std::thread::id> workers(kCount);
  // The first item waits until all the others are done, so it finishes last.
  const std::function<std::string(std::size_t)> work = [&](std::size_t i) {
    std::unique_lock lock(mutex);
    workers[i] = std::this_thread::get_id();
    // The wait releases the mutex, so the other five items can raise the count to 5. This needs at
    // least two workers: with one, item 0 would block forever.
    if (i == 0) othersDone.wait(lock, [&] { return finished == kCount - 1; });
    ++finished;
    othersDone.notify_all();
    return "image " + std::to_string(i);
  };
  std::vector<std::string> delivered;
  const std::function<void(std::size_t, std::string&)> deliver = [&](std::size_t i, std::string& result) {
    // The size before the push is the next index due, so a skipped, repeated or early result fails
    // here.
    EXPECT_EQ(i, delivered.size());
    delivered.push_back(result);
  };
  RunInOrder<std::string>(kCount, static_cast<int>(kCount), work, deliver, [](std::size_t) {});
  EXPECT_EQ(delivered, (std::vector<std::string>{"image 0", "image 1", "image 2", "image 3", "image 4", "image 5"}));
  for (const std::thread::id id : workers) EXPECT_NE(id, std::this_thread::get_id()) << "work runs on worker threads";
}

TEST(OrderedJobsTest, OneThreadAndMoreThreadsThanItems) {
  // One thread for five items, then fewer threads than items, then far more.
  for (int threads : {1, 2, 64}) {
    SCOPED_TRACE(threads);
    std::vector<int> delivered;
    RunInOrder<int>(
        5, threads, [](std::size_t i) { return static_cast<int>(i * i); },
        [&](std::size_t, int& result) { delivered.push_back(result); }, [](std::size_t) {});
    EXPECT_EQ(delivered, (std::vector<int>{0, 1, 4, 9, 16}));
  }
  bool called = false;
  RunInOrder<int>(0, 4, [](std::size_t) { return 0; }, [&](std::size_t, int&) { called = true; }, [](std::size_t) {});
  EXPECT_FALSE(called);
}

// The texts one after the other.
std::string Joined(std::initializer_list<std::string> texts) {
  std::string all;
  for (const std::string& text : texts) all += text;
  return all;
}

TEST(ProgressBarTest, QuietForTheFirstSecondThenAtMostTenTimesASecond) {
  using namespace std::chrono_literals;
  const auto start = std::chrono::steady_clock::time_point{};
  auto now = start;
  std::ostringstream out;
  // The clock lambda captures by reference, so assigning to now moves the bar's time.
  ProgressBar bar(64, true, out, [&] { return now; });
  now = start + 900ms;
  bar.Update(3);
  EXPECT_EQ(out.str(), "") << "a short run leaves no trace";
  now = start + 1200ms;
  bar.Update(5);
  EXPECT_EQ(out.str(), Joined({"\r", ProgressLine(5, 64, 1, 30)}));
  now = start + 1250ms;
  bar.Update(6);
  // Only 50 ms have passed since the last drawing, so the stream must be unchanged.
  EXPECT_EQ(out.str(), Joined({"\r", ProgressLine(5, 64, 1, 30)})) << "too soon to redraw";
  bar.Clear();
  EXPECT_EQ(out.str(), Joined({"\r", ProgressLine(5, 64, 1, 30), "\r\033[K"}));
  // The time is still 1250 ms, so only the clearing can account for this redraw.
  bar.Update(6);
  EXPECT_EQ(out.str(), Joined({"\r", ProgressLine(5, 64, 1, 30), "\r\033[K\r", ProgressLine(6, 64, 1, 30)}))
      << "back at once after being cleared";

  std::ostringstream none;
  ProgressBar hidden(64, false, none, [&] { return now + 10s; });
  hidden.Update(1);
  hidden.Clear();
  EXPECT_EQ(none.str(), "") << "not a terminal";
}

TEST(ProgressBarTest, LineShowsTheShareDoneAndTheTime) {
  // 16 of 64 is a quarter, which fills 2 of the 8 cells.
  EXPECT_EQ(ProgressLine(16, 64, 3, 8), "[##......]  16/64 images  3 s");
  EXPECT_EQ(ProgressLine(0, 1, 12, 4), "[....]  0/1 image  12 s");
  EXPECT_EQ(ProgressLine(64, 64, 0, 4), "[####]  64/64 images  0 s");
}

}  // namespace
