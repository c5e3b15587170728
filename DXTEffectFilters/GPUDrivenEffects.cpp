// GPUDrivenEffects: the effect transform's properties and its frame road.
#include "DXTEffectFilters/GPUDrivenEffects.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "DXTEffectFilters/GPUFault.h"
#include "DXTEffectFilters/ShadeworkModule.h"
#include "DXTEffectFilters/SurfaceBuffer.h"
#include "platform/crt/crt.h"
#include "platform/win32/codepage.h"

using namespace Gdiplus;

namespace {

constexpr char kVideoTexture[] = "videoTexture";
constexpr std::int32_t kEffectCount = static_cast<std::int32_t>(std::size(kEffectKinds));
enum EffectType : std::int32_t { RippleWave, ShapeWarp, ManyRippleWaves, FlagFlutter, EdgeDetect, SepiaTone, MedianFilter };

std::u16string TextOf(BSTR text) { return text ? std::u16string(text, SysStringLen(text)) : std::u16string(); }

// The effect index of an FxType name, lower-cased in the ANSI code page; -1
// for a name that matches none.
std::int32_t EffectIndex(BSTR name) {
  const StringUtil converter;
  std::string narrow = converter.ToNarrow(TextOf(name));
  CharLowerA(narrow.data());
  const std::u16string lowered = converter.ToWide(narrow);
  for (std::int32_t i = 0; i < kEffectCount; ++i) {
    std::u16string entry;
    NarrowToWide(entry, kEffectKinds[i].fxType);
    if (lowered == entry) return i;
  }
  return -1;
}

void CopyFrame(const FrameImage& input, FrameImage& output) {
  std::memcpy(output.Pixels(), input.Pixels(),
              static_cast<std::size_t>(output.Width()) * static_cast<std::size_t>(output.Height()) * 4);
}

}  // namespace

HRESULT GPUDrivenEffects::FinalConstruct() {
  m_ulMaxInputs = 1;
  m_ulNumInRequired = 1;
  m_dwOptionFlags = DXBOF_SAME_SIZE_INPUTS | DXBOF_CENTER_INPUTS;
  m_ulMaxImageBands = 1;
  const HRESULT hr = CoCreateFreeThreadedMarshaler(GetControllingUnknown(), &marshaler_);
  if (FAILED(hr)) return hr;
  std::lock_guard lock(propertiesLock_);
  properties_ = EffectProperties{};
  return S_OK;
}

EffectProperties GPUDrivenEffects::Properties() const {
  std::lock_guard lock(propertiesLock_);
  return properties_;
}

template <class T>
HRESULT GPUDrivenEffects::Store(T EffectProperties::*field, T value) {
  std::lock_guard lock(propertiesLock_);
  properties_.*field = value;
  return S_OK;
}

STDMETHODIMP GPUDrivenEffects::put_FxType(BSTR newVal) {
  const std::int32_t index = EffectIndex(newVal);
  if (index < 0) return S_OK;  // unknown names change nothing
  return Store(&EffectProperties::effectType, index);
}

// Writes the progress directly: no range check and no new generation.
STDMETHODIMP GPUDrivenEffects::put_FxProgress(float newVal) {
  m_Progress = newVal;
  return S_OK;
}

STDMETHODIMP GPUDrivenEffects::put_WarpProgress(float newVal) { return Store(&EffectProperties::warpProgress, newVal); }

STDMETHODIMP GPUDrivenEffects::put_HeightMapFile(BSTR newVal) {
  {
    std::lock_guard lock(propertiesLock_);
    properties_.heightMapFile = TextOf(newVal);
    properties_.heightMapChanged = true;
  }
  TheEffectRenderer.RaiseHeightMapPending();
  return S_OK;
}

STDMETHODIMP GPUDrivenEffects::put_MaxZHeight(float newVal) { return Store(&EffectProperties::maxZHeight, newVal); }
STDMETHODIMP GPUDrivenEffects::put_BumpFileName(BSTR newVal) {
  return Store(&EffectProperties::bumpFileName, TextOf(newVal));
}
STDMETHODIMP GPUDrivenEffects::put_CenterX(float newVal) { return Store(&EffectProperties::centreX, newVal * 4); }
STDMETHODIMP GPUDrivenEffects::put_CenterY(float newVal) { return Store(&EffectProperties::centreY, newVal * -4); }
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

void GPUDrivenEffects::PickRandomCentre() {
  std::lock_guard lock(propertiesLock_);
  if (!properties_.centrePicked && properties_.randomize) {
    const float ex = TheEffectRenderer.GridExtentX();
    const float ey = TheEffectRenderer.GridExtentY();
    const float r1 = static_cast<float>(rand()) / 32767.0f;
    const float r2 = static_cast<float>(rand()) / 32767.0f;
    properties_.centreX = r1 * (2.0f / 3.0f) * ex - ex / 3.0f;
    properties_.centreY = r2 * (2.0f / 3.0f) * ey - ey / 3.0f;
    properties_.centrePicked = true;
  }
  frame_.centreX = properties_.centreX;
  frame_.centreY = properties_.centreY;
}

void GPUDrivenEffects::DrawErrorText(FrameImage& output, const char16_t* text, std::int32_t width,
                                     std::int32_t height) {
  GpFontFamily* family = nullptr;
  GpFont* font = nullptr;
  GpSolidFill* brush = nullptr;
  GdipCreateFontFamilyFromName(u"Arial", nullptr, &family);
  const auto points = 6 * (static_cast<std::int64_t>(width) * height / (320 * 240));
  GdipCreateFont(family, static_cast<REAL>(points), FontStyleBold, UnitPoint, &font);
  const RectF layout(0.1f * static_cast<REAL>(width), 0.1f * static_cast<REAL>(height),
                     0.9f * static_cast<REAL>(width), 0.9f * static_cast<REAL>(height));
  GdipCreateSolidFill(0xFF00FF00, &brush);
  // A failure only becomes the graphics' last status: the frame keeps its copy.
  GdipDrawString(output.Graphics(), text, -1, font, &layout, nullptr, brush);
  if (brush) GdipDeleteBrush(brush);
  if (font) GdipDeleteFont(font);
  if (family) GdipDeleteFontFamily(family);
}

HRESULT GPUDrivenEffects::Render(const std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                                 const std::string& parameter, float progress, std::int32_t effectType,
                                 const std::int32_t* parity) {
  try {
    EffectRenderer& renderer = TheEffectRenderer;
    if (parity)
      ThrowIfFailed(renderer.UploadField(pixels, width, height, std::addressof(renderer.VideoTexture()), parameter, *parity != 0));
    else
      ThrowIfFailed(renderer.UploadFrame(pixels, width, height, std::addressof(renderer.VideoTexture()), parameter));
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const EffectProperties& p = frame_;
    switch (effectType) {
      case RippleWave:
        PickRandomCentre();
        ThrowIfFailed(renderer.SetRippleWaveParams(aspect, progress, p.centreX * aspect, p.centreY));
        ThrowIfFailed(renderer.RenderSinglePass(kEffectKinds[RippleWave].technique, 214, 214, 222));
        break;
      case ShapeWarp:
        ThrowIfFailed(renderer.SetShapeWarpParams(aspect, progress, p.warpProgress));
        ThrowIfFailed(renderer.RenderSinglePass(kEffectKinds[ShapeWarp].technique, 214, 214, 222));
        break;
      case ManyRippleWaves:
        PickRandomCentre();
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
        ThrowIfFailed(renderer.RenderMultiPass(kEffectKinds[MedianFilter].technique));
        break;
      default:
        break;  // uploaded, nothing rendered
    }
    if (parity && *parity != InterlacedSeen) LastFieldProgress = progress;  // after the second field
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT GPUDrivenEffects::RenderEffect(const std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                                       std::string parameter, float progress, std::int32_t effectType) {
  return Render(pixels, width, height, parameter, progress, effectType, nullptr);
}

HRESULT GPUDrivenEffects::RenderEffectFields(const std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                                             std::string parameter, float progress, std::int32_t effectType,
                                             std::int32_t parity) {
  return Render(pixels, width, height, parameter, progress, effectType, &parity);
}

// Loads a newly set height map into the shared grid. False when loading
// failed; the object's changed flag then stays, so the next frame tries again.
bool GPUDrivenEffects::LoadHeightMap(const EffectProperties& properties) {
  if (!properties.heightMapChanged) return true;
  if (!properties.heightMapFile.empty()) {
    const std::string name = TheEffectRenderer.Converter().ToNarrow(properties.heightMapFile);
    if (FAILED(TheEffectRenderer.ApplyHeightMap(name, properties.maxZHeight, properties.heightMapMinPoint,
                                                properties.heightMapMaxPoint)))
      return false;
  }
  std::lock_guard lock(propertiesLock_);
  // A name put while this frame loaded the previous one stays pending.
  if (properties_.heightMapFile == properties.heightMapFile) properties_.heightMapChanged = false;
  return true;
}

void GPUDrivenEffects::RenderFrame(const CDXTWorkInfoNTo1& WI) {
  std::optional<SurfaceBuffer> input, output;
  std::optional<FrameImage> inputImage, outputImage;
  RenderLockGuard lock;

  if (EffectRendererFailed) {
    try {
      TheEffectRenderer.ReleaseResources();
      TheEffectRenderer.ReleaseDeviceAndEffect(false);
      if (SUCCEEDED(TheEffectRenderer.Initialize(kEffectSource, false))) EffectRendererFailed = false;
    } catch (...) {
      // stays failed
    }
  }

  RECT bounds;
  WI.OutputBnds.GetXYRect(bounds);
  const std::int32_t width = bounds.right - bounds.left;
  const std::int32_t height = bounds.bottom - bounds.top;
  input.emplace(InputSurface(0), false);
  output.emplace(OutputSurface(), true);
  // A surface that cannot be locked, or whose rows are not the frame's, ends
  // the frame at once; so does an empty frame.
  if (!input->Pixels() || !output->Pixels() || width <= 0 || height <= 0) return;
  if (input->Width() != width || output->Width() != width || input->Height() < height || output->Height() < height)
    return;
  inputImage.emplace(input->Pixels(), width, height, width);
  inputImage->AttachGdiplus();
  outputImage.emplace(output->Pixels(), width, height, width);
  outputImage->AttachGdiplus();
  currentOutput_ = &*outputImage;

  const bool fieldMode = IsInterlacedFrameSize(width, height);
  if (fieldMode) InterlacedSeen = 1;
  frame_ = Properties();

  auto showFailure = [&](const char16_t* text) {
    CopyFrame(*inputImage, *outputImage);
    DrawErrorText(*outputImage, text, width, height);
  };
  if (!LoadHeightMap(frame_)) {
    showFailure(kDeviceLostText);
    EffectRendererFailed = true;
    return;
  }
  if (EffectRendererFailed) {
    showFailure(kUnrecoverableText);
    return;
  }
  try {
    const float progress = GetEffectProgress();
    const std::int32_t type = frame_.effectType;
    if (!fieldMode) {
      ThrowIfFailed(RenderEffect(input->Pixels(), width, height, kVideoTexture, progress, type));
      ThrowIfFailed(TheEffectRenderer.ReadBackFrame(output->Pixels(), width, height));
    } else {
      // The odd lines first.
      ThrowIfFailed(RenderEffectFields(input->Pixels(), width, height, kVideoTexture, progress, type, 1));
      ThrowIfFailed(TheEffectRenderer.ReadBackField(output->Pixels(), width, height, true));
      ThrowIfFailed(RenderEffectFields(input->Pixels(), width, height, kVideoTexture, progress, type, 0));
      ThrowIfFailed(TheEffectRenderer.ReadBackField(output->Pixels(), width, height, false));
    }
  } catch (...) {
    showFailure(kDeviceLostText);
    EffectRendererFailed = true;
  }
}

HRESULT GPUDrivenEffects::WorkProc(const CDXTWorkInfoNTo1& WI, BOOL*) {
  try {
    RenderFrame(WI);
  } catch (...) {
    // Nothing leaves a frame; the lock is released by its guard.
  }
  currentOutput_ = nullptr;
  return S_OK;
}
