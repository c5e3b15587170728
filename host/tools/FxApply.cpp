// fxapply: one effect of the Shadework module applied to a picture, or one of
// its transitions from one picture into another.
#include "host/tools/FxApply.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iomanip>
#include <sstream>

#include "platform/atl/atl.h"
#include "platform/dxtrans/TransformDriver.h"
#include "platform/gdiplus/PictureFile.h"
#include "platform/win32/codepage.h"
#include "platform/win32/module.h"
#include "tests/fixtures/PictureFiles.h"

namespace {

using platform::dxtrans::Picture;
using platform::dxtrans::TransformDriver;

// The names --format accepts, searched in order by ParseFxApplyArguments; a name not listed is
// refused.
constexpr std::pair<const char*, DXSAMPLEFORMATENUM> kFormats[] = {
    {"pmargb32", DXPF_PMARGB32}, {"argb32", DXPF_ARGB32}, {"rgb32", DXPF_RGB32}, {"rgb24", DXPF_RGB24}};

// Prints the code's bit pattern as eight uppercase hex digits, zero-padded; the unsigned cast
// keeps a failure code from printing with a sign, so E_INVALIDARG reads 0x80070057.
std::string HexResult(HRESULT hr) {
  std::ostringstream text;
  text << "0x" << std::hex << std::uppercase << std::setw(8) << std::setfill('0') << static_cast<std::uint32_t>(hr);
  return text.str();
}

// Only failure codes throw; success codes, S_FALSE included, pass. The message names the step and
// the code.
void Check(HRESULT hr, const std::string& what) {
  if (FAILED(hr)) throw FxApplyError(what + " failed (" + HexResult(hr) + ")");
}

float ParseProgress(std::string_view text) {
  float value = 0;
  // The whole text must be consumed: "0.5x" and "" are refused. The 0 to 1 range is checked later,
  // in RunFxApply.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) throw FxApplyError("not a progress: " + std::string(text));
  return value;
}

// An integer is put as VT_I4, another number as VT_R8, anything else as text.
CComVariant PropertyValue(const std::string& text) {
  LONG integer = 0;
  // "1" becomes VT_I4; "0.5" and "1e3" stop the integer parse early and so become VT_R8; a
  // too-large integer fails the integer parse with out of range and falls through to double; ""
  // and "abc" become text.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), integer);
  if (error == std::errc() && end == text.data() + text.size() && !text.empty()) return CComVariant(integer);
  double number = 0;
  auto [numberEnd, numberError] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (numberError == std::errc() && numberEnd == text.data() + text.size() && !text.empty()) return CComVariant(number);
  return CComVariant(platform::Utf8ToWide(text).c_str());
}

Picture ReadPicture(const std::filesystem::path& file) {
  try {
    const auto decoded = platform::picture::DecodePictureFile(file.string());
    Picture picture{static_cast<LONG>(decoded.width), static_cast<LONG>(decoded.height), {}};
    picture.samples.resize(static_cast<std::size_t>(decoded.width) * decoded.height);
    // Four decoded bytes per pixel are taken in the decoder's B, G, R, A order into each sample.
    for (std::size_t i = 0; i < picture.samples.size(); ++i)
      picture.samples[i] = {decoded.bgra[4 * i], decoded.bgra[4 * i + 1], decoded.bgra[4 * i + 2],
                            decoded.bgra[4 * i + 3]};
    return picture;
  } catch (const platform::picture::PictureError& error) {
    // The decoder's error is rethrown with the file's path in front, so the message names the
    // picture that failed.
    throw FxApplyError(file.string() + ": " + error.what());
  }
}

// Written beside the target under a temporary name, then renamed over it.
void WritePicture(const Picture& picture, const std::filesystem::path& target) {
  // The PNG writer takes red, green, blue and alpha, so each sample is reordered.
  testing_support::Picture png(picture.width, picture.height);
  for (std::size_t i = 0; i < picture.samples.size(); ++i) {
    const DXSAMPLE s = picture.samples[i];
    png.pixels[i] = {s.Red, s.Green, s.Blue, s.Alpha};
  }
  std::filesystem::path temporary = target;
  // The temporary name is the target plus ".tmp" and the process id, for example
  // frame-0.500.png.tmp1234; rename replaces the target only after the whole file is written.
  temporary += ".tmp" + std::to_string(getpid());
  try {
    testing_support::WritePng(temporary, png);
    std::filesystem::rename(temporary, target);
  } catch (const std::exception& error) {
    std::error_code ignored;
    // The removal's own error is ignored so the original write failure is the one reported.
    std::filesystem::remove(temporary, ignored);
    throw FxApplyError(target.string() + ": cannot be written: " + error.what());
  }
}

std::string SizeText(const Picture& picture) {
  return std::to_string(picture.width) + "x" + std::to_string(picture.height);
}

std::filesystem::path OutputName(const std::filesystem::path& prefix, float progress) {
  std::ostringstream name;
  // Progress is written with three decimals: prefix out/frame and 0.5 give out/frame-0.500.png.
  // Two values equal to three decimals name the same file, and the later one overwrites it.
  name << std::fixed << std::setprecision(3) << progress;
  std::filesystem::path file = prefix;
  file += "-" + name.str() + ".png";
  return file;
}

void RegisterModule(const std::filesystem::path& module) {
  // Loads the module, calls its DllRegisterServer and unloads it again; a module without that
  // export counts as E_FAIL.
  HMODULE loaded = LoadLibraryA(module.string().c_str());
  if (!loaded) throw FxApplyError(module.string() + ": cannot be loaded");
  using RegisterFn = HRESULT (*)();
  auto registerServer = reinterpret_cast<RegisterFn>(GetProcAddress(loaded, "DllRegisterServer"));
  const HRESULT hr = registerServer ? registerServer() : E_FAIL;
  // Freed before the result is checked, so a failed registration does not leave the module loaded.
  FreeLibrary(loaded);
  Check(hr, "registering " + module.string());
}

// COM for the calling thread while it lives.
class ComApartment {
 public:
  // Single-threaded apartment; the destructor frees unused COM libraries before uninitializing.
  ComApartment() { Check(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), "starting COM"); }
  ~ComApartment() {
    CoFreeUnusedLibraries();
    CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
};

}  // namespace

FxApplyOptions ParseFxApplyArguments(const std::vector<std::string>& arguments) {
  FxApplyOptions options;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Consumes the next argument by advancing i, so the main loop skips it; an option given last
    // throws.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= arguments.size()) throw FxApplyError(argument + " needs a value");
      return arguments[++i];
    };
    if (argument == "--progress") {
      std::string_view list = value();
      // Splits on commas: "0,0.25,1" gives three values; a trailing comma as in "0," ends the
      // list; an empty piece, as in ",0", reaches ParseProgress as "" and is refused.
      for (std::size_t comma; !list.empty(); list.remove_prefix(comma == std::string_view::npos ? list.size() : comma + 1)) {
        comma = list.find(',');
        options.progress.push_back(ParseProgress(list.substr(0, comma)));
      }
    } else if (argument == "--set") {
      const std::string& pair = value();
      const auto equals = pair.find('=');
      // "=1" has an empty name and is refused; "Name=" is accepted with an empty value.
      if (equals == std::string::npos || equals == 0) throw FxApplyError("--set wants Name=value, not " + pair);
      options.properties.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
    } else if (argument == "--transition") {
      options.transition = value();
    } else if (argument == "--format") {
      const std::string& name = value();
      const auto* format = std::find_if(std::begin(kFormats), std::end(kFormats),
                                        [&](const auto& entry) { return name == entry.first; });
      if (format == std::end(kFormats)) throw FxApplyError("unknown format " + name);
      options.format = format->second;
    } else if (argument.rfind("--", 0) == 0) {
      throw FxApplyError("unknown option " + argument);
    } else {
      positional.push_back(argument);
    }
  }
  // The three positional slots are read differently: effect, input and prefix, or with
  // --transition both pictures and then the prefix.
  if (options.transition.empty()) {
    if (positional.size() != 3) throw FxApplyError("expected EFFECT INPUT.png OUTPUT-PREFIX");
    options.effect = positional[0];
    options.input = positional[1];
    options.outputPrefix = positional[2];
  } else {
    if (positional.size() != 3) throw FxApplyError("expected --transition NAME A.png B.png OUTPUT-PREFIX");
    options.input = positional[0];
    options.inputB = positional[1];
    options.outputPrefix = positional[2];
  }
  if (options.progress.empty()) options.progress.push_back(0.5f);
  return options;
}

std::vector<std::filesystem::path> RunFxApply(const FxApplyOptions& options, const std::filesystem::path& module) {
  const bool transition = !options.transition.empty();
  // Pictures are read before COM starts or the module is registered, so an unreadable picture
  // fails with nothing registered or written.
  std::vector<Picture> inputs{ReadPicture(options.input)};
  if (transition) inputs.push_back(ReadPicture(options.inputB));
  // Declared before the transform and driver, so those are destroyed, and their COM objects
  // released, before CoUninitialize runs.
  ComApartment com;
  RegisterModule(module);
  const char16_t* progId = transition ? u"Shadework.GPUDrivenTransitions" : u"Shadework.GPUDrivenEffects";
  const std::string className = platform::WideToUtf8(progId);
  CLSID clsid{};
  Check(CLSIDFromProgID(progId, &clsid), "finding " + className);
  CComPtr<IUnknown> transform;
  Check(transform.CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER), "creating " + className);

  std::vector<std::filesystem::path> written;
  TransformDriver driver(transform);
  // The setup result is kept rather than checked at once: E_INVALIDARG with pictures of different
  // sizes becomes a message giving both sizes, and any other failure goes through Check.
  const HRESULT setup = driver.Setup(inputs, options.format);
  if (transition && setup == E_INVALIDARG &&
      (inputs[0].width != inputs[1].width || inputs[0].height != inputs[1].height))
    throw FxApplyError(options.input.string() + " (" + SizeText(inputs[0]) + ") and " + options.inputB.string() + " (" +
                       SizeText(inputs[1]) + ") differ in size: a transition takes two pictures of one size");
  Check(setup, "setting the transform up");
  // The type property is put first, then the --set properties in the order given.
  const char16_t* typeProperty = transition ? u"TxType" : u"FxType";
  const std::string& type = transition ? options.transition : options.effect;
  Check(driver.PutProperty(typeProperty, CComVariant(platform::Utf8ToWide(type).c_str())),
        platform::WideToUtf8(typeProperty));
  for (const auto& [name, text] : options.properties)
    Check(driver.PutProperty(platform::Utf8ToWide(name), PropertyValue(text)), "property " + name + "=" + text);
  for (float progress : options.progress) {
    // Written as a negated range test so NaN, which from_chars accepts as "nan", is refused too.
    // Each value is checked in turn, so with "0.5,1.5" frame-0.500.png is written before the run
    // fails.
    if (!(progress >= 0.0f && progress <= 1.0f))
      throw FxApplyError("progress " + std::to_string(progress) + " is outside 0 to 1");
    Picture output;
    Check(driver.RenderFrame(progress, &output), "rendering at progress " + std::to_string(progress));
    const auto file = OutputName(options.outputPrefix, progress);
    WritePicture(output, file);
    written.push_back(file);
  }
  return written;
}
