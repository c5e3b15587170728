/*
 * Makes one movie. The style is chosen and the media description loaded, then the output files are
 * staged, COM started and the style's module registered. A style object is then created over a
 * test host and driven through Initialize, UpdateStyleData, GetDurations, ConstructZoral,
 * SetTimelineFormat and two ProcessZoralTimeLine calls, with the title and credits rendered after
 * it when asked. The XTL texts are set on the staged OutputFile objects and committed only after
 * the last interruption check. The RAII helpers undo their steps in reverse order when any step
 * throws.
 */
#include "host/tools/make_movie/MovieRun.h"

#include <utility>
#include <vector>

#include "host/TestHost.h"
#include "host/tools/make_movie/HresultText.h"
#include "host/tools/make_movie/MovieError.h"
#include "host/tools/make_movie/OutputFile.h"
#include "host/tools/make_movie/StyleServer.h"
#include "platform/atl/atl.h"
#include "platform/com/com.h"
#include "platform/des/Xtl.h"
#include "platform/host/style.h"
#include "platform/host/text.h"
#include "platform/win32/codepage.h"

namespace make_movie {
namespace {

namespace fs = std::filesystem;

// The text object's type bit of a title; without it the object renders credits.
constexpr DWORD kTitleBit = 0x10000;

// Every failure of COM, the module or the style leaves through here with StyleCannotMake.
[[noreturn]] void CannotMake(const std::string& message) { throw MovieError(ExitStatus::StyleCannotMake, message); }

// COM for the run.
class ComSession {
 public:
  // A failed start throws before the object exists, so CoUninitialize runs only after a successful
  // CoInitializeEx.
  ComSession() {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) CannotMake("COM cannot be started");
  }
  ~ComSession() { CoUninitialize(); }
  ComSession(const ComSession&) = delete;
  ComSession& operator=(const ComSession&) = delete;
};

// The test host, which outlives the style module: a module keeps host objects
// module-wide and gives them back when it unloads, so the module goes first.
class ServedHost {
 public:
  // The destructor body runs before `host_` is destroyed, so CoFreeUnusedLibraries can unload the
  // released style module while the host it holds objects of still exists.
  explicit ServedHost(host::MediaDescription media) : host_(std::move(media)) {}
  ~ServedHost() { CoFreeUnusedLibraries(); }
  ServedHost(const ServedHost&) = delete;
  ServedHost& operator=(const ServedHost&) = delete;

  IZRAppInfo* AppInfo() { return host_.AppInfo(); }

 private:
  host::TestHost host_;
};

bool IsExample(const fs::path& description, const BuildFiles& build) {
  std::error_code error;
  // The error_code overload returns false instead of throwing when either path cannot be resolved,
  // such as a missing example file.
  return fs::equivalent(description, build.exampleDescription, error);
}

host::MediaDescription LoadDescription(const MovieOptions& options, const BuildFiles& build) {
  // An empty description means the build's example.
  const fs::path description = options.description.empty() ? build.exampleDescription : options.description;
  std::error_code error;
  if (!fs::is_regular_file(description, error))
    throw MovieError(ExitStatus::BadInput, "the media description " + description.string() + " does not exist");
  fs::path mediaFolder = options.mediaFolder;
  // An explicit media folder always wins. Otherwise the example's media is used only when the
  // description is the example file, even if it was named on the command line, which is why
  // `fs::equivalent` is used. Any other description passes an empty folder to the loader.
  if (mediaFolder.empty() && IsExample(description, build)) mediaFolder = build.exampleMedia;
  try {
    host::MediaDescription media = host::LoadMediaDescription(description, mediaFolder);
    // The seed override replaces the description's own seed after loading, so the summary reports
    // the seed actually used.
    if (options.seed) media.preferences.seed = *options.seed;
    return media;
  } catch (const std::exception& failure) {
    // Loader failures become BadInput, prefixed with the description's path.
    throw MovieError(ExitStatus::BadInput, description.string() + ": " + failure.what());
  }
}

// The outputs, staged before the work starts.
std::vector<OutputFile> StageOutputs(const MovieOptions& options) {
  std::vector<OutputFile> outputs;
  // Positions matter: MakeMovie sets outputs[0] to the movie, outputs[1] to the title and
  // outputs[2] to the credits.
  outputs.emplace_back(options.out);
  if (options.titles) {
    outputs.emplace_back(BesideMovie(options.out, "title"));
    outputs.emplace_back(BesideMovie(options.out, "credits"));
  }
  return outputs;
}

ZR_VIDEO_FORMAT VideoFormat(const MovieFormat& format) {
  // ParseMovieOptions refuses sides outside 16 to 4096, so the DWORD casts never see a negative
  // size.
  return ZR_VIDEO_FORMAT{0, format.framesPerSecond, 24, static_cast<DWORD>(format.width),
                         static_cast<DWORD>(format.height), 0, 1, 0, 0};
}
// 44.1 kHz stereo, as the usage states; the style and the text objects get the same audio format.
constexpr ZR_AUDIO_FORMAT kAudioFormat{44100, 2, 16};

// Withdraws the sink again however the run ends.
class Advised {
 public:
  // If Advise fails the constructor throws, so the destructor never runs with a cookie it did not
  // get.
  Advised(IZRStyle& style, IZRStyleEvent& sink, const std::string& name) : style_(style) {
    const HRESULT hr = style_.Advise(&sink, &cookie_);
    if (FAILED(hr)) CannotMake(name + ": Advise failed (" + HresultText(hr) + ")");
  }
  ~Advised() {
    if (cookie_) style_.UnAdvise(cookie_);
  }
  Advised(const Advised&) = delete;
  Advised& operator=(const Advised&) = delete;
  void UnAdvise() {
    // Zeroing the cookie keeps the destructor from withdrawing the sink a second time.
    style_.UnAdvise(std::exchange(cookie_, 0));
  }

 private:
  IZRStyle& style_;
  DWORD cookie_ = 0;
};

// Drives the style as the host does and gives the saved build as XTL.
class HostRun {
 public:
  // `name_` refers to `choice.name`, so `choice` must outlive this object; MakeMovie uses HostRun
  // only as a temporary.
  HostRun(const StyleChoice& choice, IZRStyle& style, IZRAppInfo* appInfo, host::ProgressBar& bar,
          Interruption& interruption)
      : name_(choice.name), style_(style), appInfo_(appInfo), bar_(bar), interruption_(interruption) {}

  std::string Make(const MovieOptions& options, MovieSummary& summary) {
    // A signal asks the style to stop its construction as a host's cancel
    // button does; any step stops the run once the call returns.
    const Interruption::CancelScope cancelling(interruption_, [this] { style_.CancelConstruction(); });
    // The progress bar is the event sink and is advised before Initialize, so progress from every
    // later call reaches it.
    Advised advised(style_, bar_, name_);
    Check(style_.Initialize(), "Initialize");
    Check(style_.UpdateStyleData(appInfo_), "UpdateStyleData");
    float minimum = 0, maximum = 0, length = 0;
    Check(style_.GetDurations(&minimum, &maximum, &length), "GetDurations");

    bar_.Label("Making the movie");
    const HRESULT hr = style_.ConstructZoral(appInfo_, nullptr);
    bar_.Flush();
    // Checked before the result, so a cancel caused by a signal reports Interrupted rather than
    // the S_FALSE message.
    interruption_.Check();
    if (hr == S_FALSE) CannotMake(name_ + " did not make the movie: the construction was cancelled (S_FALSE)");
    if (hr == E_OUTOFMEMORY)
      CannotMake(name_ + " did not make the movie: there is no temporary space for it (E_OUTOFMEMORY)");
    // Any result other than S_OK fails, including success codes other than S_FALSE.
    if (hr != S_OK) CannotMake(name_ + " did not make the movie: ConstructZoral returned " + HresultText(hr));

    // The timeline format is set after construction and before either timeline is written.
    Check(style_.SetTimelineFormat(VideoFormat(options.format), kAudioFormat), "SetTimelineFormat");
    // The preview pass (flag 1) runs first and its timeline is dropped; only the second pass with
    // flag 0 is saved.
    Write("Writing the preview", 1);
    ATL::CComPtr<IAMTimeline> saved = Write("Writing the timeline", 0);
    interruption_.Check();

    ZR_ZORAL_MAKE_STATUS status{};
    Check(style_.GetPostMakeStatus(&status), "GetPostMakeStatus");
    summary.makeStatus = status;
    // GetMakeStat writes its count and then returns E_FAIL, so the counts are
    // read whatever it returns.
    ATL::CComQIPtr<IZRMakeStat> stat(&style_);
    // A style without IZRMakeStat leaves both counts at 0.
    if (stat) {
      stat->GetMakeStat(1, &summary.statEffects, nullptr);
      stat->GetMakeStat(2, &summary.statTransitions, nullptr);
    }
    advised.UnAdvise();

    // The counts are read from the same timeline that is written as XTL, so the summary matches
    // the file.
    summary.counts = CountTimeline(platform::des::ReadTimeline(saved));
    return platform::des::WriteXtl(saved);
  }

 private:
  void Check(HRESULT hr, const char* call) const {
    // The interruption is checked first, so a signal wins over a failing HRESULT.
    interruption_.Check();
    if (FAILED(hr)) CannotMake(name_ + ": " + call + " failed (" + HresultText(hr) + ")");
  }

  ATL::CComPtr<IAMTimeline> Write(const char* label, LONG preview) {
    ATL::CComPtr<IAMTimeline> timeline;
    bar_.Label(label);
    // `preview` is a local copy passed by pointer, so whatever the call writes back does not reach
    // the caller.
    const HRESULT hr = style_.ProcessZoralTimeLine(appInfo_, &timeline, &preview);
    bar_.Flush();
    Check(hr, "ProcessZoralTimeLine");
    if (!timeline) CannotMake(name_ + ": ProcessZoralTimeLine gave no timeline");
    return timeline;
  }

  const std::string& name_;
  IZRStyle& style_;
  IZRAppInfo* appInfo_;
  host::ProgressBar& bar_;
  Interruption& interruption_;
};

// The module's title (`title`) or credits with the default texts, as XTL.
std::string RenderText(const StyleClasses& classes, const std::string& name, bool title, const MovieOptions& options) {
  const char* what = title ? "title" : "credits";
  // GUID_NULL in `classes.text` means the module has no title and credits class.
  if (classes.text == GUID_NULL) CannotMake(name + " has no title and credits class in its module");
  ATL::CComPtr<IZRText> text;
  HRESULT hr = text.CoCreateInstance(classes.text, nullptr, CLSCTX_INPROC_SERVER);
  if (FAILED(hr)) CannotMake("the " + std::string(what) + " of " + name + " cannot be made: " + HresultText(hr));
  // kTitleBit selects a title; 0 selects credits.
  hr = text->SetParamType(title ? kTitleBit : 0);
  if (FAILED(hr)) CannotMake("the " + std::string(what) + " of " + name + ": SetParamType failed (" + HresultText(hr) + ")");
  // Kept for the render's choice of video; E_POINTER before a first render.
  text->SetTimelineFormat(VideoFormat(options.format), kAudioFormat);
  ATL::CComPtr<IAMTimeline> timeline;
  hr = text->RenderText(&timeline, 0);
  // Only S_OK with a non-null timeline is accepted.
  if (hr != S_OK || !timeline)
    CannotMake("the " + std::string(what) + " of " + name + " was not rendered: RenderText returned " + HresultText(hr));
  return platform::des::WriteXtl(timeline);
}

std::string StyleName(IZRStyle& style) {
  DWORD id = 0;
  ATL::CComBSTR internalName, name, description, icon, sample;
  // A failed call or a missing name gives an empty string rather than an error; FormatSummary then
  // leaves the quoted name out.
  if (FAILED(style.GetStyleDetails(&id, &internalName, &name, &description, &icon, &sample)) || !name) return {};
  return platform::WideToUtf8(std::u16string(name.m_str));
}

}  // namespace

MovieSummary MakeMovie(const MovieOptions& options, const BuildFiles& build, host::ProgressBar& bar,
                       Interruption& interruption) {
  // The style choice and the description are checked before COM starts, so bad input fails without
  // registering anything.
  const StyleChoice choice = ChooseStyle(options.style, build.modules);
  host::MediaDescription media = LoadDescription(options, build);
  interruption.Check();
  std::vector<OutputFile> outputs = StageOutputs(options);

  MovieSummary summary;
  summary.style = choice.name;
  summary.seed = media.preferences.seed;
  // Reverse destruction order matters: the host goes before the registry and the registry before
  // COM is uninitialised.
  ComSession com;
  RunRegistry registry;
  const StyleClasses classes = RegisterStyle(choice);
  summary.progId = classes.progId;
  summary.module = classes.module;
  interruption.Check();

  // Declared after `com`, so the host and the style module are released before CoUninitialize.
  ServedHost host(std::move(media));
  {
    // The inner block releases the style before ServedHost's destructor tries to free the module.
    ATL::CComPtr<IZRStyle> style;
    const HRESULT hr = style.CoCreateInstance(classes.style, nullptr, CLSCTX_INPROC_SERVER);
    if (FAILED(hr)) CannotMake("the style " + choice.name + " cannot be created: " + HresultText(hr));
    summary.styleName = StyleName(*style);
    outputs[0].Set(HostRun(choice, *style, host.AppInfo(), bar, interruption).Make(options, summary));
  }
  // The title and credits come from new text objects of the module's text class, not from the
  // style object.
  if (options.titles) {
    outputs[1].Set(RenderText(classes, choice.name, true, options));
    interruption.Check();
    outputs[2].Set(RenderText(classes, choice.name, false, options));
  }
  // The last point a signal stops the run at: the outputs are then made whole.
  interruption.Check();
  // Outputs are committed in staging order, movie first; `written` lists each target in that
  // order.
  for (OutputFile& output : outputs) {
    output.Commit();
    summary.written.push_back(output.Target());
  }
  return summary;
}

}  // namespace make_movie
