// D3DXCreateTexture and D3DXCreateTextureFromFileA.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/com/ComRef.h"
#include "platform/d3d9/Device.h"
#include "platform/d3dx9/DdsFile.h"
#include "platform/d3dx9/PictureFile.h"
#include "platform/d3dx9/d3dx9.h"
#include "platform/win32/error.h"
#include "platform/win32/paths.h"

using namespace platform::d3d9;

namespace {

// Texture files larger than this are refused before they are read: the
// largest texture with its header is far smaller.
constexpr long kMaxTextureFile = 512L << 20;

// The unique_ptr closes the file on every exit, thrown failures included.
std::vector<std::uint8_t> ReadWholeFile(const char* path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(platform::FOpen(path, "rb"), std::fclose);
  // A failed open reports the Win32 error as an HRESULT.
  if (!file) Fail(HRESULT_FROM_WIN32(static_cast<LONG>(GetLastError())));
  if (std::fseek(file.get(), 0, SEEK_END) != 0) Fail(D3DXERR_INVALIDDATA);
  long size = std::ftell(file.get());
  // ftell gives -1 on failure, so a negative size is refused along with an oversized one.
  Require(size >= 0 && size <= kMaxTextureFile, D3DXERR_INVALIDDATA);
  std::rewind(file.get());
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  // A short read fails as invalid data instead of returning a partly filled buffer.
  Require(std::fread(bytes.data(), 1, bytes.size(), file.get()) == bytes.size(), D3DXERR_INVALIDDATA);
  return bytes;
}

}  // namespace

HRESULT D3DXCreateTexture(IDirect3DDevice9* pDevice, UINT Width, UINT Height, UINT MipLevels, DWORD Usage,
                          D3DFORMAT Format, D3DPOOL Pool, IDirect3DTexture9** ppTexture) {
  return Call("D3DXCreateTexture", {},
              [&] { return Args(Ptr{pDevice}, Width, Height, MipLevels, Hex{Usage}, Format, Pool, Ptr{ppTexture}); },
              [&] {
                Require(ppTexture != nullptr);
                *ppTexture = nullptr;
                Device& device = DeviceOf(pDevice);
                Require(Width != 0 && Height != 0 && Width != D3DX_DEFAULT && Height != D3DX_DEFAULT);
                // D3DX_DEFAULT levels becomes 0 for CreateTexture; sizes have no default here and
                // D3DX_DEFAULT for them is refused.
                return device.CreateTexture(Width, Height, MipLevels == D3DX_DEFAULT ? 0 : MipLevels, Usage, Format,
                                            Pool, ppTexture, nullptr);
              });
}

HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* pDevice, LPCSTR pSrcFile, IDirect3DTexture9** ppTexture) {
  return Call("D3DXCreateTextureFromFileA", pSrcFile ? pSrcFile : "",
              [&] { return Args(Ptr{pDevice}, Text{pSrcFile}, Ptr{ppTexture}); }, [&] {
                Require(ppTexture != nullptr && pSrcFile != nullptr);
                *ppTexture = nullptr;
                Device& device = DeviceOf(pDevice);
                std::vector<std::uint8_t> bytes = ReadWholeFile(pSrcFile);
                platform::d3dx9::TextureImage picture;
                // image points at picture, or after a DDS read into read; both live until the end
                // of the lambda.
                const platform::d3dx9::TextureImage* image = &picture;
                platform::d3dx9::ReadResult read;
                // Picture files are tried first; everything else goes to the DDS reader, whose
                // result must hold an image.
                if (platform::d3dx9::IsPictureFile(bytes)) {
                  ThrowIfFailed(platform::d3dx9::DecodePictureFile(bytes, picture));
                } else {
                  read = platform::d3dx9::ReadDds(bytes);
                  image = std::get_if<platform::d3dx9::TextureImage>(&read);
                  Require(image != nullptr, D3DXERR_INVALIDDATA);
                }
                platform::com::ComRef<IDirect3DTexture9> texture;
                ThrowIfFailed(device.CreateTexture(image->width, image->height, 1, 0,
                                                   image->hasAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8,
                                                   D3DPOOL_MANAGED, texture.put(), nullptr));
                D3DLOCKED_RECT locked;
                ThrowIfFailed(texture->LockRect(0, &locked, nullptr, 0));
                // Copied row by row because the locked pitch can exceed the image's 4 bytes a
                // pixel.
                for (std::uint32_t y = 0; y < image->height; ++y)
                  std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + static_cast<std::size_t>(locked.Pitch) * y,
                              image->pixels.data() + std::size_t{image->width} * 4 * y, std::size_t{image->width} * 4);
                ThrowIfFailed(texture->UnlockRect(0));
                // The local ComRef releases its reference on return, so the caller's is added
                // first.
                texture->AddRef();
                *ppTexture = texture.get();
                return D3D_OK;
              });
}
