// Effect sources from outside. Whatever reads must write back to a source that
// reads to the same structure (positions aside), and the samplers a function
// reads must be samplers the source declares.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "platform/d3dx9/EffectSource.h"

using namespace platform::d3dx9;

namespace {

void ForgetPositions(EffectDescription& d) {
  for (auto& p : d.parameters) p.at = {};
  for (auto& s : d.samplers) s.at = {};
  for (auto& f : d.functions) f.at = {};
  for (auto& t : d.techniques) {
    t.at = {};
    for (auto& pass : t.passes) {
      pass.at = {};
      for (auto* shader : {&pass.vertexShader, &pass.pixelShader})
        if (*shader) (*shader)->at = {};
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view source(reinterpret_cast<const char*>(data), size);
  auto read = ReadEffectSource(source, {{"__GLSLANG__", ""}});
  read = ReadEffectSource(source);
  auto* description = std::get_if<EffectDescription>(&read);
  if (!description) {
    if (std::get<SourceError>(read).Text().empty()) std::abort();
    return 0;
  }
  for (const FunctionDecl& f : description->functions)
    for (const std::string& s : description->SamplersReadBy(f.name))
      if (!description->FindSampler(s)) std::abort();

  auto again = ReadEffectSource(WriteEffectSource(*description));
  auto* reread = std::get_if<EffectDescription>(&again);
  if (!reread) std::abort();
  ForgetPositions(*description);
  ForgetPositions(*reread);
  if (!(*reread == *description)) std::abort();
  return 0;
}
