// Playset6: the style Kids6 and its title and credits.
#include "StyleModuleIds.h"
#include "engine/frame/StyleModule.h"
#include "styles/Playset6/Kids6.h"

using Kids6Text = style::frame::TextClass<&CLSID_Kids6Text>;

CComModule _Module;

BEGIN_OBJECT_MAP(ObjectMap)
OBJECT_ENTRY(CLSID_Kids6, Kids6)
OBJECT_ENTRY(CLSID_Kids6Text, Kids6Text)
END_OBJECT_MAP()

ZORAL_STYLE_MODULE_EXPORTS(_Module, ObjectMap, LIBID_PLAYSET6Lib)
