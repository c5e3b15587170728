#pragma once
// Kids1, the style of Playset1: bubbles, fish and dolphins under the sea, with rippling wipes.
// Its setup hook is not built yet, so Initialize fails (E_UNEXPECTED) and the
// style makes no movie; it names itself and its module renders titles and
// credits.
#include "StyleModuleIds.h"
#include "engine/GenericStyle.h"
#include "engine/frame/StyleModule.h"

class Kids1 : public CComObjectRootEx<CComSingleThreadModel>,
              public CComCoClass<Kids1, &CLSID_Kids1>,
              public style::GenericStyle {
 public:
  ZORAL_STYLE_CLASS_SCRIPT()
  ZORAL_STYLE_COM_MAP(Kids1)

  Kids1();

  // Throws NotYetBuiltError.
  void SetupStyle() override;
};
