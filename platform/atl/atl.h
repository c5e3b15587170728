#pragma once
// The COM server frame, everything at once, with its names usable unqualified
// as the system's code is written against them.
#include "platform/atl/CComBSTR.h"
#include "platform/atl/CComClassFactory.h"
#include "platform/atl/CComCoClass.h"
#include "platform/atl/CComModule.h"
#include "platform/atl/CComObject.h"
#include "platform/atl/CComPtr.h"
#include "platform/atl/CComVariant.h"
#include "platform/atl/CategoryMap.h"
#include "platform/atl/ComMap.h"
#include "platform/atl/IDispatchImpl.h"

using namespace ATL;  // NOLINT: the frame's names are global in the code written against it
