#pragma once
// The one place where the engine's exceptions become HRESULTs: every COM method
// whose work can throw runs it through ComBoundary.
//
//   STDMETHODIMP Style::ConstructZoral(IZRAppInfo* app, IAMTimeline*) {
//     return ComBoundary([&] { construct(app); });
//   }
#include <type_traits>
#include <utility>

#include "engine/Exceptions.h"
#include "platform/base/hresult.h"

// Runs `work`: S_OK when it returns (or the HRESULT it returns); S_FALSE for a
// cancelled construction, E_OUTOFMEMORY when scratch space ran out,
// E_INVALIDARG for host data that no construction can use, E_UNEXPECTED for any
// other exception.
template <class Work>
HRESULT ComBoundary(Work&& work) noexcept {
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<Work>>) {
      std::forward<Work>(work)();
      return S_OK;
    } else {
      return std::forward<Work>(work)();
    }
  } catch (const CancelException&) {
    return S_FALSE;
  } catch (const InsufficientDiskSpaceError&) {
    return E_OUTOFMEMORY;
  } catch (const InvalidHostDataError&) {
    return E_INVALIDARG;
  } catch (...) {
    return E_UNEXPECTED;
  }
}
