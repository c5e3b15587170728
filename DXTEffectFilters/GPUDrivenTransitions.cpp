// GPUDrivenTransitions: the transition transform's properties and its frame
// road.
#include "DXTEffectFilters/GPUDrivenTransitions.h"

#include <memory>
#include <optional>

#include "DXTEffectFilters/FrameSurfaces.h"
#include "DXTEffectFilters/GPUFault.h"
#include "DXTEffectFilters/ShadeworkModule.h"

namespace {

// The enumerators are the indices of kTransitionKinds. RenderTransition's switch chooses the
// parameter setter by them and then reads the technique at the same index, so the enum and the
// table must keep the same order.
enum TransitionType : std::int32_t { HorizontalFlip, VerticalFlip, RippleDissolve, WateryDissolve, RippleWipe };
// The colour the target is cleared to before a transition is drawn.
constexpr std::uint16_t kClearRed = 214, kClearGreen = 214, kClearBlue = 222;

}  // namespace

// A new instance lowers the renderer-wide bump-pending flag.
HRESULT GPUDrivenTransitions::FinalConstruct() {
  // The bump-pending flag is lowered only when construction succeeded. After a successful
  // construction, a name put earlier on another instance is not loaded by any frame until
  // BumpFileName is put again.
  const HRESULT hr = Construct(2, GetControllingUnknown());
  if (SUCCEEDED(hr)) TheTransitionRenderer.LowerBumpPending();
  return hr;
}

STDMETHODIMP GPUDrivenTransitions::put_Bumpiness(float newVal) { return Store(&TransitionProperties::bumpiness, newVal); }
STDMETHODIMP GPUDrivenTransitions::put_Depth(float newVal) { return Store(&TransitionProperties::depth, newVal); }

// Writes the progress directly: no range check and no new generation.
STDMETHODIMP GPUDrivenTransitions::put_TxProgress(float newVal) {
  // m_Progress is written without put_Progress's range check, so a value such as 1.5 reaches the
  // shader's progress as it stands.
  m_Progress = newVal;
  return S_OK;
}

STDMETHODIMP GPUDrivenTransitions::put_RippleAmount(float newVal) {
  return Store(&TransitionProperties::rippleAmount, newVal);
}

STDMETHODIMP GPUDrivenTransitions::put_TxType(BSTR newVal) {
  // Names match without regard to case, so "HORIZONTAL_FLIP" gives 0. A leading space, a hyphen,
  // an empty name or a null BSTR gives a negative index and keeps the stored type.
  const std::int32_t index = KindIndex(newVal, kTransitionKinds, &TransitionKind::txType);
  if (index < 0) return S_OK;  // unknown names change nothing
  return Store(&TransitionProperties::transitionType, index);
}

// The next watery dissolve frame of any instance reloads the bump map, from
// that instance's own name.
STDMETHODIMP GPUDrivenTransitions::put_BumpFileName(BSTR newVal) {
  // The result of Store is not returned. The flag is raised regardless, so the next watery
  // dissolve frame loads this name, and a failed load is not tried again until the next put.
  Store(&TransitionProperties::bumpFileName, TextOf(newVal));
  TheTransitionRenderer.RaiseBumpPending();
  return S_OK;
}

STDMETHODIMP GPUDrivenTransitions::put_RippleWipeAmplitude(float newVal) {
  return Store(&TransitionProperties::wipeAmplitude, newVal);
}
STDMETHODIMP GPUDrivenTransitions::put_RippleWipeEnergyLoss(float newVal) {
  return Store(&TransitionProperties::wipeEnergyLoss, newVal);
}
STDMETHODIMP GPUDrivenTransitions::put_RippleWipeWaveLength(float newVal) {
  return Store(&TransitionProperties::wipeWaveLength, newVal);
}
STDMETHODIMP GPUDrivenTransitions::put_RippleWipeSourceFrequency(float newVal) {
  return Store(&TransitionProperties::wipeSourceFrequency, newVal);
}
STDMETHODIMP GPUDrivenTransitions::put_RippleWipeSourceDecay(float newVal) {
  return Store(&TransitionProperties::wipeSourceDecay, newVal);
}
STDMETHODIMP GPUDrivenTransitions::put_RippleWipeTimeLimit(float newVal) {
  return Store(&TransitionProperties::wipeTimeLimit, newVal);
}
STDMETHODIMP GPUDrivenTransitions::put_Randomize(LONG newVal) {
  // Only exactly 1 turns randomizing on; 2 or -1 store false.
  return Store(&TransitionProperties::randomize, newVal == 1);
}
// Example: CenterX 0.25 is stored as centreX 1.0, and CenterY 0.25 as centreY -1.0, with the sign
// flipped.
STDMETHODIMP GPUDrivenTransitions::put_CenterX(float newVal) { return Store(&TransitionProperties::centreX, newVal * 4); }
STDMETHODIMP GPUDrivenTransitions::put_CenterY(float newVal) {
  return Store(&TransitionProperties::centreY, newVal * -4);
}

void GPUDrivenTransitions::PickRandomCentre() { PickCentre(TheTransitionRenderer); }

HRESULT GPUDrivenTransitions::RenderTransition(const std::uint32_t* pixelsA, std::int32_t widthA,
                                               std::int32_t heightA, std::string textureA,
                                               const std::uint32_t* pixelsB, std::int32_t widthB,
                                               std::int32_t heightB, std::string textureB,
                                               std::int32_t transitionType, float progress,
                                               std::u16string bumpFileName) {
  try {
    TransitionRenderer& renderer = TheTransitionRenderer;
    ThrowIfFailed(renderer.UploadFrames(pixelsA, widthA, heightA, std::addressof(renderer.TextureA()), textureA));
    ThrowIfFailed(renderer.UploadFrames(pixelsB, widthB, heightB, std::addressof(renderer.TextureB()), textureB));
    // The aspect comes from A alone. For 32 x 24 it is 1.333..., and it later scales centreX for
    // both ripple cases.
    const float aspect = static_cast<float>(widthA) / static_cast<float>(heightA);
    // p refers to frame_ and is not a copy, so centre values read after PickRandomCentre are read
    // at the time of the call.
    const TransitionProperties& p = frame_;
    switch (transitionType) {
      case HorizontalFlip:
        ThrowIfFailed(renderer.SetHorizontalFlipParams(progress, aspect));
        break;
      case VerticalFlip:
        ThrowIfFailed(renderer.SetVerticalFlipParams(progress, aspect));
        break;
      case RippleDissolve:
        // The centre is drawn before it is read. The tests show it drawn once per instance while
        // Randomize is 1, and then kept.
        PickRandomCentre();
        ThrowIfFailed(renderer.SetRippleDissolveParams(progress, aspect, widthA, heightA, p.centreX * aspect,
                                                       p.centreY, p.rippleAmount));
        break;
      case WateryDissolve: {
        // The name is passed on every frame, but the tests show a bump map loaded only while the
        // renderer's bump-pending flag is raised.
        const std::string bumpFile = renderer.Converter().ToNarrow(bumpFileName);
        ThrowIfFailed(renderer.SetWateryDissolveParams(aspect, widthA, heightA, p.depth, p.bumpiness,
                                                       p.rippleAmount, progress, bumpFile));
        break;
      }
      case RippleWipe:
        PickRandomCentre();
        ThrowIfFailed(renderer.SetRippleWipeParams(aspect, progress, p.centreX * aspect, p.centreY,
                                                   p.wipeAmplitude, p.wipeTimeLimit, p.wipeSourceDecay,
                                                   p.wipeSourceFrequency, p.wipeWaveLength, p.wipeEnergyLoss));
        break;
      default:
        return S_OK;  // uploaded, nothing rendered
    }
    // Only types 0 to 4 reach this call, because the default case has already returned, so the
    // table index stays in range. Both flips share the flipTx technique.
    ThrowIfFailed(
        renderer.RenderSinglePass(kTransitionKinds[transitionType].technique, kClearRed, kClearGreen, kClearBlue));
    return S_OK;
  } catch (...) {
    // ThrowIfFailed turns any failed HRESULT above into an exception, so a failed upload,
    // parameter step or render ends here as E_FAIL.
    return E_FAIL;
  }
}

void GPUDrivenTransitions::RenderFrame(const CDXTWorkInfoNTo1& WI) {
  std::optional<FrameSurfaces> surfaces;  // released after the lock
  RenderLockGuard lock;
  // With only A there is nothing to turn into, and the renderer is not touched.
  const bool haveB = HaveInput(1);
  // Re-creation is tried at the start of each two-input frame while the flag is raised, before any
  // surface is opened. If re-creation fails, the flag stays raised and this frame shows the
  // unrecoverable text.
  if (haveB && TransitionRendererFailed && RecreateRenderer(TheTransitionRenderer, kTransitionSource))
    TransitionRendererFailed = false;

  // A surface that cannot be locked, or whose rows are not the frame's, ends
  // the frame at once; so does an empty frame.
  surfaces.emplace(WI, std::initializer_list<IDXSurface*>{InputSurface(0), InputSurface(1)}, OutputSurface());
  if (!surfaces->Opened() || !surfaces->Input(0)) return;
  const std::int32_t width = surfaces->Width(), height = surfaces->Height();
  FrameImage& a = *surfaces->Input(0);
  FrameImage& output = surfaces->Output();
  currentOutput_ = &output;
  if (!haveB) {
    CopyFrame(a, output);
    return;
  }
  FrameImage& b = *surfaces->Input(1);

  // The properties are copied once per frame, so puts made on another thread during the frame do
  // not change the values RenderTransition reads.
  frame_ = Properties();
  auto showFailure = [&](const char16_t* text) {
    CopyFrame(a, output);
    DrawErrorText(output, text, width, height);
  };
  // Reached when the re-creation above failed; nothing is rendered.
  if (TransitionRendererFailed) {
    showFailure(kUnrecoverableText);
    return;
  }
  try {
    ThrowIfFailed(RenderTransition(a.Pixels(), width, height, kTextureAParameter, b.Pixels(), width, height,
                                   kTextureBParameter, frame_.transitionType, GetEffectProgress(),
                                   frame_.bumpFileName));
    // The frame is read back only after the transition rendered. A failure in either step shows A
    // with the device-lost text and raises the flag, so the next two-input frame re-creates the
    // renderer first.
    ThrowIfFailed(TheTransitionRenderer.ReadBackFrame(output.Pixels(), width, height));
  } catch (...) {
    showFailure(kDeviceLostText);
    TransitionRendererFailed = true;
  }
}
