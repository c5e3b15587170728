#pragma once
// Kids4, the style of Playset4: comic heroes: superheroes, pirates and dragons, with flashes on the beat.
// Its setup hook is not built yet, so Initialize fails (E_UNEXPECTED) and the
// style makes no movie; it names itself and its module renders titles and
// credits.
#include "StyleModuleIds.h"
#include "engine/GenericStyle.h"
#include "engine/frame/StyleModule.h"

class Kids4 : public CComObjectRootEx<CComSingleThreadModel>,
              public CComCoClass<Kids4, &CLSID_Kids4>,
              public style::GenericStyle {
 public:
  ZORAL_STYLE_CLASS_SCRIPT()
  ZORAL_STYLE_COM_MAP(Kids4)

  Kids4();

  // Throws NotYetBuiltError.
  void SetupStyle() override;
};
