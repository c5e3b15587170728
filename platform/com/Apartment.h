#pragma once
// Which threads may use COM. A thread enters COM with CoInitialize(Ex); as on
// Windows, a thread that never did still may while any thread of the process is
// in the multithreaded apartment (the implicit MTA). Nothing crosses apartments
// here: calls are always direct.
namespace platform::com {

bool ThreadUsesCom();

}  // namespace platform::com
