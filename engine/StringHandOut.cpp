#include "engine/StringHandOut.h"

bool StringHandOut::HandOut() {
  if (failed_) return false;  // the strings made go with this object
  for (Made& string : made_) *string.out = string.text.Detach();
  made_.clear();
  return true;
}
