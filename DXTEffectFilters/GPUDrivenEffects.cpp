// GPUDrivenEffects: the effect transform's properties and its frame road.
#include "DXTEffectFilters/GPUDrivenEffects.h"

#include <memory>
#include <optional>

#include "DXTEffectFilters/FrameSurfaces.h"
#include "DXTEffectFilters/GPUFault.h"
#include "DXTEffectFilters/ShadeworkModule.h"

namespace {

// The name the uploaded frame is bound to. Render passes it as `parameter` to UploadFrame and
// UploadField.
constexpr char kVideoTexture[] = "videoTexture";
// The values are the indices into kEffectKinds. Render looks up each case's technique with them,
// and put_FxType stores the same index in effectType.
enum EffectType : std::int32_t { RippleWave, ShapeWarp, ManyRippleWaves, FlagFlutter, EdgeDetect, SepiaTone, MedianFilter };

}  // namespace

// Passes 1 for the single input surface; RenderFrame reads only InputSurface(0).
HRESULT GPUDrivenEffects::FinalConstruct() { return Construct(1, GetControllingUnknown()); }

STDMETHODIMP GPUDrivenEffects::put_FxType(BSTR newVal) {
  // KindIndex matches newVal against each kEffectKinds fxType. The tests show that "RIPPLE_WAVE"
  // gives 0, while " ripple_wave", "ripple-wave", an empty name and a null BSTR all give a
  // negative index.
  const std::int32_t index = KindIndex(newVal, kEffectKinds, &EffectKind::fxType);
  // The previous type stays. For example, after "Many_Ripple_Waves" (2), an unknown name leaves
  // effectType at 2.
  if (index < 0) return S_OK;  // unknown names change nothing
  return Store(&EffectProperties::effectType, index);
}

// Writes the progress directly: no range check and no new generation.
STDMETHODIMP GPUDrivenEffects::put_FxProgress(float newVal) {
  // m_Progress is the base's progress, so this bypasses the Progress range check. The test puts
  // 1.5 here, and the frame's gProgress is 1.5.
  m_Progress = newVal;
  return S_OK;
}

STDMETHODIMP GPUDrivenEffects::put_WarpProgress(float newVal) { return Store(&EffectProperties::warpProgress, newVal); }

STDMETHODIMP GPUDrivenEffects::put_HeightMapFile(BSTR newVal) {
  {
    // The name and its changed flag are written together under propertiesLock_. LoadHeightMap
    // therefore never sees a new name without the flag, or the flag without the name.
    std::lock_guard lock(propertiesLock_);
    properties_.heightMapFile = TextOf(newVal);
    properties_.heightMapChanged = true;
  }
  // This runs after the properties lock is released. The renderer keeps its pending mark until a
  // map is loaded, even across frames where the renderer has failed.
  TheEffectRenderer.RaiseHeightMapPending();
  return S_OK;
}

STDMETHODIMP GPUDrivenEffects::put_MaxZHeight(float newVal) { return Store(&EffectProperties::maxZHeight, newVal); }
STDMETHODIMP GPUDrivenEffects::put_BumpFileName(BSTR newVal) {
  return Store(&EffectProperties::bumpFileName, TextOf(newVal));
}
// Stored scaled by 4, so CenterX 0.25 becomes centreX 1.0.
STDMETHODIMP GPUDrivenEffects::put_CenterX(float newVal) { return Store(&EffectProperties::centreX, newVal * 4); }
// Scaled by 4 and flipped in sign, so CenterY 0.25 becomes centreY −1.0.
STDMETHODIMP GPUDrivenEffects::put_CenterY(float newVal) { return Store(&EffectProperties::centreY, newVal * -4); }
// Only exactly 1 turns randomizing on. The tests show that 2 and −1 both store false.
STDMETHODIMP GPUDrivenEffects::put_Randomize(LONG newVal) { return Store(&EffectProperties::randomize, newVal == 1); }
STDMETHODIMP GPUDrivenEffects::put_WavesTimeLimit(float newVal) {
  return Store(&EffectProperties::wavesTimeLimit, newVal);
}
STDMETHODIMP GPUDrivenEffects::put_WavesSourceDecay(float newVal) {
  return Store(&EffectProperties::wavesSourceDecay, newVal);
}
STDMETHODIMP GPUDrivenEffects::put_WavesSourceFreq(float newVal) {
  return Store(&EffectProperties::wavesSourceFreq, newVal);
}
STDMETHODIMP GPUDrivenEffects::put_WavesWaveLength(float newVal) {
  return Store(&EffectProperties::wavesWaveLength, newVal);
}
STDMETHODIMP GPUDrivenEffects::put_WavesEnergyLoss(float newVal) {
  return Store(&EffectProperties::wavesEnergyLoss, newVal);
}
STDMETHODIMP GPUDrivenEffects::put_WavesAmplitude(float newVal) {
  return Store(&EffectProperties::wavesAmplitude, newVal);
}
STDMETHODIMP GPUDrivenEffects::put_FadeIOParam(float newVal) { return Store(&EffectProperties::fadeParameter, newVal); }
STDMETHODIMP GPUDrivenEffects::put_HeightMapMinPoint(float newVal) {
  return Store(&EffectProperties::heightMapMinPoint, newVal);
}
STDMETHODIMP GPUDrivenEffects::put_HeightMapMaxPoint(float newVal) {
  return Store(&EffectProperties::heightMapMaxPoint, newVal);
}

// The test shows that with Randomize on, the first ripple frame draws centreX and centreY once and
// sets centrePicked. A later CenterX put replaces the drawn value.
void GPUDrivenEffects::PickRandomCentre() { PickCentre(TheEffectRenderer); }

HRESULT GPUDrivenEffects::Render(const std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                                 const std::string& parameter, float progress, std::int32_t effectType,
                                 const std::int32_t* parity) {
  // ThrowIfFailed turns each failing HRESULT into an exception. The catch below turns every
  // failure, including a throw from the renderer, into E_FAIL.
  try {
    EffectRenderer& renderer = TheEffectRenderer;
    // A non-null parity uploads one field rather than the whole frame. A non-zero parity
    // (RenderFrame passes 1 first) selects the odd lines.
    if (parity)
      ThrowIfFailed(renderer.UploadField(pixels, width, height, std::addressof(renderer.VideoTexture()), parameter, *parity != 0));
    else
      ThrowIfFailed(renderer.UploadFrame(pixels, width, height, std::addressof(renderer.VideoTexture()), parameter));
    // For example, 32 × 24 gives 1.333. The height is never 0 here, because RenderFrame ends empty
    // frames before rendering.
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    // frame_ is the copy RenderFrame took under the render lock. Puts arriving during this frame
    // do not change its values.
    const EffectProperties& p = frame_;
    switch (effectType) {
      case RippleWave:
        PickRandomCentre();
        // The X centre is scaled by the aspect ratio. The test checks that gCentrePointX equals
        // centreX × 32/24 for a 32 × 24 frame.
        ThrowIfFailed(renderer.SetRippleWaveParams(aspect, progress, p.centreX * aspect, p.centreY));
        ThrowIfFailed(renderer.RenderSinglePass(kEffectKinds[RippleWave].technique, 214, 214, 222));
        break;
      case ShapeWarp:
        ThrowIfFailed(renderer.SetShapeWarpParams(aspect, progress, p.warpProgress));
        ThrowIfFailed(renderer.RenderSinglePass(kEffectKinds[ShapeWarp].technique, 214, 214, 222));
        break;
      case ManyRippleWaves:
        PickRandomCentre();
        // The field variant also receives the step since the last field pair. LastFieldProgress is
        // shared by all instances, so the step can span two instances: 0.5 − 0.4 = 0.1 in the
        // process-wide test.
        if (parity)
          ThrowIfFailed(renderer.SetManyRippleWavesFieldParams(
              aspect, progress, *parity, progress - LastFieldProgress, InterlacedSeen, p.centreX * aspect, p.centreY,
              p.wavesAmplitude, p.wavesTimeLimit, p.wavesSourceDecay, p.wavesSourceFreq, p.wavesWaveLength,
              p.wavesEnergyLoss));
        else
          ThrowIfFailed(renderer.SetManyRippleWavesParams(aspect, progress, p.centreX * aspect, p.centreY,
                                                          p.wavesAmplitude, p.wavesTimeLimit, p.wavesSourceDecay,
                                                          p.wavesSourceFreq, p.wavesWaveLength, p.wavesEnergyLoss));
        ThrowIfFailed(renderer.RenderSinglePass(kEffectKinds[ManyRippleWaves].technique, 0, 0, 0));
        break;
      case FlagFlutter:
        ThrowIfFailed(renderer.SetFlagFlutterParams(aspect, progress));
        ThrowIfFailed(renderer.RenderSinglePass(kEffectKinds[FlagFlutter].technique, 214, 214, 222));
        break;
      case EdgeDetect:
        ThrowIfFailed(renderer.SetFilterParams(static_cast<float>(width), static_cast<float>(height), progress,
                                               p.fadeParameter));
        ThrowIfFailed(renderer.RenderSinglePass(kEffectKinds[EdgeDetect].technique, 214, 214, 222));
        break;
      case SepiaTone:
        ThrowIfFailed(renderer.SetFilterParams(static_cast<float>(width), static_cast<float>(height), progress, 1.0f));
        ThrowIfFailed(renderer.RenderSinglePass(kEffectKinds[SepiaTone].technique, 214, 214, 222));
        break;
      case MedianFilter:
        ThrowIfFailed(renderer.SetFilterParams(static_cast<float>(width), static_cast<float>(height), progress, 1.0f));
        // This is the only effect rendered in several passes. The test shows that a failure at the
        // third pass leaves the renderer with no ping-pong targets.
        ThrowIfFailed(renderer.RenderMultiPass(kEffectKinds[MedianFilter].technique));
        break;
      // An effectType outside 0–6 leaves the uploaded frame in the renderer and still answers
      // S_OK.
      default:
        break;  // uploaded, nothing rendered
    }
    // RenderFrame sets InterlacedSeen to 1, so this records the progress only after the parity‑0
    // field, the second of the pair. Whole frames, where parity is null, leave it alone.
    if (parity && *parity != InterlacedSeen) LastFieldProgress = progress;  // after the second field
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT GPUDrivenEffects::RenderEffect(const std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                                       std::string parameter, float progress, std::int32_t effectType) {
  // parameter is taken by value here, and Render receives a reference to that copy.
  return Render(pixels, width, height, parameter, progress, effectType, nullptr);
}

HRESULT GPUDrivenEffects::RenderEffectFields(const std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                                             std::string parameter, float progress, std::int32_t effectType,
                                             std::int32_t parity) {
  // &parity points at this call's own copy, which lives for the whole Render call.
  return Render(pixels, width, height, parameter, progress, effectType, &parity);
}

// Loads a newly set height map into the shared grid. False when loading
// failed; the object's changed flag then stays, so the next frame tries again.
bool GPUDrivenEffects::LoadHeightMap(const EffectProperties& properties) {
  // Nothing new to load counts as success.
  if (!properties.heightMapChanged) return true;
  // With an empty name nothing is loaded, yet the flag is still cleared below.
  if (!properties.heightMapFile.empty()) {
    const std::string name = TheEffectRenderer.Converter().ToNarrow(properties.heightMapFile);
    // The caller treats false as a device failure. heightMapChanged stays set, so the next frame
    // loads the map again.
    if (FAILED(TheEffectRenderer.ApplyHeightMap(name, properties.maxZHeight, properties.heightMapMinPoint,
                                                properties.heightMapMaxPoint)))
      return false;
  }
  // properties_ is checked against the frame's copy under the same lock the puts take. A different
  // name put during the load keeps the flag, so the next frame loads that name.
  std::lock_guard lock(propertiesLock_);
  // A name put while this frame loaded the previous one stays pending.
  if (properties_.heightMapFile == properties.heightMapFile) properties_.heightMapChanged = false;
  return true;
}

void GPUDrivenEffects::RenderFrame(const CDXTWorkInfoNTo1& WI) {
  // This is declared before the guard, so destruction in reverse order unlocks the surfaces only
  // after RenderLockGuard has ended.
  std::optional<FrameSurfaces> surfaces;  // released after the lock
  // The guard is held for the whole frame around the shared TheEffectRenderer. Every return below
  // releases it, and the test shows another thread's frame completing after a failed one.
  RenderLockGuard lock;
  // Each frame that starts failed tries to re-create the renderer. If that fails, the flag stays
  // set and the frame shows the unrecoverable text below.
  if (EffectRendererFailed && RecreateRenderer(TheEffectRenderer, kEffectSource)) EffectRendererFailed = false;

  // A surface that cannot be locked, or whose rows are not the frame's, ends
  // the frame at once; so does an empty frame.
  surfaces.emplace(WI, std::initializer_list<IDXSurface*>{InputSurface(0)}, OutputSurface());
  // An unconnected input ends the frame as well, leaving the output untouched.
  if (!surfaces->Opened() || !surfaces->Input(0)) return;
  const std::int32_t width = surfaces->Width(), height = surfaces->Height();
  FrameImage& input = *surfaces->Input(0);
  FrameImage& output = surfaces->Output();
  currentOutput_ = &output;

  // The tests show that 720 × 480, 720 × 576 and 16 × 480 render as two fields, while 640 × 480
  // and 1280 × 720 render whole.
  const bool fieldMode = IsInterlacedFrameSize(width, height);
  // InterlacedSeen is module-wide and is only ever set here. Once any instance has rendered
  // fields, it stays 1.
  if (fieldMode) InterlacedSeen = 1;
  // One copy per frame. Render and LoadHeightMap read only this copy, so puts from other threads
  // take effect from the next frame.
  frame_ = Properties();

  // The input is copied to the output first, so the frame shows the input even when the text
  // cannot be drawn. The test shows this happens when the font is missing or the frame is smaller
  // than 320 × 240.
  auto showFailure = [&](const char16_t* text) {
    CopyFrame(input, output);
    DrawErrorText(output, text, width, height);
  };
  // A failed renderer has nothing to load into: the map stays pending, on
  // the renderer and on this object, for the frame that re-creates it.
  if (EffectRendererFailed) {
    showFailure(kUnrecoverableText);
    return;
  }
  // A failed height-map load ends the frame like a render failure. It raises the flag, so the next
  // frame re-creates the renderer and then retries the still-pending map.
  if (!LoadHeightMap(frame_)) {
    showFailure(kDeviceLostText);
    EffectRendererFailed = true;
    return;
  }
  try {
    // Progress is read once, so both fields of an interlaced frame use the same value.
    const float progress = GetEffectProgress();
    const std::int32_t type = frame_.effectType;
    if (!fieldMode) {
      ThrowIfFailed(RenderEffect(input.Pixels(), width, height, kVideoTexture, progress, type));
      // Readback goes straight into the output surface's pixels, whose rows FrameSurfaces checked
      // to be exactly width samples.
      ThrowIfFailed(TheEffectRenderer.ReadBackFrame(output.Pixels(), width, height));
    } else {
      // The odd lines first.
      ThrowIfFailed(RenderEffectFields(input.Pixels(), width, height, kVideoTexture, progress, type, 1));
      // true here goes with parity 1 above, and false with parity 0 below. Each pair is rendered
      // and then read back before the next field's upload.
      ThrowIfFailed(TheEffectRenderer.ReadBackField(output.Pixels(), width, height, true));
      ThrowIfFailed(RenderEffectFields(input.Pixels(), width, height, kVideoTexture, progress, type, 0));
      ThrowIfFailed(TheEffectRenderer.ReadBackField(output.Pixels(), width, height, false));
    }
  } catch (...) {
    // Any throw from the steps above lands here. The output shows the input with the device-lost
    // text, and the next frame re-creates the renderer.
    showFailure(kDeviceLostText);
    EffectRendererFailed = true;
  }
}
