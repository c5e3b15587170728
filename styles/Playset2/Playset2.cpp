// Playset2: the style Kids2 and its title and credits.
#include "StyleModuleIds.h"
#include "engine/frame/StyleModule.h"
#include "styles/Playset2/Kids2.h"

using Kids2Text = style::frame::TextClass<&CLSID_Kids2Text>;

CComModule _Module;

BEGIN_OBJECT_MAP(ObjectMap)
OBJECT_ENTRY(CLSID_Kids2, Kids2)
OBJECT_ENTRY(CLSID_Kids2Text, Kids2Text)
END_OBJECT_MAP()

ZORAL_STYLE_MODULE_EXPORTS(_Module, ObjectMap, LIBID_PLAYSET2Lib)
