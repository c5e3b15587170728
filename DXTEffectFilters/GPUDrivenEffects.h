#pragma once
// GPUDrivenEffects: the DirectX Transform with one input and one output that
// renders a video effect with the process-wide EffectRenderer. The class
// holds only the effect's parameters; the editing services set them through
// IDispatch (put-only properties) and drive the progress through IDXEffect,
// and the transform base calls WorkProc once per output frame.
//
// Frames never fail towards the caller: a frame whose rendering fails shows
// its input with "Device Lost! Attempting to recover..." and raises the effect
// renderer's failure flag; the next frame re-creates the renderer first, and
// while that keeps failing every frame shows the input with "Device lost and
// attempt to recover failed, rendering can't continue!". WorkProc answers
// S_OK whatever happened, and no exception leaves it.
//
#include <cstdint>
#include <string>

#include "DXTEffectFilters/GpuTransform.h"
#include "DXTEffectFilters/ShadeworkInterfaces.h"

inline constexpr UINT kGPUDrivenEffectsScript = 103;

inline constexpr platform::atl::DispatchMember kGPUDrivenEffectsMembers[] = {
    DISP_PROPPUT(IGPUDrivenEffects, FxType, 1),
    DISP_PROPPUT(IGPUDrivenEffects, FxProgress, 2),
    DISP_PROPPUT(IGPUDrivenEffects, WarpProgress, 3),
    DISP_PROPPUT(IGPUDrivenEffects, HeightMapFile, 4),
    DISP_PROPPUT(IGPUDrivenEffects, MaxZHeight, 5),
    DISP_PROPPUT(IGPUDrivenEffects, BumpFileName, 6),
    DISP_PROPPUT(IGPUDrivenEffects, CenterX, 7),
    DISP_PROPPUT(IGPUDrivenEffects, CenterY, 8),
    DISP_PROPPUT(IGPUDrivenEffects, Randomize, 9),
    DISP_PROPPUT(IGPUDrivenEffects, WavesTimeLimit, 10),
    DISP_PROPPUT(IGPUDrivenEffects, WavesSourceDecay, 11),
    DISP_PROPPUT(IGPUDrivenEffects, WavesSourceFreq, 12),
    DISP_PROPPUT(IGPUDrivenEffects, WavesWaveLength, 13),
    DISP_PROPPUT(IGPUDrivenEffects, WavesEnergyLoss, 14),
    DISP_PROPPUT(IGPUDrivenEffects, WavesAmplitude, 15),
    DISP_PROPPUT(IGPUDrivenEffects, FadeIOParam, 16),
    DISP_PROPPUT(IGPUDrivenEffects, HeightMapMinPoint, 17),
    DISP_PROPPUT(IGPUDrivenEffects, HeightMapMaxPoint, 18),
    DISP_PROP(IGPUDrivenEffects, Progress, DISPID_DXE_PROGRESS),
    DISP_PROP(IGPUDrivenEffects, Duration, DISPID_DXE_DURATION),
};

// The effects by index (FxType): the property's name and the technique.
struct EffectKind {
  const char* fxType;
  const char* technique;
};
inline constexpr EffectKind kEffectKinds[] = {
    {"ripple_wave", "ripplewave"},   {"shape_warp", "shapewarp"},     {"many_ripple_waves", "manyripplewaves"},
    {"flag_flutter", "flagflutter"}, {"edge_detect", "edgedetect"},   {"sepia_tone", "sepiatone"},
    {"median_filter", "medianfilter"},
};

// The stored property values (the progress is the base's).
struct EffectProperties {
  std::int32_t effectType = 1;  // shape_warp
  float centreX = 0.0f;         // CenterX × 4
  float centreY = 0.0f;         // CenterY × −4
  bool centrePicked = false;
  bool randomize = false;
  float warpProgress = 0.0f;
  std::u16string heightMapFile;
  bool heightMapChanged = false;
  float maxZHeight = 0.0f;
  float heightMapMinPoint = 0.0f;
  float heightMapMaxPoint = 255.0f;
  std::u16string bumpFileName;
  float wavesAmplitude = 1.6f;
  float wavesTimeLimit = 0.5f;
  float wavesSourceDecay = 0.4f;
  float wavesSourceFreq = 8.0f;
  float wavesWaveLength = 1.0f;
  float wavesEnergyLoss = 4.0f;
  float fadeParameter = 1.0f;
};

class GPUDrivenEffects : public GpuTransform<EffectProperties>,
                         public IDispatchImpl<IGPUDrivenEffects, kGPUDrivenEffectsMembers>,
                         public CComCoClass<GPUDrivenEffects, &CLSID_GPUDrivenEffects> {
 public:
  DECLARE_REGISTRY_RESOURCEID(kGPUDrivenEffectsScript)
  DECLARE_AGGREGATABLE(GPUDrivenEffects)
  DECLARE_PROTECT_FINAL_CONSTRUCT()
  DECLARE_GET_CONTROLLING_UNKNOWN()

  BEGIN_COM_MAP(GPUDrivenEffects)
    COM_INTERFACE_ENTRY(IGPUDrivenEffects)
    COM_INTERFACE_ENTRY(IDXEffect)
    COM_INTERFACE_ENTRY2(IDispatch, IGPUDrivenEffects)
    COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, marshaler_.p)
    COM_INTERFACE_ENTRY_CHAIN(CDXBaseNTo1)
  END_COM_MAP()

  BEGIN_CATEGORY_MAP(GPUDrivenEffects)
    IMPLEMENTED_CATEGORY(CATID_DXImageTransform)
    IMPLEMENTED_CATEGORY(CATID_DXAuthoringTransform)
  END_CATEGORY_MAP()

  HRESULT FinalConstruct();
  void FinalRelease() { marshaler_.Release(); }

  DECLARE_IDXEFFECT_METHODS(0)

  // IGPUDrivenEffects: every put stores its value and answers S_OK.
  STDMETHOD(put_FxType)(BSTR newVal) override;
  STDMETHOD(put_FxProgress)(float newVal) override;
  STDMETHOD(put_WarpProgress)(float newVal) override;
  STDMETHOD(put_HeightMapFile)(BSTR newVal) override;
  STDMETHOD(put_MaxZHeight)(float newVal) override;
  STDMETHOD(put_BumpFileName)(BSTR newVal) override;
  STDMETHOD(put_CenterX)(float newVal) override;
  STDMETHOD(put_CenterY)(float newVal) override;
  STDMETHOD(put_Randomize)(LONG newVal) override;
  STDMETHOD(put_WavesTimeLimit)(float newVal) override;
  STDMETHOD(put_WavesSourceDecay)(float newVal) override;
  STDMETHOD(put_WavesSourceFreq)(float newVal) override;
  STDMETHOD(put_WavesWaveLength)(float newVal) override;
  STDMETHOD(put_WavesEnergyLoss)(float newVal) override;
  STDMETHOD(put_WavesAmplitude)(float newVal) override;
  STDMETHOD(put_FadeIOParam)(float newVal) override;
  STDMETHOD(put_HeightMapMinPoint)(float newVal) override;
  STDMETHOD(put_HeightMapMaxPoint)(float newVal) override;

  // The frame's steps (under RenderLock). Both renders answer S_OK or E_FAIL.
  HRESULT RenderEffect(const std::uint32_t* pixels, std::int32_t width, std::int32_t height, std::string parameter,
                       float progress, std::int32_t effectType);
  HRESULT RenderEffectFields(const std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                             std::string parameter, float progress, std::int32_t effectType, std::int32_t parity);
  void PickRandomCentre();
  static void DrawErrorText(FrameImage& output, const char16_t* text, std::int32_t width, std::int32_t height) {
    DrawOverlayText(output, text, width, height);
  }

 private:
  void RenderFrame(const CDXTWorkInfoNTo1& WI) override;
  bool LoadHeightMap(const EffectProperties& properties);
  // Uploads (the whole frame, or the field of `parity`) and renders.
  HRESULT Render(const std::uint32_t* pixels, std::int32_t width, std::int32_t height, const std::string& parameter,
                 float progress, std::int32_t effectType, const std::int32_t* parity);
};
