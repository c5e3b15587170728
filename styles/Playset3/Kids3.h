#pragma once
// Kids3, the style of Playset3: a party: patterned wipes in ten colours and birthday candles.
// Its setup hook is not built yet, so Initialize fails (E_UNEXPECTED) and the
// style makes no movie; it names itself and its module renders titles and
// credits.
#include "StyleModuleIds.h"
#include "engine/GenericStyle.h"
#include "engine/frame/StyleModule.h"

class Kids3 : public CComObjectRootEx<CComSingleThreadModel>,
              public CComCoClass<Kids3, &CLSID_Kids3>,
              public style::GenericStyle {
 public:
  ZORAL_STYLE_CLASS_SCRIPT()
  ZORAL_STYLE_COM_MAP(Kids3)

  Kids3();

  // Throws NotYetBuiltError.
  void SetupStyle() override;
};
