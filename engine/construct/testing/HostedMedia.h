#pragma once
// The test host serving media a test builds, with the holders of its video and
// music data as a construction gets them and the host's factory in place. The
// host must get back everything it handed out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/HostDataRef.h"
#include "host/TestHost.h"
#include "platform/atl/CComPtr.h"

class HostedMedia {
 public:
  explicit HostedMedia(host::MediaDescription media) : host_(std::move(media)) {
    SetHostFactory(HostDataRef<IZRInterfaceObjectFactory>::Adopt(Handle(&IZRMediaData::GetInterfaceObjectFactory)));
    video_ = HostDataRef<IVideoData>::Adopt(Handle(&IZRMediaData::GetVideoDPHandle));
    music_ = HostDataRef<IMusicData>::Adopt(Handle(&IZRMediaData::GetMusicDPHandle));
  }
  ~HostedMedia() {
    video_ = {};
    music_ = {};
    SetHostFactory({});
    EXPECT_EQ(host_.Monitor().Problems(), std::vector<std::string>{});
  }
  HostedMedia(const HostedMedia&) = delete;
  HostedMedia& operator=(const HostedMedia&) = delete;

  IZRAppInfo* AppInfo() { return host_.AppInfo(); }
  HostDataRef<IVideoData>& Video() { return video_; }
  HostDataRef<IMusicData>& Music() { return music_; }
  host::HostMonitor& Monitor() { return host_.Monitor(); }

 private:
  IZRDataProcessor* Handle(HRESULT (IZRMediaData::*get)(IZRDataProcessor**)) {
    ATL::CComPtr<IZRMediaData> media;
    EXPECT_EQ(host_.AppInfo()->GetMediaData(&media), S_OK);
    IZRDataProcessor* handle = nullptr;
    EXPECT_EQ((media.p->*get)(&handle), S_OK);
    return handle;
  }

  host::TestHost host_;
  HostDataRef<IVideoData> video_;
  HostDataRef<IMusicData> music_;
};
