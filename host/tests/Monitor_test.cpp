// What a test sees of the host's work and how it steers it: reference counting
// per object, the ordered call record, failures on request and objects of the
// wrong kind.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <functional>

#include "host/TestHost.h"
#include "platform/base/fault.h"
#include "platform/host/host.h"

namespace {

// A minimal description: one video, id 7, whose whole 10-second clip is usable, and 30 seconds of
// music at tempo 100.
host::MediaDescription SmallMedia() {
  host::MediaDescription media;
  host::MediaItem video;
  video.id = 7;
  video.clip = {0, 10};
  video.usable = {{0, 10}};
  media.items.push_back(video);
  media.music.emplace();
  media.music->duration = 30;
  media.music->tempo = 100;
  return media;
}

// Gets one processor through a media-data object and releases that object at once, so only the
// processor stays referenced. The caller owns one reference to the result.
IZRDataProcessor* Processor(IZRAppInfo* app, HRESULT (IZRMediaData::*get)(IZRDataProcessor**)) {
  IZRMediaData* media = nullptr;
  app->GetMediaData(&media);
  IZRDataProcessor* p = nullptr;
  (media->*get)(&p);
  media->Release();
  return p;
}

// True when any problem line contains the text; the order of the problems is not checked.
bool Mentions(const std::vector<std::string>& problems, const std::string& text) {
  for (const auto& p : problems)
    if (p.find(text) != std::string::npos) return true;
  return false;
}

TEST(Monitor, ReleaseCountingCatchesADoubleReleaseALeakAndALateCall) {
  host::TestHost host(SmallMedia());
  IZRDataProcessor* video = Processor(host.AppInfo(), &IZRMediaData::GetVideoDPHandle);
  IZRDataProcessor* music = Processor(host.AppInfo(), &IZRMediaData::GetMusicDPHandle);
  const std::vector<std::string> leaks = {"IVideoData#1: not released (handed out 1, released 0)",
                                          "IMusicData#1: not released (handed out 1, released 0)"};
  // Before any release, both processors show as leaks. The media-data objects do not, because
  // Processor has already released them.
  EXPECT_EQ(host.Monitor().Problems(), leaks);
  video->Release();
  video->Release();
  music->Release();
  // A call through the released music object, which must be reported as a call after the last
  // release.
  dynamic_cast<IMusicData*>(music)->GetSectionCount();

  auto problems = host.Monitor().Problems();
  EXPECT_EQ(problems.size(), 2u);
  EXPECT_TRUE(Mentions(problems, "IVideoData#1: released too often (handed out 1, released 2)"));
  EXPECT_TRUE(Mentions(problems, "IMusicData#1: 1 call(s) after its last release, first IMusicData::GetSectionCount"));

  auto counts = host.Monitor().Counts();
  EXPECT_EQ(counts["IZRMediaData"], (host::KindCount{2, 2, 2}));
  EXPECT_EQ(counts["IVideoData"], (host::KindCount{1, 1, 2}));
}

TEST(Monitor, ComReferencesAreCountedPerObject) {
  host::TestHost host(SmallMedia());
  IZRUserPrefs* prefs = nullptr;
  ASSERT_EQ(host.AppInfo()->QueryInterface(IID_IZRUserPrefs, reinterpret_cast<void**>(&prefs)), S_OK);
  prefs->AddRef();
  EXPECT_EQ(prefs->Release(), 2u);  // the caller's first reference and the host's own
  // The preferences are the app-info object itself, so its open references are reported under
  // IZRAppInfo#1.
  EXPECT_TRUE(Mentions(host.Monitor().Problems(), "IZRAppInfo#1: not released"));
  EXPECT_EQ(prefs->Release(), 1u);
  // Once only the host's own reference is left, nothing is reported.
  EXPECT_EQ(host.Monitor().Problems(), std::vector<std::string>{});
  // The host keeps its application info: using it after every release is fine.
  DWORD flags = 1;
  // The host still holds the app-info object, so querying and using it after every release adds no
  // problem.
  EXPECT_EQ(host.AppInfo()->QueryInterface(IID_IZRUserPrefs, reinterpret_cast<void**>(&prefs)), S_OK);
  prefs->GetUserFlags(&flags);
  prefs->Release();
  EXPECT_EQ(host.Monitor().Problems(), std::vector<std::string>{});
}

TEST(Monitor, RecordsCallsInOrderWhileAsked) {
  host::TestHost host(SmallMedia());
  IZRDataProcessor* before = Processor(host.AppInfo(), &IZRMediaData::GetVideoDPHandle);
  // Calls made before StartRecording, such as the first Processor, are not recorded.
  host.Monitor().StartRecording();
  auto* video = dynamic_cast<IVideoData*>(Processor(host.AppInfo(), &IZRMediaData::GetVideoDPHandle));
  video->SelectItem(0);
  video->GetClipEnd();
  video->Release();
  host.Monitor().StopRecording();
  // This Release comes after StopRecording, so the record ends with the Release made while
  // recording.
  before->Release();

  std::vector<std::string> calls;
  for (const auto& c : host.Monitor().Calls()) calls.push_back(c.object + " " + c.call + "(" + c.args + ")");
  // Objects are numbered per kind: the media-data and video objects here are #2 because the call
  // before recording made #1 of each. Arguments appear as well, as in SelectItem(0).
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "IZRAppInfo#1 IZRAppInfo::GetMediaData()",
                       "IZRMediaData#2 IZRMediaData::GetVideoDPHandle()",
                       "IVideoData#2 IVideoData::SelectItem(0)",
                       "IVideoData#2 IVideoData::GetClipEnd()",
                       "IVideoData#2 IVideoData::Release()",
                   }));
}

TEST(Monitor, AnyCallFailsWithTheChosenResult) {
  platform::fault::Scope faults;
  host::TestHost host(SmallMedia());
  IZRAppInfo* app = host.AppInfo();
  IZRMediaData* media = nullptr;
  ASSERT_EQ(app->GetMediaData(&media), S_OK);

  struct Case {
    const char* call;
    const char* subject;
    std::function<HRESULT()> invoke;
  };
  IZRDataProcessor* p = nullptr;
  IZRUserPrefs* prefs = nullptr;
  DWORD value = 0;
  // Each case gives the call to fail, a subject (only the QueryInterface case sets one, naming the
  // asked interface) and a lambda that makes that call once.
  const Case cases[] = {
      {"IZRAppInfo::GetMediaData", "", [&] {
         IZRMediaData* m = nullptr;
         return app->GetMediaData(&m);
       }},
      {"IZRMediaData::GetMusicDPHandle", "", [&] { return media->GetMusicDPHandle(&p); }},
      {"IZRMediaData::GetVideoDPHandle", "", [&] { return media->GetVideoDPHandle(&p); }},
      {"IZRMediaData::GetInterfaceObjectFactory", "", [&] { return media->GetInterfaceObjectFactory(&p); }},
      {"IZRAppInfo::QueryInterface", "IZRUserPrefs",
       [&] { return app->QueryInterface(IID_IZRUserPrefs, reinterpret_cast<void**>(&prefs)); }},
      {"IZRUserPrefs::GetUserFlags", "", [&] {
         IZRUserPrefs* up = nullptr;
         // Only GetUserFlags is set to fail in this case, so getting the preferences first still
         // succeeds.
         app->QueryInterface(IID_IZRUserPrefs, reinterpret_cast<void**>(&up));
         HRESULT hr = up->GetUserFlags(&value);
         up->Release();
         return hr;
       }},
  };
  // Every case is run with both codes, so a call cannot pass by always returning the same failure.
  for (HRESULT code : {E_FAIL, E_OUTOFMEMORY}) {
    for (const auto& c : cases) {
      // The failure is set up right before the one call it is meant for, and that call must return
      // exactly the chosen code.
      platform::fault::FailNext(c.call, code, c.subject);
      EXPECT_EQ(c.invoke(), code) << c.call;
    }
  }
  // Nothing was handed out by the failed calls.
  media->Release();
  EXPECT_EQ(host.Monitor().Problems(), std::vector<std::string>{});
}

TEST(Monitor, CallsThatHandOutObjectsGiveNothingWhenMadeToFail) {
  platform::fault::Scope faults;
  host::TestHost host(SmallMedia());
  auto* factory = dynamic_cast<IZRInterfaceObjectFactory*>(
      Processor(host.AppInfo(), &IZRMediaData::GetInterfaceObjectFactory));
  auto* music = dynamic_cast<IMusicData*>(Processor(host.AppInfo(), &IZRMediaData::GetMusicDPHandle));
  platform::fault::FailNext("IZRInterfaceObjectFactory::CreateSlice", E_FAIL);
  platform::fault::FailNext("IMusicData::GetIntensity", E_FAIL);
  // A failed CreateSlice returns no object at all.
  EXPECT_EQ(factory->CreateSlice(), nullptr);
  // A non-null start value, so the check shows that the failed call cleared the out-pointer and
  // did not just leave it untouched.
  ITimedData* intensity = reinterpret_cast<ITimedData*>(1);
  music->GetIntensity(0, 30, &intensity);
  EXPECT_EQ(intensity, nullptr);
  factory->Release();
  music->Release();
  // No leak is reported, so the failed calls gave out no references that need releasing.
  EXPECT_EQ(host.Monitor().Problems(), std::vector<std::string>{});
}

// The wrong kind on request, and the checked cast of a module that receives it.
TEST(Monitor, HandsOutTheWrongKindForAModuleToTellApart) {
  // A separate module, loaded with local symbols, does its own checked cast; KindCheckOf reports
  // which kind it takes a processor for.
  void* module = dlopen(ZORAL_KINDCHECK_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto kindOf = reinterpret_cast<int (*)(IZRDataProcessor*)>(dlsym(module, "KindCheckOf"));
  ASSERT_NE(kindOf, nullptr);

  host::TestHost host(SmallMedia());
  // Only the next GetVideoDPHandle gets the wrong kind; the second video request in the table gets
  // the right one again.
  host.Monitor().HandOutWrongKind("IZRMediaData::GetVideoDPHandle");
  struct Case {
    HRESULT (IZRMediaData::*get)(IZRDataProcessor**);
    int kind;
  };
  // Kind 2 is what the module reports for a music processor, so the wrong kind handed out for
  // video reads as music.
  const Case cases[] = {{&IZRMediaData::GetVideoDPHandle, 2},  // the wrong kind asked for above
                        {&IZRMediaData::GetVideoDPHandle, 1},
                        {&IZRMediaData::GetMusicDPHandle, 2},
                        {&IZRMediaData::GetInterfaceObjectFactory, 3}};
  for (const auto& c : cases) {
    IZRDataProcessor* p = Processor(host.AppInfo(), c.get);
    EXPECT_EQ(kindOf(p), c.kind);
    p->Release();
  }
  // The module is unloaded before the problem check; every processor was already released inside
  // the loop.
  dlclose(module);
  EXPECT_EQ(host.Monitor().Problems(), std::vector<std::string>{});
}

}  // namespace
