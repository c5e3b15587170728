// Playset5: the style Kids5 and its title and credits.
#include "StyleModuleIds.h"
#include "engine/frame/StyleModule.h"
#include "styles/Playset5/Kids5.h"

using Kids5Text = style::frame::TextClass<&CLSID_Kids5Text>;

CComModule _Module;

BEGIN_OBJECT_MAP(ObjectMap)
OBJECT_ENTRY(CLSID_Kids5, Kids5)
OBJECT_ENTRY(CLSID_Kids5Text, Kids5Text)
END_OBJECT_MAP()

ZORAL_STYLE_MODULE_EXPORTS(_Module, ObjectMap, LIBID_PLAYSET5Lib)
