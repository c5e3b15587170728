#pragma once
// The test host: serves one analysed-media set to a style through the host's
// interfaces (platform/host/), and lets a test watch and steer what it does
// (HostMonitor). Every object the host hands out lives until the host goes, so
// destroy the style before the host.
#include <filesystem>
#include <memory>

#include "host/EventSink.h"
#include "host/HostMonitor.h"
#include "host/MediaDescription.h"
#include "platform/host/hostcom.h"

namespace host {

class HostState;

class TestHost {
 public:
  explicit TestHost(MediaDescription media = {});
  // Loads a media description (see LoadMediaDescription).
  explicit TestHost(const std::filesystem::path& description, const std::filesystem::path& mediaFolder = {});
  ~TestHost();
  TestHost(const TestHost&) = delete;
  TestHost& operator=(const TestHost&) = delete;

  // The application info to hand to a style. The host keeps it alive; the style
  // needs no reference of its own.
  IZRAppInfo* AppInfo();
  const MediaDescription& Media() const;
  HostMonitor& Monitor();
  // A new progress sink, owned by the host.
  EventSink& MakeEventSink();

 private:
  std::unique_ptr<HostState> state_;
  IZRAppInfo* appInfo_;
};

}  // namespace host
