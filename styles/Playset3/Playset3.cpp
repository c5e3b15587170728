// Playset3: the style Kids3 and its title and credits.
#include "StyleModuleIds.h"
#include "engine/frame/StyleModule.h"
#include "styles/Playset3/Kids3.h"

using Kids3Text = style::frame::TextClass<&CLSID_Kids3Text>;

CComModule _Module;

BEGIN_OBJECT_MAP(ObjectMap)
OBJECT_ENTRY(CLSID_Kids3, Kids3)
OBJECT_ENTRY(CLSID_Kids3Text, Kids3Text)
END_OBJECT_MAP()

ZORAL_STYLE_MODULE_EXPORTS(_Module, ObjectMap, LIBID_PLAYSET3Lib)
