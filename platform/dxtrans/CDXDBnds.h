#pragma once
// Discrete bounds as a value: the x and y extents of an area, with the z and
// time extents a surface ignores set to one unit.
#include "platform/dxtrans/dxtrans.h"

class CDXDBnds : public DXBNDS {
 public:
  CDXDBnds() : DXBNDS{DXBT_DISCRETE, {{{0, 0}, {0, 0}, {0, 1}, {0, 1}}}} {}
  explicit CDXDBnds(const RECT& rect) : CDXDBnds() { SetXYRect(rect); }
  explicit CDXDBnds(const DXBNDS& bounds) : DXBNDS(bounds) {}

  void SetXYRect(const RECT& rect) {
    u.D[DXB_X] = {rect.left, rect.right};
    u.D[DXB_Y] = {rect.top, rect.bottom};
  }
  void GetXYRect(RECT& rect) const {
    rect = {u.D[DXB_X].Min, u.D[DXB_Y].Min, u.D[DXB_X].Max, u.D[DXB_Y].Max};
  }
  LONG Width() const { return u.D[DXB_X].Max - u.D[DXB_X].Min; }
  LONG Height() const { return u.D[DXB_Y].Max - u.D[DXB_Y].Min; }
};
