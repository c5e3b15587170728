#pragma once
// Kids5, the style of Playset5: peekaboo: windows open, blinds roll up and scenes slide in, one little story after
// another. Its setup hook is not built yet, so Initialize fails (E_UNEXPECTED) and the style makes no movie; it names
// itself and its module renders titles and credits.
#include "StyleModuleIds.h"
#include "engine/GenericStyle.h"
#include "engine/frame/StyleModule.h"

class Kids5 : public CComObjectRootEx<CComSingleThreadModel>,
              public CComCoClass<Kids5, &CLSID_Kids5>,
              public style::GenericStyle {
 public:
  ZORAL_STYLE_CLASS_SCRIPT()
  ZORAL_STYLE_COM_MAP(Kids5)

  Kids5();

  // Throws NotYetBuiltError.
  void SetupStyle() override;
};
