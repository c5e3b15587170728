// Surfaces and their sample pointers: formats, pitches, locks and the packing
// of samples.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/base/fault.h"
#include "platform/com/ComRef.h"
#include "platform/dxtrans/SurfaceFactory.h"

namespace platform::dxtrans {
namespace {

using com::ComRef;

// Three 4-byte formats and the 3-byte RGB24.
constexpr DXSAMPLEFORMATENUM kFormats[] = {DXPF_PMARGB32, DXPF_ARGB32, DXPF_RGB32, DXPF_RGB24};

// 3 × 2 samples, one of them half transparent.
Picture SmallPicture() {
  // Sample order is Blue, Green, Red, Alpha. The half-transparent sample is (0,1) with alpha 128,
  // and (2,1) has alpha 0.
  Picture p{3, 2, {}};
  p.samples = {{10, 20, 30, 255}, {200, 100, 50, 255}, {0, 0, 255, 255},
               {40, 80, 120, 128}, {1, 2, 3, 255},     {255, 255, 255, 0}};
  return p;
}

// A failed creation is recorded but returns an empty reference, so callers' later asserts stop the
// test.
ComRef<IDXSurface> Make(const Picture& picture, DXSAMPLEFORMATENUM format, RowPitch pitch = RowPitch::Padded) {
  ComRef<IDXSurface> surface;
  EXPECT_EQ(CreateSurface(picture, format, pitch, surface.put()), S_OK);
  return surface;
}

// The interface id follows the pointer type. The timeout defaults to 0, so a conflicting lock
// fails at once with ERROR_BUSY.
template <class Pointer = IDXARGBReadPtr>
HRESULT Lock(IDXSurface* surface, DWORD flags, ComRef<Pointer>& pointer, ULONG timeout = 0,
             const DXBNDS* bounds = nullptr) {
  return surface->LockSurface(bounds, timeout, flags, InterfaceId<Pointer>::value,
                              reinterpret_cast<void**>(pointer.put()), nullptr);
}

// The pointer's view of the rows: first byte of the area, current position and pitch.
DXNATIVETYPEINFO NativeInfo(IDXARGBReadPtr* pointer) {
  DXNATIVETYPEINFO info{};
  pointer->GetNativeType(&info);
  return info;
}

// Bytes per sample of each tested format.
int BytesPer(DXSAMPLEFORMATENUM format) { return format == DXPF_RGB24 ? 3 : 4; }

// What each format keeps of a sample: premultiplied colour, the sample, or opaque colour.
DXSAMPLE Stored(DXSAMPLEFORMATENUM format, DXSAMPLE s) {
  // Premultiplies with rounding; for example 40 at alpha 128 gives (5120 + 127) / 255 = 20.
  auto scale = [&](BYTE c) { return static_cast<BYTE>((c * s.Alpha + 127) / 255); };
  switch (format) {
    case DXPF_PMARGB32:
      return {scale(s.Blue), scale(s.Green), scale(s.Red), s.Alpha};
    case DXPF_ARGB32:
      return s;
    default:
      // RGB32 and RGB24 keep only colour and report alpha 255.
      return {s.Blue, s.Green, s.Red, 255};
  }
}

// Reads the raw bytes through the native-type pointer, so the pitch and byte order are checked,
// not just round trips.
TEST(Surface, EachFormatStoresItsSamplesInRowsOfTheAskedPitch) {
  const Picture picture = SmallPicture();
  for (DXSAMPLEFORMATENUM format : kFormats) {
    for (RowPitch pitch : {RowPitch::Padded, RowPitch::Exact}) {
      SCOPED_TRACE(testing::Message() << std::hex << format << (pitch == RowPitch::Exact ? " exact" : " padded"));
      auto surface = Make(picture, format, pitch);
      GUID id{};
      DXSAMPLEFORMATENUM reported{};
      ASSERT_EQ(surface->GetPixelFormat(&id, &reported), S_OK);
      EXPECT_EQ(reported, format);
      EXPECT_NE(id, GUID_NULL);
      DXBNDS bounds{};
      ASSERT_EQ(surface->GetBounds(&bounds), S_OK);
      EXPECT_EQ(bounds.u.D[DXB_X].Max, 3);
      EXPECT_EQ(bounds.u.D[DXB_Y].Max, 2);

      ComRef<IDXARGBReadPtr> pointer;
      ASSERT_EQ(Lock(surface.get(), DXLOCKF_READ, pointer), S_OK);
      // At the origin the current position must equal the first byte.
      pointer->MoveToXY(0, 0);
      const DXNATIVETYPEINFO info = NativeInfo(pointer.get());
      EXPECT_EQ(pointer->GetNativeType(nullptr), format);
      const LONG rowBytes = 3 * BytesPer(format);
      // Padded pitch is 64 bytes more than the rounded row, so only "greater" is asserted.
      if (pitch == RowPitch::Exact)
        EXPECT_EQ(info.lPitch, rowBytes);
      else
        EXPECT_GT(info.lPitch, rowBytes);
      EXPECT_EQ(info.pCurrentData, info.pFirstByte);
      for (LONG y = 0; y < 2; ++y) {
        for (LONG x = 0; x < 3; ++x) {
          // Row y starts at y × pitch; padding bytes between rows are never read.
          const BYTE* at = info.pFirstByte + y * info.lPitch + x * BytesPer(format);
          const DXSAMPLE want = Stored(format, picture.at(x, y));
          EXPECT_EQ(at[0], want.Blue);
          EXPECT_EQ(at[1], want.Green);
          EXPECT_EQ(at[2], want.Red);
          // RGB24 has no alpha byte.
          if (format != DXPF_RGB24) {
            EXPECT_EQ(at[3], want.Alpha);
          }
        }
      }
    }
  }
}

// Compares a premultiplied unpack, a plain unpack through ReadSurface, and a pack of the plain
// unpack back in.
TEST(Surface, UnpacksAsAskedAndPacksBackWhatItUnpacked) {
  const Picture picture = SmallPicture();
  for (DXSAMPLEFORMATENUM format : kFormats) {
    SCOPED_TRACE(testing::Message() << std::hex << format);
    auto surface = Make(picture, format);
    Picture read;
    ASSERT_EQ(ReadSurface(surface.get(), &read), S_OK);
    ComRef<IDXARGBReadWritePtr> pointer;
    // A write lock, taken after ReadSurface's read lock has ended.
    ASSERT_EQ(Lock(surface.get(), DXLOCKF_READWRITE, pointer), S_OK);
    std::vector<DXSAMPLE> premultiplied(6);
    DXPACKEDRECTDESC desc{premultiplied.data(), TRUE, {0, 0, 3, 2}, 0};
    pointer->UnpackRect(&desc);
    for (LONG i = 0; i < 6; ++i) {
      const DXSAMPLE stored = Stored(format, picture.samples[i]);
      const bool opaqueFormat = format == DXPF_RGB32 || format == DXPF_RGB24;
      // Opaque formats have already dropped alpha, so their premultiplied form is that of the
      // stored opaque sample.
      EXPECT_EQ(premultiplied[i], Stored(DXPF_PMARGB32, opaqueFormat ? stored : picture.samples[i])) << i;
      if (format == DXPF_ARGB32) {
        // ARGB32 keeps the exact sample; PMARGB32 loses precision at low alpha and is not compared
        // here.
        EXPECT_EQ(read.samples[i], picture.samples[i]) << i;
      }
      if (opaqueFormat) {
        EXPECT_EQ(read.samples[i], stored) << i;
      }
    }
    // Opaque samples survive every format unchanged.
    EXPECT_EQ(read.at(1, 0), picture.at(1, 0));
    // Packing what was unpacked changes nothing.
    DXPACKEDRECTDESC back{read.samples.data(), FALSE, {0, 0, 3, 2}, 0};
    pointer->PackRect(&back);
    pointer.reset();
    Picture again;
    ASSERT_EQ(ReadSurface(surface.get(), &again), S_OK);
    // ReadSurface only works after the write lock has gone, so the pointer is reset first.
    EXPECT_EQ(again, read);
  }
}

// Each sample's Blue is y × 4 + x, so a byte read names its position. The locked area is x 1..3, y
// 1..4, so it is 2 columns by 3 rows.
TEST(Surface, APointerWorksInsideItsAreaWithRowPadding) {
  Picture picture{4, 4, {}};
  for (BYTE i = 0; i < 16; ++i) picture.samples.push_back({i, 0, 0, 255});
  auto surface = Make(picture, DXPF_ARGB32);
  const DXBNDS area{DXBT_DISCRETE, {{{1, 3}, {1, 4}, {0, 1}, {0, 1}}}};
  ComRef<IDXARGBReadWritePtr> pointer;
  ASSERT_EQ(Lock(surface.get(), DXLOCKF_READWRITE, pointer, 0, &area), S_OK);
  // Coordinates are relative to the area: (1,2) is surface (2,3), that is 3 × 4 + 2 = 14.
  pointer->MoveToXY(1, 2);
  const DXNATIVETYPEINFO info = NativeInfo(pointer.get());
  EXPECT_EQ(info.pFirstByte[0], 5);    // (1, 1)
  EXPECT_EQ(info.pCurrentData[0], 14);  // (2, 3)
  // x 3 is past the area's width 2.
  pointer->MoveToXY(3, 0);              // outside the area: stays
  EXPECT_EQ(NativeInfo(pointer.get()).pCurrentData, info.pCurrentData);

  // Two columns of the area's last two rows, each row followed by one unused sample.
  std::vector<DXSAMPLE> samples(6, DXSAMPLE{0xEE, 0, 0, 0});
  // Rows 1..3 of the area are surface rows 2 and 3, columns 1 and 2. A row padding of 1 skips one
  // sample after each row, so samples[2] and samples[5] stay 0xEE.
  DXPACKEDRECTDESC desc{samples.data(), FALSE, {0, 1, 2, 3}, 1};
  pointer->UnpackRect(&desc);
  EXPECT_EQ(samples[0].Blue, 9);
  EXPECT_EQ(samples[1].Blue, 10);
  EXPECT_EQ(samples[2].Blue, 0xEE);
  EXPECT_EQ(samples[3].Blue, 13);
  EXPECT_EQ(samples[4].Blue, 14);
  // Padding samples are changed too, but PackRect must skip them.
  for (auto& s : samples) s.Blue = static_cast<BYTE>(s.Blue + 100);
  pointer->PackRect(&desc);
  // A rectangle reaching outside the area does nothing.
  DXPACKEDRECTDESC outside{samples.data(), FALSE, {0, 2, 2, 4}, 0};
  pointer->PackRect(&outside);
  pointer.reset();
  Picture read;
  ASSERT_EQ(ReadSurface(surface.get(), &read), S_OK);
  // 9 + 100 and 14 + 100 show the pack reached the area.
  EXPECT_EQ(read.at(1, 2).Blue, 109);
  EXPECT_EQ(read.at(2, 3).Blue, 114);
  // (3,3) is outside the area and (1,1) was outside the packed rows, so both keep their original
  // values.
  EXPECT_EQ(read.at(3, 3).Blue, 15);
  EXPECT_EQ(read.at(1, 1).Blue, 5);
}

// With timeout 0, each conflicting request fails at once instead of waiting.
TEST(Surface, ReadLocksShareAndAWriteLockExcludes) {
  auto surface = Make(SmallPicture(), DXPF_RGB32);
  const HRESULT busy = HRESULT_FROM_WIN32(ERROR_BUSY);
  ComRef<IDXARGBReadPtr> first, second;
  ASSERT_EQ(Lock(surface.get(), DXLOCKF_READ, first), S_OK);
  ASSERT_EQ(Lock(surface.get(), DXLOCKF_READ, second), S_OK);
  ComRef<IDXARGBReadWritePtr> writer;
  EXPECT_EQ(Lock(surface.get(), DXLOCKF_READWRITE, writer), busy);
  EXPECT_FALSE(writer);
  first.reset();
  // One reader is enough to keep a writer out.
  EXPECT_EQ(Lock(surface.get(), DXLOCKF_READWRITE, writer), busy);
  second.reset();

  ULONG before = 0, after = 0;
  ASSERT_EQ(surface->GetGenerationId(&before), S_OK);
  ASSERT_EQ(Lock(surface.get(), DXLOCKF_READWRITE, writer), S_OK);
  // A held writer keeps readers out.
  EXPECT_EQ(Lock(surface.get(), DXLOCKF_READ, first), busy);
  // The read pointer of a read-write lock is the same pointer.
  ComRef<IDXARGBReadPtr> reader;
  // QueryInterface on the write pointer must give the read pointer without a second lock.
  EXPECT_EQ(writer->QueryInterface(IID_PPV_ARGS(reader.put())), S_OK);
  reader.reset();
  writer.reset();
  ASSERT_EQ(surface->GetGenerationId(&after), S_OK);
  EXPECT_GT(after, before) << "a write lock changes the generation when it goes";

  // A read lock offers no writing.
  ASSERT_EQ(Lock(surface.get(), DXLOCKF_READ, first), S_OK);
  EXPECT_EQ(first->QueryInterface(IID_PPV_ARGS(writer.put())), E_NOINTERFACE);
  // The same refusal at lock time: a read lock asked for the read-write interface.
  EXPECT_EQ(Lock(surface.get(), DXLOCKF_READ, writer), E_NOINTERFACE);
}

// The holder thread drops the write lock after 20 ms while the main thread waits without a limit.
TEST(Surface, AConflictingLockWaitsForTheHolderToLetGo) {
  auto surface = Make(SmallPicture(), DXPF_ARGB32);
  ComRef<IDXARGBReadWritePtr> writer;
  ASSERT_EQ(Lock(surface.get(), DXLOCKF_READWRITE, writer), S_OK);
  std::thread holder([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    writer.reset();
  });
  ComRef<IDXARGBReadPtr> reader;
  EXPECT_EQ(Lock(surface.get(), DXLOCKF_READ, reader, INFINITE), S_OK);
  holder.join();
}

// Each refusal covers one check of LockSurface or CreateSurface.
TEST(Surface, RefusesBadLocksAndBadSurfaces) {
  auto surface = Make(SmallPicture(), DXPF_ARGB32);
  ComRef<IDXARGBReadPtr> pointer;
  // x {0,4} reaches past the width of 3.
  const DXBNDS outside{DXBT_DISCRETE, {{{0, 4}, {0, 2}, {0, 1}, {0, 1}}}};
  const DXBNDS reversed{DXBT_DISCRETE, {{{2, 1}, {0, 2}, {0, 1}, {0, 1}}}};
  EXPECT_EQ(Lock(surface.get(), DXLOCKF_READ, pointer, 0, &outside), E_INVALIDARG);
  EXPECT_EQ(Lock(surface.get(), DXLOCKF_READ, pointer, 0, &reversed), E_INVALIDARG);
  // 0x100 is outside the DXLOCKF_READWRITE bits.
  EXPECT_EQ(Lock(surface.get(), 0x100, pointer), E_INVALIDARG);
  EXPECT_EQ(surface->LockSurface(nullptr, 0, DXLOCKF_READ, IID_IDXSurface, reinterpret_cast<void**>(pointer.put()),
                                 nullptr),
            E_NOINTERFACE);
  EXPECT_EQ(surface->LockSurface(nullptr, 0, DXLOCKF_READ, IID_IDXARGBReadPtr, nullptr, nullptr), E_POINTER);
  // None of the refusals left a lock behind.
  ComRef<IDXARGBReadWritePtr> writer;
  // Timeout 0 would give ERROR_BUSY if any refusal had kept a lock.
  EXPECT_EQ(Lock(surface.get(), DXLOCKF_READWRITE, writer), S_OK);

  ComRef<IDXSurface> made;
  EXPECT_EQ(CreateSurface(-1, 2, DXPF_ARGB32, RowPitch::Padded, made.put()), E_INVALIDARG);
  EXPECT_EQ(CreateSurface(kMaxSurfaceSide + 1, 2, DXPF_ARGB32, RowPitch::Padded, made.put()), E_INVALIDARG);
  // No surface is made in this format, so BytesPerSample gives 0 and creation fails.
  EXPECT_EQ(CreateSurface(2, 2, DXPF_NONPREMULT, RowPitch::Padded, made.put()), E_INVALIDARG);
  // Two by two with no samples is inconsistent.
  EXPECT_EQ(CreateSurface(Picture{2, 2, {}}, DXPF_ARGB32, RowPitch::Padded, made.put()), E_INVALIDARG);
  EXPECT_FALSE(made);
  // An empty surface is a surface.
  ASSERT_EQ(CreateSurface(0, 0, DXPF_RGB24, RowPitch::Exact, made.put()), S_OK);
  Picture empty;
  EXPECT_EQ(ReadSurface(made.get(), &empty), S_OK);
  // A 0 × 0 surface reads back as the default Picture.
  EXPECT_EQ(empty, Picture{});
}

TEST(Surface, AnswersAsItsBaseObjectWithItsGeneration) {
  auto surface = Make(SmallPicture(), DXPF_RGB24);
  ComRef<IDXBaseObject> base;
  ASSERT_EQ(surface->QueryInterface(IID_PPV_ARGS(base.put())), S_OK);
  ULONG before = 0, after = 0, size = 0;
  ASSERT_EQ(base->GetGenerationId(&before), S_OK);
  ASSERT_EQ(base->IncrementGenerationId(FALSE), S_OK);
  ASSERT_EQ(base->GetGenerationId(&after), S_OK);
  EXPECT_EQ(after, before + 1);
  ASSERT_EQ(base->GetObjectSize(&size), S_OK);
  // 3 bytes × 3 samples × 2 rows; with the default padded rows the size is larger.
  EXPECT_GE(size, 3u * 3u * 2u);
}

// fault::Scope keeps the rules set here from outliving the test.
TEST(Surface, FaultRulesFailItsCallsOrLeaveTheSamplesUntouched) {
  fault::Scope faults;
  auto surface = Make(SmallPicture(), DXPF_RGB24);
  ComRef<IDXARGBReadWritePtr> writer;
  fault::FailNext("IDXSurface::LockSurface", E_OUTOFMEMORY, "DXLOCKF_READ");
  // The rule is narrowed to read locks by its third argument, so the write lock passes and the
  // rule stays pending.
  EXPECT_EQ(Lock(surface.get(), DXLOCKF_READWRITE, writer), S_OK) << "the rule names read locks only";
  writer.reset();
  ComRef<IDXARGBReadPtr> reader;
  EXPECT_EQ(Lock(surface.get(), DXLOCKF_READ, reader), E_OUTOFMEMORY);
  EXPECT_FALSE(reader);

  fault::FailNext("IDXSurface::GetBounds", E_FAIL);
  DXBNDS bounds;
  EXPECT_EQ(surface->GetBounds(&bounds), E_FAIL);
  fault::FailNext("IDXSurface::GetPixelFormat", E_FAIL);
  EXPECT_EQ(surface->GetPixelFormat(nullptr, nullptr), E_FAIL);

  ASSERT_EQ(Lock(surface.get(), DXLOCKF_READWRITE, writer), S_OK);
  std::vector<DXSAMPLE> samples(6, DXSAMPLE{7, 7, 7, 7});
  DXPACKEDRECTDESC desc{samples.data(), FALSE, {0, 0, 3, 2}, 0};
  fault::FailNext("IDXARGBReadPtr::UnpackRect", E_FAIL);
  writer->UnpackRect(&desc);
  // A failed unpack leaves the caller's samples as they were.
  EXPECT_EQ(samples[0], (DXSAMPLE{7, 7, 7, 7}));
  fault::FailNext("IDXARGBReadWritePtr::PackRect", E_FAIL);
  writer->PackRect(&desc);
  writer.reset();
  Picture read;
  ASSERT_EQ(ReadSurface(surface.get(), &read), S_OK);
  // A failed pack leaves the surface's first sample, which is opaque and so stored exactly in
  // RGB24.
  EXPECT_EQ(read.at(0, 0), (DXSAMPLE{10, 20, 30, 255}));
}

}  // namespace
}  // namespace platform::dxtrans
