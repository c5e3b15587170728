#include "host/ProgressBar.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace host {
namespace {

// A pipe the bar draws into; the test reads what it drew.
class Pipe {
 public:
  Pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    read_ = fds[0];
    write_ = fds[1];
  }
  ~Pipe() {
    ::close(read_);
    CloseWriteEnd();
  }
  int WriteEnd() const { return write_; }
  void CloseWriteEnd() {
    if (write_ >= 0) ::close(write_);
    write_ = -1;
  }
  // Everything written until the write end is closed.
  std::string ReadAll() {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(read_, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    return text;
  }

 private:
  int read_ = -1;
  int write_ = -1;
};

TEST(ProgressBar, DrawsEachCallAsABarThatEndsCompletedOrFailed) {
  Pipe pipe;
  {
    auto bar = ProgressBar::Create(pipe.WriteEnd(), true);
    bar->Label("Making the movie");
    for (LONG progress : {6, 11, 41}) {
      // From another thread, as the style's timer sends them.
      std::thread([&] { bar->Fire(progress, 100); }).join();
      bar->Flush();
    }
    bar->Fire(100, 100);
    bar->Flush();
    bar->Label("Writing the timeline");
    bar->Fire(50, 100);
    bar->Flush();
    bar->Fire(0, 0);
  }
  pipe.CloseWriteEnd();
  EXPECT_EQ(pipe.ReadAll(),
            "\rMaking the movie [#.............................]   6%"
            "\rMaking the movie [###...........................]  11%"
            "\rMaking the movie [############..................]  41%"
            "\rMaking the movie [##############################] 100%\n"
            "\rWriting the timeline [###############...............]  50%"
            "\rWriting the timeline [###############...............] failed\n");
}

TEST(ProgressBar, WithoutDrawingTakesEventsAndWritesNothing) {
  Pipe pipe;
  {
    auto bar = ProgressBar::Create(pipe.WriteEnd(), false);
    EXPECT_EQ(bar->Fire(40, 100), S_OK);
    EXPECT_EQ(bar->Fire(100, 100), S_OK);
    bar->Flush();
  }
  pipe.CloseWriteEnd();
  EXPECT_EQ(pipe.ReadAll(), "");
}

TEST(ProgressBar, FireNeverWaitsForAStuckTerminal) {
  // A pipe nobody reads fills up and blocks the bar's writes; Fire goes on.
  Pipe pipe;
  ::fcntl(pipe.WriteEnd(), F_SETPIPE_SZ, 4096);
  auto bar = ProgressBar::Create(pipe.WriteEnd(), true);
  bar->Label(std::string(200, 'x'));
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 20000; ++i) EXPECT_EQ(bar->Fire(i % 100, 100), S_OK);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // Reading frees the bar to draw the latest event and go.
  std::thread reader([&] { pipe.ReadAll(); });
  bar->Flush();
  bar.Release();
  pipe.CloseWriteEnd();
  reader.join();
}

TEST(ProgressBar, IsAComObjectOfItsOwn) {
  auto bar = ProgressBar::Create(-1, false);
  ATL::CComPtr<IZRStyleEvent> sink;
  EXPECT_EQ(bar->QueryInterface(IID_IZRStyleEvent, reinterpret_cast<void**>(&sink)), S_OK);
  EXPECT_EQ(sink.p, static_cast<IZRStyleEvent*>(bar.p));
}

}  // namespace
}  // namespace host
