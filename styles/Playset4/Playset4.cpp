// Playset4: the style Kids4 and its title and credits.
#include "StyleModuleIds.h"
#include "engine/frame/StyleModule.h"
#include "styles/Playset4/Kids4.h"

using Kids4Text = style::frame::TextClass<&CLSID_Kids4Text>;

CComModule _Module;

BEGIN_OBJECT_MAP(ObjectMap)
OBJECT_ENTRY(CLSID_Kids4, Kids4)
OBJECT_ENTRY(CLSID_Kids4Text, Kids4Text)
END_OBJECT_MAP()

ZORAL_STYLE_MODULE_EXPORTS(_Module, ObjectMap, LIBID_PLAYSET4Lib)
