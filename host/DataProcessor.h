#pragma once
// The release operation (position 1) shared by the host's data processors: it
// gives back the one reference the object was handed out with.
#include <string>

#include "host/HostObject.h"
#include "platform/host/dataprocessors.h"

namespace host {

template <class Interface>
class DataProcessor : public HostObject, public Interface {
 public:
  void Release() override {
    Note(kind_ + "::Release");
    host_.monitor().Released(id_);
  }

  // Hands the object out with its one reference.
  Interface* HandOut() {
    NoteHandedOut();
    return this;
  }

 protected:
  DataProcessor(HostState& host, std::string kind) : HostObject(host, kind), kind_(std::move(kind)) {}

  const std::string kind_;
};

}  // namespace host
