#pragma once
// Kids6, the style of Playset6: sweet dreams: birds, stars and counting sheep, with long soft fades.
// Its setup hook is not built yet, so Initialize fails (E_UNEXPECTED) and the
// style makes no movie; it names itself and its module renders titles and
// credits.
#include "StyleModuleIds.h"
#include "engine/GenericStyle.h"
#include "engine/frame/StyleModule.h"

class Kids6 : public CComObjectRootEx<CComSingleThreadModel>,
              public CComCoClass<Kids6, &CLSID_Kids6>,
              public style::GenericStyle {
 public:
  ZORAL_STYLE_CLASS_SCRIPT()
  ZORAL_STYLE_COM_MAP(Kids6)

  Kids6();

  // Throws NotYetBuiltError.
  void SetupStyle() override;
};
