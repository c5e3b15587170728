#pragma once
// Component-category maps: the categories a class implements or requires,
// registered with the class by the module's RegisterServer.
//
//   BEGIN_CATEGORY_MAP(Widget)
//     IMPLEMENTED_CATEGORY(CATID_Widgets)
//   END_CATEGORY_MAP()
#include "platform/base/guid.h"

namespace ATL {

inline constexpr int _ATL_CATMAPENTRY_END = 0;
inline constexpr int _ATL_CATMAPENTRY_IMPLEMENTED = 1;
inline constexpr int _ATL_CATMAPENTRY_REQUIRED = 2;

struct _ATL_CATMAP_ENTRY {
  int iType;
  const CATID* pcatid;
};

}  // namespace ATL

#define BEGIN_CATEGORY_MAP(x)                                   \
 public:                                                        \
  static const ::ATL::_ATL_CATMAP_ENTRY* GetCategoryMap() {     \
    static constexpr ::ATL::_ATL_CATMAP_ENTRY _entries[] = {

#define IMPLEMENTED_CATEGORY(catid) {::ATL::_ATL_CATMAPENTRY_IMPLEMENTED, &(catid)},
#define REQUIRED_CATEGORY(catid) {::ATL::_ATL_CATMAPENTRY_REQUIRED, &(catid)},

#define END_CATEGORY_MAP()                \
  {::ATL::_ATL_CATMAPENTRY_END, nullptr}  \
  }                                       \
  ;                                       \
  return _entries;                        \
  }
