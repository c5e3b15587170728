/*
 * Builds the host state from a media description and makes the application info inside it. The
 * info and every event sink made later are owned by that state and live exactly as long as the
 * TestHost.
 */
#include "host/TestHost.h"

#include "host/AppInfo.h"

namespace host {

TestHost::TestHost(MediaDescription media)
    : state_(std::make_unique<HostState>(std::move(media))), appInfo_(&state_->Make<HostComObject<host::AppInfo>>()) {}

TestHost::TestHost(const std::filesystem::path& description, const std::filesystem::path& mediaFolder)
    : TestHost(LoadMediaDescription(description, mediaFolder)) {}

TestHost::~TestHost() = default;

IZRAppInfo* TestHost::AppInfo() { return appInfo_; }

const MediaDescription& TestHost::Media() const { return state_->media(); }

HostMonitor& TestHost::Monitor() { return state_->monitor(); }

EventSink& TestHost::MakeEventSink() { return state_->Make<HostComObject<EventSink>>(); }

}  // namespace host
