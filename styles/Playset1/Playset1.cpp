// Playset1: the style Kids1 and its title and credits.
#include "StyleModuleIds.h"
#include "engine/frame/StyleModule.h"
#include "styles/Playset1/Kids1.h"

using Kids1Text = style::frame::TextClass<&CLSID_Kids1Text>;

CComModule _Module;

BEGIN_OBJECT_MAP(ObjectMap)
OBJECT_ENTRY(CLSID_Kids1, Kids1)
OBJECT_ENTRY(CLSID_Kids1Text, Kids1Text)
END_OBJECT_MAP()

ZORAL_STYLE_MODULE_EXPORTS(_Module, ObjectMap, LIBID_PLAYSET1Lib)
