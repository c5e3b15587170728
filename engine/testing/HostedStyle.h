#pragma once
// A style object of a test, held as a host holds it, beside the test host that
// serves it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/HostDataRef.h"
#include "host/TestHost.h"
#include "platform/atl/atl.h"
#include "platform/host/style.h"

// Creates a T as its class factory would and holds its IZRStyle in `style`;
// returns the object (null when it could not be made).
template <class T>
T* MakeStyle(ATL::CComPtr<IZRStyle>& style) {
  ATL::CComObject<T>* object = nullptr;
  EXPECT_EQ(ATL::CComObject<T>::CreateInstance(&object), S_OK);
  style = static_cast<IZRStyle*>(object);
  return object;
}

// Ends the style, then the host, which must have got back all it handed out.
inline void EndStyleThenHost(ATL::CComPtr<IZRStyle>& style, std::optional<host::TestHost>& host) {
  style.Release();
  SetHostFactory({});
  if (host) {
    EXPECT_EQ(host->Monitor().Problems(), std::vector<std::string>{});
  }
  host.reset();
}
