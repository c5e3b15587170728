#pragma once
// What Shadework publishes: its type library, its classes and their dual
// interfaces. The properties are put-only; their DISPIDs are their places in
// the tables of GPUDrivenEffects.h and GPUDrivenTransitions.h.
#include "platform/dxtrans/dxtrans.h"
#include "timeline/EffectClsids.h"

inline constexpr GUID LIBID_SHADEWORKLib = platform::Guid("{C1AC8BAA-22F7-4E9B-AFE8-871813949C01}");
// The ids the styles' effect nodes name: one declaration for both sides.
inline constexpr CLSID CLSID_GPUDrivenEffects = destl::clsids::kGPUDrivenEffects;
inline constexpr CLSID CLSID_GPUDrivenTransitions = destl::clsids::kGPUDrivenTransitions;

// GPUDrivenEffects' dual interface, after IDispatch and IDXEffect.
struct ZORAL_API IGPUDrivenEffects : IDXEffect {
  STDMETHOD(put_FxType)(BSTR newVal) = 0;
  STDMETHOD(put_FxProgress)(float newVal) = 0;
  STDMETHOD(put_WarpProgress)(float newVal) = 0;
  STDMETHOD(put_HeightMapFile)(BSTR newVal) = 0;
  STDMETHOD(put_MaxZHeight)(float newVal) = 0;
  STDMETHOD(put_BumpFileName)(BSTR newVal) = 0;
  STDMETHOD(put_CenterX)(float newVal) = 0;
  STDMETHOD(put_CenterY)(float newVal) = 0;
  STDMETHOD(put_Randomize)(LONG newVal) = 0;
  STDMETHOD(put_WavesTimeLimit)(float newVal) = 0;
  STDMETHOD(put_WavesSourceDecay)(float newVal) = 0;
  STDMETHOD(put_WavesSourceFreq)(float newVal) = 0;
  STDMETHOD(put_WavesWaveLength)(float newVal) = 0;
  STDMETHOD(put_WavesEnergyLoss)(float newVal) = 0;
  STDMETHOD(put_WavesAmplitude)(float newVal) = 0;
  STDMETHOD(put_FadeIOParam)(float newVal) = 0;
  STDMETHOD(put_HeightMapMinPoint)(float newVal) = 0;
  STDMETHOD(put_HeightMapMaxPoint)(float newVal) = 0;
};
ZORAL_DEFINE_IID(IGPUDrivenEffects, "{F53484F7-7BBB-4CB8-AD42-EE4CBB21287D}");

// GPUDrivenTransitions' dual interface, after IDispatch and IDXEffect.
struct ZORAL_API IGPUDrivenTransitions : IDXEffect {
  STDMETHOD(put_Bumpiness)(float newVal) = 0;
  STDMETHOD(put_Depth)(float newVal) = 0;
  STDMETHOD(put_TxProgress)(float newVal) = 0;
  STDMETHOD(put_RippleAmount)(float newVal) = 0;
  STDMETHOD(put_TxType)(BSTR newVal) = 0;
  STDMETHOD(put_BumpFileName)(BSTR newVal) = 0;
  STDMETHOD(put_RippleWipeAmplitude)(float newVal) = 0;
  STDMETHOD(put_RippleWipeEnergyLoss)(float newVal) = 0;
  STDMETHOD(put_RippleWipeWaveLength)(float newVal) = 0;
  STDMETHOD(put_RippleWipeSourceFrequency)(float newVal) = 0;
  STDMETHOD(put_RippleWipeSourceDecay)(float newVal) = 0;
  STDMETHOD(put_RippleWipeTimeLimit)(float newVal) = 0;
  STDMETHOD(put_Randomize)(LONG newVal) = 0;
  STDMETHOD(put_CenterX)(float newVal) = 0;
  STDMETHOD(put_CenterY)(float newVal) = 0;
};
ZORAL_DEFINE_IID(IGPUDrivenTransitions, "{9E9F621E-4485-411D-A1CE-512D41CFCEFD}");
