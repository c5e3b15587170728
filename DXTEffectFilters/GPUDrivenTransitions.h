#pragma once
// GPUDrivenTransitions: the DirectX Transform with two inputs, A (the outgoing
// clip) and B (the incoming one), and one output that renders a transition
// with the process-wide TransitionRenderer. The class holds only the
// transition's parameters; the editing services set them through IDispatch
// (put-only properties) and drive the progress through IDXEffect, and the
// transform base calls WorkProc once per output frame, always as a whole
// frame (transitions have no field mode).
//
// Frames never fail towards the caller: a frame whose rendering fails shows A
// with "Device Lost! Attempting to recover..." and raises the transition
// renderer's failure flag; the next transition frame re-creates that renderer
// first (the effect renderer is left alone), and while that keeps failing
// every frame shows A with "Device lost and attempt to recover failed,
// rendering can't continue!". A frame with only A connected shows A as it is.
// WorkProc answers S_OK whatever happened, and no exception leaves it.
//
// The instance keeps GDI+ started while it lives (GpuTransform), so its frame
// images and overlay work without an effect instance.
#include <cstdint>
#include <string>

#include "DXTEffectFilters/GpuTransform.h"
#include "DXTEffectFilters/ShadeworkInterfaces.h"

inline constexpr UINT kGPUDrivenTransitionsScript = 101;

inline constexpr platform::atl::DispatchMember kGPUDrivenTransitionsMembers[] = {
    DISP_PROPPUT(IGPUDrivenTransitions, Bumpiness, 1),
    DISP_PROPPUT(IGPUDrivenTransitions, Depth, 2),
    DISP_PROPPUT(IGPUDrivenTransitions, TxProgress, 3),
    DISP_PROPPUT(IGPUDrivenTransitions, RippleAmount, 4),
    DISP_PROPPUT(IGPUDrivenTransitions, TxType, 5),
    DISP_PROPPUT(IGPUDrivenTransitions, BumpFileName, 6),
    DISP_PROPPUT(IGPUDrivenTransitions, RippleWipeAmplitude, 7),
    DISP_PROPPUT(IGPUDrivenTransitions, RippleWipeEnergyLoss, 8),
    DISP_PROPPUT(IGPUDrivenTransitions, RippleWipeWaveLength, 9),
    DISP_PROPPUT(IGPUDrivenTransitions, RippleWipeSourceFrequency, 10),
    DISP_PROPPUT(IGPUDrivenTransitions, RippleWipeSourceDecay, 11),
    DISP_PROPPUT(IGPUDrivenTransitions, RippleWipeTimeLimit, 12),
    DISP_PROPPUT(IGPUDrivenTransitions, Randomize, 13),
    DISP_PROPPUT(IGPUDrivenTransitions, CenterX, 14),
    DISP_PROPPUT(IGPUDrivenTransitions, CenterY, 15),
    DISP_PROP(IGPUDrivenTransitions, Progress, DISPID_DXE_PROGRESS),
    DISP_PROP(IGPUDrivenTransitions, Duration, DISPID_DXE_DURATION),
};

// The transitions by index (TxType): the property's name and the technique.
struct TransitionKind {
  const char* txType;
  const char* technique;
};
inline constexpr TransitionKind kTransitionKinds[] = {
    {"horizontal_flip", "flipTx"}, {"vertical_flip", "flipTx"},   {"ripple_dissolve", "ripple"},
    {"watery_dissolve", "waterydissolve"}, {"ripple_wipe", "ripplewipe"},
};

inline constexpr char kTextureAParameter[] = "videoTextureA";
inline constexpr char kTextureBParameter[] = "videoTextureB";

// The stored property values (the progress is the base's).
struct TransitionProperties {
  std::int32_t transitionType = 1;  // vertical_flip
  float bumpiness = 0.3f;
  float depth = 1.0f;
  float rippleAmount = 0.5f;
  std::u16string bumpFileName;  // absent reads as empty
  float wipeAmplitude = 1.6f;
  float wipeTimeLimit = 0.5f;
  float wipeSourceDecay = 0.4f;
  float wipeSourceFrequency = 8.0f;
  float wipeWaveLength = 1.0f;
  float wipeEnergyLoss = 4.0f;
  float centreX = 0.0f;  // CenterX × 4
  float centreY = 0.0f;  // CenterY × −4
  bool centrePicked = false;
  bool randomize = false;
};

class GPUDrivenTransitions : public GpuTransform<TransitionProperties>,
                             public IDispatchImpl<IGPUDrivenTransitions, kGPUDrivenTransitionsMembers>,
                             public CComCoClass<GPUDrivenTransitions, &CLSID_GPUDrivenTransitions> {
 public:
  DECLARE_REGISTRY_RESOURCEID(kGPUDrivenTransitionsScript)
  DECLARE_AGGREGATABLE(GPUDrivenTransitions)
  DECLARE_PROTECT_FINAL_CONSTRUCT()
  DECLARE_GET_CONTROLLING_UNKNOWN()

  BEGIN_COM_MAP(GPUDrivenTransitions)
    COM_INTERFACE_ENTRY(IGPUDrivenTransitions)
    COM_INTERFACE_ENTRY(IDXEffect)
    COM_INTERFACE_ENTRY2(IDispatch, IGPUDrivenTransitions)
    COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, marshaler_.p)
    COM_INTERFACE_ENTRY_CHAIN(CDXBaseNTo1)
  END_COM_MAP()

  BEGIN_CATEGORY_MAP(GPUDrivenTransitions)
    IMPLEMENTED_CATEGORY(CATID_DXImageTransform)
    IMPLEMENTED_CATEGORY(CATID_DXAuthoringTransform)
  END_CATEGORY_MAP()

  HRESULT FinalConstruct();
  void FinalRelease() { marshaler_.Release(); }

  DECLARE_IDXEFFECT_METHODS(0)

  // IGPUDrivenTransitions: every put stores its value and answers S_OK.
  STDMETHOD(put_Bumpiness)(float newVal) override;
  STDMETHOD(put_Depth)(float newVal) override;
  STDMETHOD(put_TxProgress)(float newVal) override;
  STDMETHOD(put_RippleAmount)(float newVal) override;
  STDMETHOD(put_TxType)(BSTR newVal) override;
  STDMETHOD(put_BumpFileName)(BSTR newVal) override;
  STDMETHOD(put_RippleWipeAmplitude)(float newVal) override;
  STDMETHOD(put_RippleWipeEnergyLoss)(float newVal) override;
  STDMETHOD(put_RippleWipeWaveLength)(float newVal) override;
  STDMETHOD(put_RippleWipeSourceFrequency)(float newVal) override;
  STDMETHOD(put_RippleWipeSourceDecay)(float newVal) override;
  STDMETHOD(put_RippleWipeTimeLimit)(float newVal) override;
  STDMETHOD(put_Randomize)(LONG newVal) override;
  STDMETHOD(put_CenterX)(float newVal) override;
  STDMETHOD(put_CenterY)(float newVal) override;

  // The frame's steps (under RenderLock). The render uploads both frames and
  // renders the transition of `transitionType` (nothing for a type outside
  // the table); S_OK, or E_FAIL when any step failed.
  HRESULT RenderTransition(const std::uint32_t* pixelsA, std::int32_t widthA, std::int32_t heightA,
                           std::string textureA, const std::uint32_t* pixelsB, std::int32_t widthB,
                           std::int32_t heightB, std::string textureB, std::int32_t transitionType, float progress,
                           std::u16string bumpFileName);
  void PickRandomCentre();
  static void DrawErrorText(FrameImage& output, const char16_t* text, std::int32_t width, std::int32_t height) {
    DrawOverlayText(output, text, width, height);
  }

 private:
  void RenderFrame(const CDXTWorkInfoNTo1& WI) override;
};
