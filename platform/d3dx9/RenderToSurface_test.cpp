/*
 * Checks the render-to-surface object against a test device: that BeginScene moves the device onto
 * the given surface, a depth surface of its own and a full viewport, and that EndScene puts back
 * the target, depth surface and viewport exactly. Further tests check that its inner device calls
 * neither reach the call log nor take a fault rule meant for the application's own call, and that
 * surfaces of the wrong size or of another device are refused. The last test builds a two-face
 * mesh by hand and draws one attribute subset of it.
 */
#include <gtest/gtest.h>

#include "platform/d3d9/testing/DeviceFixture.h"
#include "platform/d3dx9/d3dx9.h"

namespace platform::d3dx9 {
namespace {

using d3d9::testing::ComRef;

class RenderToSurfaces : public d3d9::testing::DeviceTest {};

TEST_F(RenderToSurfaces, BeginSceneSetsTheSurfaceAndEndSceneRestores) {
  auto target = SetTarget(20, 10);
  // A viewport unlike the target's full size, X 2, Y 1, 10 × 5, depth 0.25 to 0.75, so its return
  // after EndScene can be seen field by field.
  D3DVIEWPORT9 part{2, 1, 10, 5, 0.25f, 0.75f};
  ASSERT_EQ(device_->SetViewport(&part), D3D_OK);
  ComRef<IDirect3DSurface9> depthBefore;
  device_->GetDepthStencilSurface(depthBefore.put());

  ComRef<IDirect3DTexture9> texture;
  ASSERT_EQ(D3DXCreateTexture(device_.get(), 8, 6, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                              texture.put()),
            D3D_OK);
  ComRef<IDirect3DSurface9> surface;
  ASSERT_EQ(texture->GetSurfaceLevel(0, surface.put()), D3D_OK);
  ComRef<ID3DXRenderToSurface> rts;
  // 8 × 6 and A8R8G8B8 match the texture, so BeginScene's size and format check passes; TRUE asks
  // for a D16 depth surface of its own.
  ASSERT_EQ(D3DXCreateRenderToSurface(device_.get(), 8, 6, D3DFMT_A8R8G8B8, TRUE, D3DFMT_D16, rts.put()), D3D_OK);

  ASSERT_EQ(rts->BeginScene(surface.get(), nullptr), D3D_OK);
  ComRef<IDirect3DSurface9> now, depthNow;
  device_->GetRenderTarget(0, now.put());
  device_->GetDepthStencilSurface(depthNow.put());
  EXPECT_EQ(now.get(), surface.get());
  // The depth surface in use is the object's own, not the one the device had before.
  EXPECT_NE(depthNow.get(), depthBefore.get());
  D3DSURFACE_DESC desc{};
  depthNow->GetDesc(&desc);
  EXPECT_EQ(desc.Format, D3DFMT_D16);
  EXPECT_EQ(desc.Width, 8u);
  D3DVIEWPORT9 viewport{};
  device_->GetViewport(&viewport);
  // BeginScene was given no viewport, so the viewport spans the whole 8 × 6 surface.
  EXPECT_EQ(viewport.Width, 8u);
  EXPECT_EQ(viewport.Height, 6u);
  // The device's scene is already open, so the application's own BeginScene fails, and so does a
  // nested one on the object.
  EXPECT_EQ(device_->BeginScene(), D3DERR_INVALIDCALL);  // the scene is open
  EXPECT_EQ(rts->BeginScene(surface.get(), nullptr), D3DERR_INVALIDCALL);
  // Drawing into the texture's surface clears into the texture.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  ASSERT_EQ(rts->EndScene(0), D3D_OK);
  // A second EndScene without a BeginScene is refused.
  EXPECT_EQ(rts->EndScene(0), D3DERR_INVALIDCALL);

  now.reset();
  depthNow.reset();
  device_->GetRenderTarget(0, now.put());
  device_->GetDepthStencilSurface(depthNow.put());
  // Every piece of device state from before BeginScene is back, down to the viewport's MinZ.
  EXPECT_EQ(now.get(), target.get());
  EXPECT_EQ(depthNow.get(), depthBefore.get());
  device_->GetViewport(&viewport);
  EXPECT_EQ(viewport.X, 2u);
  EXPECT_EQ(viewport.Width, 10u);
  EXPECT_EQ(viewport.MinZ, 0.25f);
  // The device's scene was closed by EndScene, so a new one opens.
  EXPECT_EQ(device_->BeginScene(), D3D_OK);
  device_->EndScene();
}

TEST_F(RenderToSurfaces, TheLogAndTheFaultRulesSeeOnlyTheCallsMade) {
  ComRef<IDirect3DTexture9> texture;
  ComRef<IDirect3DSurface9> surface;
  ComRef<ID3DXRenderToSurface> rts;
  D3DXCreateTexture(device_.get(), 8, 6, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, texture.put());
  texture->GetSurfaceLevel(0, surface.put());
  D3DXCreateRenderToSurface(device_.get(), 8, 6, D3DFMT_A8R8G8B8, TRUE, D3DFMT_D16, rts.put());
  // A rule for the device's call is not taken by the render-to-surface's own use of it.
  platform::fault::FailNext("IDirect3DDevice9::SetRenderTarget", E_FAIL);
  d3d9::StartCallLog();
  ASSERT_EQ(rts->BeginScene(surface.get(), nullptr), D3D_OK);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  ASSERT_EQ(rts->EndScene(0), D3D_OK);
  d3d9::StopCallLog();
  // Only the calls the test made appear; 0x3 is the two clear flags together, and the null
  // viewport is logged as NULL.
  const std::vector<std::string> want = {"ID3DXRenderToSurface::BeginScene(ptr, NULL)",
                                         "IDirect3DDevice9::Clear(0, NULL, 0x3, 0xFF000000, 1, 0)",
                                         "ID3DXRenderToSurface::EndScene(0x0)"};
  EXPECT_EQ(d3d9::TakeCallLog(), want);
  // The rule is still armed and is taken by the first SetRenderTarget the application makes
  // itself.
  EXPECT_EQ(device_->SetRenderTarget(0, surface.get()), E_FAIL);
  platform::fault::FailNext("ID3DXRenderToSurface::BeginScene", E_OUTOFMEMORY);
  // A rule named for the object's own method does take effect.
  EXPECT_EQ(rts->BeginScene(surface.get(), nullptr), E_OUTOFMEMORY);
}

TEST_F(RenderToSurfaces, RefusesASurfaceOfAnotherSizeOrDevice) {
  ComRef<ID3DXRenderToSurface> rts;
  ASSERT_EQ(D3DXCreateRenderToSurface(device_.get(), 8, 6, D3DFMT_A8R8G8B8, TRUE, D3DFMT_D16, rts.put()), D3D_OK);
  ComRef<IDirect3DTexture9> small, foreign;
  ComRef<IDirect3DSurface9> smallSurface, foreignSurface;
  D3DXCreateTexture(device_.get(), 4, 6, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, small.put());
  small->GetSurfaceLevel(0, smallSurface.put());
  auto other = d3d9::testing::MakeDevice(d3d_.get(), window_.get());
  D3DXCreateTexture(other.get(), 8, 6, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, foreign.put());
  foreign->GetSurfaceLevel(0, foreignSurface.put());
  // The surface is 4 wide where the object wants 8.
  EXPECT_EQ(rts->BeginScene(smallSurface.get(), nullptr), D3DERR_INVALIDCALL);
  // Same size and format, but made on a second device.
  EXPECT_EQ(rts->BeginScene(foreignSurface.get(), nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateRenderToSurface(device_.get(), 0, 6, D3DFMT_A8R8G8B8, TRUE, D3DFMT_D16, rts.put()),
            D3DERR_INVALIDCALL);
}

TEST_F(RenderToSurfaces, MeshesHoldVerticesIndicesAndAttributes) {
  ComRef<ID3DXMesh> mesh;
  ASSERT_EQ(D3DXCreateMeshFVF(2, 4, D3DXMESH_MANAGED, 0x212, device_.get(), mesh.put()), D3D_OK);
  EXPECT_EQ(mesh->GetNumFaces(), 2u);
  EXPECT_EQ(mesh->GetNumVertices(), 4u);
  EXPECT_EQ(mesh->GetFVF(), 0x212u);
  // Mirrors the ten floats of each vertex of this mesh, so the locked buffer can be written as an
  // array of Vertex.
  struct Vertex {
    float x, y, z, nx, ny, nz, u0, v0, u1, v1;
  };
  Vertex* v = nullptr;
  ASSERT_EQ(mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&v)), D3D_OK);
  EXPECT_EQ(v[3].x, 0.0f);  // zero-filled
  // A square from -1 to 1 in x and y, every corner at z 0 facing +z.
  const Vertex corners[] = {{-1, 1, 0, 0, 0, 1, 0, 0, 0, 0},
                            {1, 1, 0, 0, 0, 1, 0, 0, 0, 0},
                            {-1, -1, 0, 0, 0, 1, 0, 0, 0, 0},
                            {1, -1, 0, 0, 0, 1, 0, 0, 0, 0}};
  std::copy(std::begin(corners), std::end(corners), v);
  mesh->UnlockVertexBuffer();
  WORD* index = nullptr;
  ASSERT_EQ(mesh->LockIndexBuffer(0, reinterpret_cast<void**>(&index)), D3D_OK);
  // Face 0 is the upper-left triangle 0, 1, 2; face 1 the lower-right one 2, 1, 3, sharing the
  // diagonal.
  const WORD faces[] = {0, 1, 2, 2, 1, 3};
  std::copy(std::begin(faces), std::end(faces), index);
  mesh->UnlockIndexBuffer();
  DWORD* attributes = nullptr;
  ASSERT_EQ(mesh->LockAttributeBuffer(0, &attributes), D3D_OK);
  // A new mesh puts every face in attribute 0.
  EXPECT_EQ(attributes[1], 0u);
  attributes[1] = 1;  // the lower-right face in another subset
  mesh->UnlockAttributeBuffer();

  auto target = SetTarget(4, 4);
  auto white = MakeTexture(1, 1, {0xFFFFFFFF});
  device_->SetTexture(0, white.get());
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  // Drawing a subset outside a scene is refused.
  EXPECT_EQ(mesh->DrawSubset(0), D3DERR_INVALIDCALL);  // no scene
  device_->BeginScene();
  ASSERT_EQ(mesh->DrawSubset(0), D3D_OK);
  device_->EndScene();
  auto shown = ReadBack(target.get());
  // On the 4 × 4 target, pixel 0 lies inside face 0 and pixel 15 only under face 1, so it keeps
  // the black clear colour.
  EXPECT_EQ(shown[0], 0xFFFFFFFFu);       // upper left: subset 0
  EXPECT_EQ(shown[4 * 4 - 1], 0xFF000000u);  // lower right: subset 1, not drawn
  device_->SetTexture(0, nullptr);

  // 70000 vertices is more than a 16-bit index can reach.
  EXPECT_EQ(D3DXCreateMeshFVF(1, 70000, D3DXMESH_MANAGED, 0x212, device_.get(), mesh.put()), D3DERR_INVALIDCALL);
  // A mesh with no faces is refused.
  EXPECT_EQ(D3DXCreateMeshFVF(0, 3, D3DXMESH_MANAGED, 0x212, device_.get(), mesh.put()), D3DERR_INVALIDCALL);
  platform::fault::FailNext("D3DXCreateMeshFVF", E_OUTOFMEMORY);
  EXPECT_EQ(D3DXCreateMeshFVF(1, 3, D3DXMESH_MANAGED, 0x212, device_.get(), mesh.put()), E_OUTOFMEMORY);
}

}  // namespace
}  // namespace platform::d3dx9
