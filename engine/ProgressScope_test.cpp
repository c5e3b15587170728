// Progress and cancellation as the host sees them: the events its sink gets
// from the timer's thread during a construction, the final event, and what a
// cancel request does. Timers run a hundred times faster here (10 ms instead of
// a second), except in the one test that checks the real period.
#include "engine/ProgressScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/testing/DriverFixture.h"
#include "platform/base/fault.h"
#include "platform/win32/timer.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct Event {
  LONG progress;
  LONG total;
  std::thread::id thread;
  Clock::time_point start;
  Clock::time_point end;
};

// A sink of the test's own: records every Fire and runs `onFire` inside it.
class RecordingSink : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>, public IZRStyleEvent {
 public:
  BEGIN_COM_MAP(RecordingSink)
    COM_INTERFACE_ENTRY(IZRStyleEvent)
  END_COM_MAP()

  STDMETHODIMP Fire(LONG eventID, LONG progress) override {
    Event event{eventID, progress, std::this_thread::get_id(), Clock::now(), {}};
    if (onFire) onFire(event);
    event.end = Clock::now();
    {
      std::lock_guard lock(mutex_);
      events_.push_back(event);
    }
    arrived_.notify_all();
    return S_OK;
  }

  std::vector<Event> Events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  // Waits until `count` more events than now have arrived.
  bool WaitForMore(std::size_t count, std::chrono::milliseconds timeout = 10s) {
    std::unique_lock lock(mutex_);
    const std::size_t want = events_.size() + count;
    return arrived_.wait_for(lock, timeout, [&] { return events_.size() >= want; });
  }

  std::function<void(const Event&)> onFire;  // runs on the thread that fires

 private:
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<Event> events_;
};

class ProgressTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    platform::timer::SetTimeScale(0.01);
    CComObject<RecordingSink>* sink = nullptr;
    ASSERT_EQ(CComObject<RecordingSink>::CreateInstance(&sink), S_OK);
    sink_ = sink;
    sinkImpl_ = sink;
  }
  void TearDown() override {
    DriverTest::TearDown();
    platform::timer::SetTimeScale(1.0);
  }

  // Serves a video of 40 s (20 s of material) and advises the sink.
  void ServeAdvised(ScriptedStyle::Script script = {}) {
    host::MediaDescription media;
    media.items.push_back(Video(1, 40));
    Serve(media, std::move(script));
    DWORD cookie = 0;
    ASSERT_EQ(style_->Advise(sink_, &cookie), S_OK);
  }

  // The periodic events' progress, each run of equal values once.
  std::vector<LONG> PeriodicProgress() const {
    std::vector<LONG> values;
    for (const Event& e : sinkImpl_->Events()) {
      if (e.thread == std::this_thread::get_id()) continue;
      EXPECT_EQ(e.total, 100);
      if (values.empty() || values.back() != e.progress) values.push_back(e.progress);
    }
    return values;
  }
  Event Last() const { return sinkImpl_->Events().back(); }

  CComPtr<IZRStyleEvent> sink_;
  RecordingSink* sinkImpl_ = nullptr;
};

// Three segments: the scripted media step reports 30 and 50 as the partition does.
ScriptedStyle::Script ThreeSegments() {
  ScriptedStyle::Script script;
  script.segments = {{0, 4, -1}, {4, 4, -1}, {8, 4, -1}};
  return script;
}

TEST_F(ProgressTest, TheSinkSeesEveryCheckpointThenTheFinalEvent) {
  ScriptedStyle::Script script = ThreeSegments();
  // Each step waits for two more events: the second is surely read after the
  // checkpoint before the step.
  script.during = [this](const std::string& step) {
    for (const char* after : {"SelectCutPoints", "SelectMedia", "Partition", "SelectTransitions", "BuildTimeline"})
      if (step == after) sinkImpl_->WaitForMore(2);
  };
  ServeAdvised(script);
  ASSERT_EQ(Construct(), S_OK);

  std::vector<LONG> seen = PeriodicProgress();
  // A tick may come before the first checkpoint, or after the last.
  if (!seen.empty() && seen.front() == 0) seen.erase(seen.begin());
  if (!seen.empty() && seen.back() == 81) seen.pop_back();
  EXPECT_EQ(seen, (std::vector<LONG>{6, 11, 31, 51, 71, 76}));
  EXPECT_EQ(ProgressState::Module().Read().progress, 81) << "80 is stored as 81";

  const Event last = Last();
  EXPECT_EQ(last.progress, 100);
  EXPECT_EQ(last.total, 100);
  EXPECT_EQ(last.thread, std::this_thread::get_id()) << "the final event comes on the calling thread";
}

TEST_F(ProgressTest, TheNextConstructionStartsFromWhatTheLastLeft) {
  ServeAdvised();
  ASSERT_EQ(Construct(), S_OK);
  ASSERT_EQ(ProgressState::Module().Read().progress, 81);

  ScriptedStyle::Script script;
  script.during = [this](const std::string& step) {
    if (step == "SelectCutPoints") sinkImpl_->WaitForMore(2);
  };
  Style().script = script;
  ASSERT_EQ(Construct(), S_OK);
  // The first construction stores 5 as 6; later ticks may show later checkpoints.
  std::vector<LONG> seen = PeriodicProgress();
  EXPECT_NE(std::find(seen.begin(), seen.end(), 5), seen.end()) << "5 after 81 is stored as it is";
}

TEST_F(ProgressTest, WritingTheTimelineEndsWithAFinalEventToo) {
  ServeAdvised();
  ASSERT_EQ(Construct(), S_OK);
  CComPtr<IAMTimeline> timeline;
  LONG preview = 1;
  ASSERT_EQ(style_->ProcessZoralTimeLine(App(), &timeline, &preview), S_OK);
  EXPECT_EQ(Last().progress, 100);
  EXPECT_EQ(Last().thread, std::this_thread::get_id());
}

TEST_F(ProgressTest, WithoutASinkNothingIsSent) {
  ScriptedStyle::Script script;
  script.during = [](const std::string&) { std::this_thread::sleep_for(5ms); };  // long enough for ticks
  ServeAdvised(script);
  ASSERT_EQ(style_->UnAdvise(1), S_OK);
  ASSERT_EQ(Construct(), S_OK);
  EXPECT_TRUE(sinkImpl_->Events().empty());
  EXPECT_EQ(ProgressState::Module().Read().progress, 81) << "the construction ran through";
}

TEST_F(ProgressTest, ACancelDuringTheConstructionStopsItAtTheNextCheckpoint) {
  ScriptedStyle::Script script = ThreeSegments();
  script.during = [this](const std::string& step) {
    if (step == "SelectMedia") style_->CancelConstruction();
  };
  ServeAdvised(script);
  Style().steps.clear();
  EXPECT_EQ(Construct(), S_FALSE);
  EXPECT_EQ(Style().steps, (std::vector<std::string>{"ComputeDurations", "ComputeDurations", "SelectCutPoints",
                                                      "SelectMedia"}))
      << "the partition's first cancel test stops it";
  EXPECT_EQ(Last().progress, 0);
  EXPECT_EQ(Last().total, 0);

  // The next construction runs normally.
  Style().script.during = {};
  EXPECT_EQ(Construct(), S_OK);
  EXPECT_EQ(Last().progress, 100);
}

TEST_F(ProgressTest, ACancelBeforeTheFirstCheckpointRunsNoStep) {
  ScriptedStyle::Script script;
  int refreshes = 0;
  // The second refresh of the lengths runs inside ConstructZoral, before the
  // construction's first checkpoint.
  script.during = [&](const std::string& step) {
    if (step == "ComputeDurations" && ++refreshes == 2) style_->CancelConstruction();
  };
  ServeAdvised(script);
  Style().steps.clear();
  EXPECT_EQ(Construct(), S_FALSE);
  EXPECT_EQ(Style().steps, (std::vector<std::string>{"ComputeDurations", "ComputeDurations"}));
  EXPECT_EQ(Last().progress, 0);
  EXPECT_EQ(ProgressState::Module().Read().progress, 6) << "the checkpoint stored its value first";
}

TEST_F(ProgressTest, ACancelFromTheSinkOnTheTimersThreadStopsTheConstruction) {
  const std::thread::id host = std::this_thread::get_id();
  sinkImpl_->onFire = [this, host](const Event& e) {
    if (e.thread != host && e.progress == 6) style_->CancelConstruction();  // on the timer's thread
  };
  ScriptedStyle::Script script;
  script.during = [this](const std::string& step) {
    if (step == "SelectCutPoints") sinkImpl_->WaitForMore(2);
  };
  ServeAdvised(script);
  Style().steps.clear();
  EXPECT_EQ(Construct(), S_FALSE);
  EXPECT_EQ(Style().steps.back(), "SelectCutPoints");
  EXPECT_EQ(Last().progress, 0);
}

TEST_F(ProgressTest, ACancelBeforeTheConstructionStopsItAtItsFirstCheckpoint) {
  // The user cancels just before the host's call arrives: the request waits.
  ServeAdvised();
  ASSERT_EQ(style_->CancelConstruction(), S_OK);
  Style().steps.clear();
  EXPECT_EQ(Construct(), S_FALSE);
  EXPECT_EQ(Style().steps, (std::vector<std::string>{"ComputeDurations", "ComputeDurations"}));
  EXPECT_EQ(Last().progress, 0);
  EXPECT_EQ(Last().total, 0);

  // The next construction runs normally.
  EXPECT_EQ(Construct(), S_OK);
  EXPECT_EQ(Last().progress, 100);
  EXPECT_EQ(Last().total, 100);
}

// A sink that takes a moment in Fire and then writes its record, so that one
// withdrawn and destroyed meanwhile would be written after it went.
class FleetingSink : public RecordingSink {
 public:
  FleetingSink() {
    ++live;
    onFire = [](const Event&) { std::this_thread::sleep_for(100us); };
  }
  ~FleetingSink() { --live; }
  static inline std::atomic<int> live{0};
};

TEST_F(ProgressTest, TheHostMayWithdrawOrReplaceItsSinkWhileTheTimerFires) {
  platform::timer::SetTimeScale(0.001);  // a periodic event every millisecond
  ScriptedStyle::Script script;
  script.during = [this](const std::string& step) {
    if (step != "SelectCutPoints") return;
    for (int round = 0; round < 200; ++round) {
      CComObject<FleetingSink>* sink = nullptr;
      ASSERT_EQ(CComObject<FleetingSink>::CreateInstance(&sink), S_OK);
      sink->AddRef();
      DWORD cookie = 0;
      ASSERT_EQ(style_->Advise(sink, &cookie), S_OK);
      EXPECT_TRUE(sink->WaitForMore(1)) << "round " << round;
      // Now only the style holds it; withdrawing or replacing it destroys it,
      // perhaps while the timer's thread is inside its Fire.
      sink->Release();
      if (round % 2 == 1) {
        ASSERT_EQ(style_->UnAdvise(cookie), S_OK);
      }
    }
    ASSERT_EQ(style_->UnAdvise(1), S_OK);
  };
  ServeAdvised(script);
  ASSERT_EQ(style_->UnAdvise(1), S_OK);
  ASSERT_EQ(Construct(), S_OK);
  EXPECT_EQ(FleetingSink::live, 0) << "every sink went with its last reference";
}

TEST_F(ProgressTest, TheFinalEventWaitsForAPeriodicOneThatIsRunning) {
  // A slow sink: a periodic event takes 100 ms. The last step returns while one
  // runs; stopping the timer waits for it, so the final event comes after it.
  const std::thread::id host = std::this_thread::get_id();
  std::mutex mutex;
  std::condition_variable started;
  bool periodicRunning = false;
  sinkImpl_->onFire = [&](const Event& e) {
    if (e.thread == host) return;
    {
      std::lock_guard lock(mutex);
      periodicRunning = true;
    }
    started.notify_all();
    std::this_thread::sleep_for(100ms);
  };
  ScriptedStyle::Script script;
  script.during = [&](const std::string& step) {
    if (step != "BuildTimeline") return;
    std::unique_lock lock(mutex);
    started.wait(lock, [&] { return periodicRunning; });
  };
  ServeAdvised(script);
  ASSERT_EQ(Construct(), S_OK);

  const std::vector<Event> events = sinkImpl_->Events();
  ASSERT_GE(events.size(), 2u);
  const Event& final = events.back();
  EXPECT_EQ(final.thread, host);
  for (std::size_t i = 0; i + 1 < events.size(); ++i) {
    EXPECT_NE(events[i].thread, host);
    EXPECT_LE(events[i].end, final.start) << "a periodic event after the final one";
  }
  // And none comes after the call returned.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(sinkImpl_->Events().size(), events.size());
}

TEST_F(ProgressTest, WithoutATimerOnlyTheFinalEventIsSent) {
  platform::fault::FailNext("timeSetEvent", 0);
  ScriptedStyle::Script script;
  script.during = [](const std::string&) { std::this_thread::sleep_for(5ms); };
  ServeAdvised(script);
  ASSERT_EQ(Construct(), S_OK);
  ASSERT_EQ(sinkImpl_->Events().size(), 1u);
  EXPECT_EQ(Last().progress, 100);
}

TEST_F(ProgressTest, AShortConstructionSendsOnlyTheFinalEvent) {
  platform::timer::SetTimeScale(1.0);
  ServeAdvised();
  ASSERT_EQ(Construct(), S_OK);
  ASSERT_EQ(sinkImpl_->Events().size(), 1u);
  EXPECT_EQ(Last().progress, 100);
}

TEST_F(ProgressTest, PeriodicEventsComeEverySecond) {
  platform::timer::SetTimeScale(1.0);
  ScriptedStyle::Script script;
  script.during = [this](const std::string& step) {
    if (step == "SelectCutPoints") sinkImpl_->WaitForMore(1, 5s);
  };
  ServeAdvised(script);
  const Clock::time_point begin = Clock::now();
  ASSERT_EQ(Construct(), S_OK);
  const std::vector<Event> events = sinkImpl_->Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_GE(events[0].start - begin, 1000ms);
  EXPECT_EQ(events[0].progress, 6);
  EXPECT_EQ(events[0].total, 100);
  EXPECT_NE(events[0].thread, std::this_thread::get_id());
  EXPECT_EQ(events[1].progress, 100);
}

}  // namespace
