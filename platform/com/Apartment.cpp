#include "platform/com/Apartment.h"

#include <atomic>

#include "platform/com/com.h"

namespace {

std::atomic<int> threadsInMta{0};

// The calling thread's entries into COM. A thread that ends without leaving the
// multithreaded apartment leaves it then.
struct ThreadApartment {
  int entries = 0;
  DWORD model = COINIT_APARTMENTTHREADED;
  ~ThreadApartment() {
    if (entries > 0 && model == COINIT_MULTITHREADED) --threadsInMta;
  }
};
thread_local ThreadApartment apartment;

}  // namespace

namespace platform::com {

bool ThreadUsesCom() { return apartment.entries > 0 || threadsInMta > 0; }

}  // namespace platform::com

HRESULT CoInitialize(void* reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

HRESULT CoInitializeEx(void*, DWORD coinit) {
  // Only the apartment bit counts; the other flags tune what does not exist here.
  DWORD model = coinit & COINIT_APARTMENTTHREADED;
  if (apartment.entries > 0) {
    if (model != apartment.model) return RPC_E_CHANGED_MODE;
    ++apartment.entries;
    return S_FALSE;
  }
  apartment.model = model;
  apartment.entries = 1;
  if (model == COINIT_MULTITHREADED) ++threadsInMta;
  return S_OK;
}

void CoUninitialize() {
  if (apartment.entries == 0) return;
  if (--apartment.entries == 0 && apartment.model == COINIT_MULTITHREADED) --threadsInMta;
}
