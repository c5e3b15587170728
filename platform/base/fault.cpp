#include "platform/base/fault.h"

#include <mutex>
#include <strings.h>
#include <vector>

namespace platform::fault {
namespace {

std::mutex& Mutex() {
  static std::mutex m;
  return m;
}
std::vector<Rule>& Rules() {
  static std::vector<Rule> rules;
  return rules;
}

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

void Inject(Rule rule) {
  std::lock_guard lock(Mutex());
  Rules().push_back(std::move(rule));
}

void FailNext(std::string_view call, std::int32_t code, std::string_view subject) {
  Inject(Rule{std::string(call), code, 0, 1, std::string(subject)});
}

void Reset() {
  std::lock_guard lock(Mutex());
  Rules().clear();
}

std::optional<std::int32_t> Take(std::string_view call, std::string_view subject) {
  std::lock_guard lock(Mutex());
  auto& rules = Rules();
  for (auto it = rules.begin(); it != rules.end(); ++it) {
    if (it->call != call) continue;
    if (!it->subject.empty() && !SameText(it->subject, subject)) continue;
    if (it->skip > 0) {
      --it->skip;
      continue;
    }
    std::int32_t code = it->code;
    if (it->count > 0 && --it->count == 0) rules.erase(it);
    return code;
  }
  return std::nullopt;
}

}  // namespace platform::fault
