/*
 * Tests the media detector as reached through COM: each test makes a fresh detector on the
 * fixture, writes a sound or video file into its own temporary folder and opens it through
 * put_Filename. The tests then read the stream count, types, lengths, frame rate and media types
 * back. Stream queries act on the current stream, which put_CurrentStream selects.
 * FirstVideoLength moves that selection as it searches, so later checks set it again before
 * reading.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/des/testing/DesFixture.h"
#include "platform/win32/codepage.h"
#include "tests/fixtures/MediaFiles.h"
#include "tests/support/Fifo.h"
#include "tests/support/TempDir.h"

namespace platform::des {
namespace {

using namespace testing;
using testing_support::AviSpec;
using testing_support::WavSpec;

class MediaDetector : public DesFixture {
 protected:
  void SetUp() override {
    DesFixture::SetUp();
    ASSERT_EQ(CoCreateInstance(CLSID_MediaDet, nullptr, 7, IID_PPV_ARGS(detector.put())), S_OK);
  }
  // The UTF-8 path is widened into a BSTR, and the detector's HRESULT is returned unchanged so
  // that tests can compare exact failure codes.
  HRESULT Open(const std::string& path) { return detector->put_Filename(ATL::CComBSTR(Utf8ToWide(path))); }

  // The length of the first video stream, as the text-style reader looks for it.
  double FirstVideoLength() {
    LONG streams = 0;
    if (FAILED(detector->get_OutputStreams(&streams))) return -1;
    for (LONG i = 0; i < streams; ++i) {
      GUID type{};
      if (FAILED(detector->put_CurrentStream(i)) || FAILED(detector->get_StreamType(&type))) return -1;
      if (type.Data1 != 0x73646976) continue;  // "vids"
      double seconds = -1;
      return SUCCEEDED(detector->get_StreamLength(&seconds)) ? seconds : -1;
    }
    return -1;
  }

  // Each test gets a separate folder, so the fixed file names below cannot clash between tests.
  testing_support::TempDir dir;
  ComPtr<IMediaDet> detector;
};

TEST_F(MediaDetector, MeasuresAWaveFile) {
  auto path = dir.path() / "tone.wav";
  testing_support::WriteWav(path, WavSpec{8000, 2, 4000});
  ASSERT_EQ(Open(path.string()), S_OK);

  LONG streams = 0;
  ASSERT_EQ(detector->get_OutputStreams(&streams), S_OK);
  EXPECT_EQ(streams, 1);
  GUID type{};
  ASSERT_EQ(detector->get_StreamType(&type), S_OK);
  EXPECT_EQ(type, MEDIATYPE_Audio);
  double seconds = 0;
  ASSERT_EQ(detector->get_StreamLength(&seconds), S_OK);
  EXPECT_DOUBLE_EQ(seconds, 0.5);

  AM_MEDIA_TYPE mt{};
  ASSERT_EQ(detector->get_StreamMediaType(&mt), S_OK);
  MediaType held(mt);
  FreeMediaType(mt);
  EXPECT_EQ(held.get().subtype, MEDIASUBTYPE_PCM);
  const auto* wfx = held.FormatAs<WAVEFORMATEX>();
  ASSERT_NE(wfx, nullptr);
  EXPECT_EQ(wfx->nChannels, 2);
  EXPECT_EQ(wfx->nSamplesPerSec, 8000u);
  EXPECT_EQ(wfx->wBitsPerSample, 16);
  // A sound-only file has no video stream, so the search finds nothing and gives -1.
  EXPECT_EQ(FirstVideoLength(), -1);
}

// A sound format whose sizes are the largest a file can give, and no block
// alignment: the alignment is worked out from them without overflowing, and
// kept to its 16 bits as the format block holds it.
TEST_F(MediaDetector, ASoundFormatOfHugeSizesIsRead) {
  const WORD channels = 65534, bits = 55387;
  std::string fmt;
  // Writes the low `bytes` bytes of `value`, least significant first, as the RIFF format block
  // stores them.
  auto put = [&](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) fmt.push_back(static_cast<char>(value >> (8 * i)));
  };
  put(0x1234, 2);  // a format tag no decoder knows
  put(channels, 2);
  put(8000, 4);   // samples a second
  put(1000, 4);   // bytes a second
  put(0, 2);      // block alignment
  put(bits, 2);
  const std::string data(16, '\0');
  std::string body = "WAVEfmt ";
  // Each size is written as a single low byte followed by three zero bytes, so each size must stay
  // below 256. Here the format block is 16 bytes, the data is 16 and the body is 52.
  const std::string fmtSize{static_cast<char>(fmt.size()), 0, 0, 0}, dataSize{static_cast<char>(data.size()), 0, 0, 0};
  body += fmtSize + fmt + "data" + dataSize + data;
  const std::string riffSize{static_cast<char>(body.size()), 0, 0, 0};
  const auto path = dir.path() / "huge.wav";
  // The std::string insertions write embedded zero bytes too, since they write size() characters.
  std::ofstream(path, std::ios::binary) << "RIFF" << riffSize << body;

  ASSERT_EQ(Open(path.string()), S_OK);
  AM_MEDIA_TYPE mt{};
  ASSERT_EQ(detector->get_StreamMediaType(&mt), S_OK);
  MediaType held(mt);
  FreeMediaType(mt);
  const auto* wfx = held.FormatAs<WAVEFORMATEX>();
  ASSERT_NE(wfx, nullptr);
  EXPECT_EQ(wfx->nChannels, channels);
  EXPECT_EQ(wfx->wBitsPerSample, bits);
  // 65534 × 55387 = 3,629,731,658, which is above INT_MAX but fits in 32 unsigned bits. Dividing
  // by 8 gives 453,716,457, and keeping the low 16 bits gives 10,729.
  EXPECT_EQ(wfx->nBlockAlign, static_cast<WORD>(std::uint32_t{channels} * bits / 8));
}

TEST_F(MediaDetector, MeasuresTheVideoStreamOfAnAvi) {
  auto path = dir.path() / "clip.avi";
  testing_support::WriteRawAvi(path, AviSpec{16, 8, 25, 10, 4000});
  // The style folder is written with Windows separators.
  ASSERT_EQ(Open(dir.str() + "\\clip.avi"), S_OK);

  LONG streams = 0;
  ASSERT_EQ(detector->get_OutputStreams(&streams), S_OK);
  ASSERT_EQ(streams, 2);
  // The search stops at the first video stream, which is index 0 here.
  EXPECT_DOUBLE_EQ(FirstVideoLength(), 0.4);

  struct Expected {
    GUID type;
    double seconds;
  };
  const Expected expected[] = {{MEDIATYPE_Video, 0.4}, {MEDIATYPE_Audio, 0.5}};
  for (LONG i = 0; i < 2; ++i) {
    ASSERT_EQ(detector->put_CurrentStream(i), S_OK);
    GUID type{};
    ASSERT_EQ(detector->get_StreamType(&type), S_OK);
    EXPECT_EQ(type, expected[i].type) << i;
    double seconds = 0;
    ASSERT_EQ(detector->get_StreamLength(&seconds), S_OK);
    EXPECT_NEAR(seconds, expected[i].seconds, 1e-9) << i;
  }

  ASSERT_EQ(detector->put_CurrentStream(0), S_OK);
  double fps = 0;
  ASSERT_EQ(detector->get_FrameRate(&fps), S_OK);
  EXPECT_DOUBLE_EQ(fps, 25.0);
  AM_MEDIA_TYPE mt{};
  ASSERT_EQ(detector->get_StreamMediaType(&mt), S_OK);
  MediaType held(mt);
  FreeMediaType(mt);
  EXPECT_EQ(held.get().subtype, MEDIASUBTYPE_RGB24);
  const auto* vih = held.FormatAs<VIDEOINFOHEADER>();
  ASSERT_NE(vih, nullptr);
  EXPECT_EQ(vih->bmiHeader.biWidth, 16);
  EXPECT_EQ(vih->bmiHeader.biHeight, 8);
  EXPECT_EQ(vih->bmiHeader.biBitCount, 24);
  // AvgTimePerFrame is in 100-nanosecond units, so 25 frames a second gives 10,000,000 / 25 =
  // 400,000.
  EXPECT_EQ(vih->AvgTimePerFrame, 400000);

  // With two streams, valid indexes are 0 and 1, so index 2 is rejected.
  EXPECT_EQ(detector->put_CurrentStream(2), E_INVALIDARG);
  BSTR name = nullptr;
  ASSERT_EQ(detector->get_Filename(&name), S_OK);
  // The name comes back exactly as it was given, with its Windows separator kept.
  EXPECT_EQ(WideToUtf8(std::u16string(name, SysStringLen(name))), dir.str() + "\\clip.avi");
  SysFreeString(name);
}

TEST_F(MediaDetector, FailsOnFilesItCannotRead) {
  dir.Write("notes.txt", "not a movie at all, just words\n");
  dir.Write("empty.avi", "");
  // A named pipe would block the demuxer's reads: it is a missing file.
  const testing_support::Fifo pipe(dir.path() / "pipe.wav");
  // A link to the pipe must fail like the pipe itself, so the check has to look at what the link
  // points to.
  std::filesystem::create_symlink(pipe.path(), dir.path() / "link.avi");
  struct Case {
    std::string path;
    HRESULT expected;
  };
  const Case cases[] = {
      {dir.str() + "/missing.avi", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
      {dir.str() + "/no-folder/missing.avi", HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)},
      {dir.str() + "/notes.txt", VFW_E_UNKNOWN_FILE_TYPE},
      {dir.str() + "/empty.avi", VFW_E_UNKNOWN_FILE_TYPE},
      {dir.str(), VFW_E_UNKNOWN_FILE_TYPE},
      {dir.str() + "/pipe.wav", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
      {dir.str() + "/link.avi", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
      {"", E_INVALIDARG},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Open(c.path), c.expected) << c.path;
    LONG streams = -1;
    // After a failed open, the detector must report no streams, including none left over from the
    // case before.
    EXPECT_TRUE(FAILED(detector->get_OutputStreams(&streams))) << c.path;
    EXPECT_EQ(FirstVideoLength(), -1) << c.path;
  }
  // A read on the pipe would wait for a writer, so this checks that no case opened the pipe for
  // reading.
  EXPECT_FALSE(pipe.Blocked()) << "a read waited for the pipe's other end";
}

TEST_F(MediaDetector, OpeningCanBeMadeToFail) {
  auto path = dir.path() / "tone.wav";
  testing_support::WriteWav(path, WavSpec{});
  // Only the next put_Filename on this path is made to fail. The second open shows that the
  // injected fault is used up and leaves the detector usable.
  platform::fault::FailNext("IMediaDet::put_Filename", E_OUTOFMEMORY, path.string());
  EXPECT_EQ(Open(path.string()), E_OUTOFMEMORY);
  EXPECT_EQ(Open(path.string()), S_OK);
}

}  // namespace
}  // namespace platform::des
