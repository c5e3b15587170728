#pragma once
// Everything a style module sees of its host: the COM interfaces, the data
// processors, and the type library's records and enumerations.
#include "platform/host/dataprocessors.h"
#include "platform/host/hostcom.h"
#include "platform/host/records.h"
