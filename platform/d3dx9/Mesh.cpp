// ID3DXMesh: a vertex buffer, triangle indices and a face attribute each.
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/com/ComRef.h"
#include "platform/com/RefCounted.h"
#include "platform/d3d9/Device.h"
#include "platform/d3dx9/d3dx9.h"

namespace platform::d3dx9 {
namespace {

using namespace platform::d3d9;
using platform::com::ComRef;

// Keeps the face indices and attributes in memory that the lock calls hand out directly, and keeps
// the vertices in a managed vertex buffer on the device. DrawSubset turns the faces of one
// attribute into triangles and passes them, with the buffer, to the device.
class Mesh final : public platform::com::RefCounted<ID3DXMesh>, public Tracked {
 public:
  Mesh(IDirect3DDevice9* device, DWORD faces, DWORD vertices, DWORD options, DWORD fvf)
      : device_(ComRef<IDirect3DDevice9>::Share(device)), faces_(faces), fvf_(fvf),
        wide_((options & D3DXMESH_32BIT) != 0) {
    auto layout = DecodeFvf(fvf);
    Require(layout.has_value());
    // The size is computed in 64 bits so that the vertex count times the FVF stride cannot wrap.
    // For example, 2^24 vertices of 512 bytes each exceed 32 bits and fail as out of video memory.
    std::uint64_t bytes = std::uint64_t{vertices} * layout->size;
    Require(bytes <= 0xFFFFFFFFu, D3DERR_OUTOFVIDEOMEMORY);
    ThrowIfFailed(device->CreateVertexBuffer(static_cast<UINT>(bytes), 0, fvf, D3DPOOL_MANAGED, vertexBuffer_.put(),
                                             nullptr));
    vertices_ = vertices;
    // Each face has three indices, 4 bytes each with D3DXMESH_32BIT and 2 otherwise, so 1500 faces
    // take 18000 or 9000 bytes. The bytes start zeroed, so every face starts as the triangle (0,
    // 0, 0).
    indices_.assign(static_cast<std::size_t>(faces) * 3 * (wide_ ? 4 : 2), 0);
    // Every face starts with attribute 0, so DrawSubset(0) draws the whole mesh until the
    // attributes are written.
    attributes_.assign(faces, 0);
  }

  STDMETHODIMP DrawSubset(DWORD AttribId) override {
    return Call("ID3DXMesh::DrawSubset", {}, [&] { return Args(AttribId); }, [&] {
      Device& device = DeviceOf(device_.get());
      // The kept subset is read and built under the same lock that Forget takes, so a lock call on
      // another thread cannot drop it in the middle of a draw.
      std::lock_guard lock(device.mutex());
      const Subset& subset = SubsetOf(AttribId);
      // Here highest is the largest vertex index any of the triangles uses.
      device.DrawIndexedTriangles(static_cast<VertexBuffer&>(*vertexBuffer_.get()), fvf_, subset.triangles,
                                  subset.highest);
      return D3D_OK;
    });
  }
  STDMETHODIMP_(DWORD) GetNumFaces() override { return faces_; }
  STDMETHODIMP_(DWORD) GetNumVertices() override { return vertices_; }
  STDMETHODIMP_(DWORD) GetFVF() override { return fvf_; }
  STDMETHODIMP GetDevice(IDirect3DDevice9** ppDevice) override {
    return Call("ID3DXMesh::GetDevice", {}, [&] { return Args(Ptr{ppDevice}); }, [&] {
      Require(ppDevice != nullptr);
      // The caller gets its own reference, so one is added before the pointer is handed out.
      device_->AddRef();
      *ppDevice = device_.get();
      return D3D_OK;
    });
  }
  STDMETHODIMP LockVertexBuffer(DWORD Flags, LPVOID* ppData) override {
    return Call("ID3DXMesh::LockVertexBuffer", {}, [&] { return Args(Hex{Flags}, Ptr{ppData}); }, [&] {
      Require(ppData != nullptr);
      // Offset 0 and size 0 lock the whole vertex buffer. Changing vertices leaves the kept subset
      // alone, since it holds only triangles built from indices.
      return vertexBuffer_->Lock(0, 0, ppData, Flags);
    });
  }
  STDMETHODIMP UnlockVertexBuffer() override {
    return Call("ID3DXMesh::UnlockVertexBuffer", {}, [] { return std::string(); },
                [&] { return vertexBuffer_->Unlock(); });
  }
  STDMETHODIMP LockIndexBuffer(DWORD Flags, LPVOID* ppData) override {
    return Call("ID3DXMesh::LockIndexBuffer", {}, [&] { return Args(Hex{Flags}, Ptr{ppData}); }, [&] {
      Require(ppData != nullptr);
      // The caller may write the indices from here on, so the triangles kept for the last subset
      // are dropped. The pointer stays valid because indices_ is never resized after construction.
      Forget();
      *ppData = indices_.data();
      return D3D_OK;
    });
  }
  STDMETHODIMP UnlockIndexBuffer() override {
    return Call("ID3DXMesh::UnlockIndexBuffer", {}, [] { return std::string(); }, [&] {
      Forget();
      return D3D_OK;
    });
  }
  STDMETHODIMP LockAttributeBuffer(DWORD Flags, DWORD** ppData) override {
    return Call("ID3DXMesh::LockAttributeBuffer", {}, [&] { return Args(Hex{Flags}, Ptr{ppData}); }, [&] {
      Require(ppData != nullptr);
      // The attributes decide which faces belong to a subset, so the kept subset is dropped here
      // as it is for the indices.
      Forget();
      *ppData = attributes_.data();
      return D3D_OK;
    });
  }
  STDMETHODIMP UnlockAttributeBuffer() override {
    return Call("ID3DXMesh::UnlockAttributeBuffer", {}, [] { return std::string(); }, [&] {
      Forget();
      return D3D_OK;
    });
  }

 private:
  // The triangles of the faces of one attribute and their highest index.
  struct Subset {
    DWORD attribute;
    std::vector<Triangle> triangles;
    // This stays 0 when no face has the attribute.
    std::uint32_t highest = 0;
  };

  // The subset drawn last is kept until the indices or attributes are locked
  // again (or unlocked, as they are written between the two): a mesh of
  // thousands of faces is redrawn unchanged frame after frame.
  const Subset& SubsetOf(DWORD attribute) {
    if (subset_ && subset_->attribute == attribute) return *subset_;
    // The old subset is dropped before building, so if building throws, no stale subset is left
    // for a later draw.
    subset_.reset();
    Subset subset{attribute, {}, 0};
    // Every face may match, so faces_ bounds the count and push_back never reallocates.
    subset.triangles.reserve(faces_);
    for (DWORD f = 0; f < faces_; ++f) {
      if (attributes_[f] != attribute) continue;
      // The indices of face f are the three starting at 3f; face 2, for example, reads indices 6,
      // 7 and 8.
      const std::size_t first = 3 * static_cast<std::size_t>(f);
      subset.triangles.push_back({Index(first), Index(first + 1), Index(first + 2)});
      const Triangle& t = subset.triangles.back();
      subset.highest = std::max({subset.highest, t.v[0], t.v[1], t.v[2]});
    }
    return subset_.emplace(std::move(subset));
  }

  // Drops the kept subset, under the device's lock as DrawSubset keeps it.
  void Forget() {
    std::lock_guard lock(DeviceOf(device_.get()).mutex());
    subset_.reset();
  }

  // memcpy reads the index bytes out of the byte vector without needing them to be aligned. The
  // value is taken in the host's byte order.
  std::uint32_t Index(std::size_t i) const {
    if (wide_) {
      std::uint32_t v;
      std::memcpy(&v, indices_.data() + i * 4, 4);
      return v;
    }
    std::uint16_t v;
    std::memcpy(&v, indices_.data() + i * 2, 2);
    return v;
  }

  ComRef<IDirect3DDevice9> device_;
  ComRef<IDirect3DVertexBuffer9> vertexBuffer_;
  DWORD faces_;
  DWORD vertices_ = 0;
  DWORD fvf_;
  bool wide_;
  std::vector<std::uint8_t> indices_;
  std::vector<DWORD> attributes_;
  // This is empty until the first draw and again after each Forget.
  std::optional<Subset> subset_;
};

}  // namespace
}  // namespace platform::d3dx9

using namespace platform::d3d9;

HRESULT D3DXCreateMeshFVF(DWORD NumFaces, DWORD NumVertices, DWORD Options, DWORD FVF, IDirect3DDevice9* pDevice,
                          ID3DXMesh** ppMesh) {
  return Call("D3DXCreateMeshFVF", {},
              [&] { return Args(NumFaces, NumVertices, Hex{Options}, Hex{FVF}, Ptr{pDevice}, Ptr{ppMesh}); }, [&] {
                Require(ppMesh != nullptr);
                *ppMesh = nullptr;
                DeviceOf(pDevice);
                // Capping faces at 2^24 keeps the index storage, faces · 3 · 4 bytes, at most
                // 201,326,592 bytes.
                Require(NumFaces > 0 && NumVertices > 0 && NumFaces <= (1u << 24));
                // 16-bit indices reach 65535 vertices.
                Require((Options & D3DXMESH_32BIT) || NumVertices <= 0xFFFF);
                *ppMesh = new platform::d3dx9::Mesh(pDevice, NumFaces, NumVertices, Options, FVF);
                return D3D_OK;
              });
}
