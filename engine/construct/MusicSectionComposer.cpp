#include "engine/construct/MusicSectionComposer.h"

#include "engine/NotYetBuilt.h"

namespace constr {

void MusicSectionComposer::ComposeSections(MusicSectionList&, DWORD, HostDataRef<IMusicData>&) {
  throw NotYetBuiltError("constr::MusicSectionComposer::ComposeSections");
}

}  // namespace constr
