#pragma once
// The graphics interface's narrow font description. The system keeps fonts as
// text and reads them into this structure, whose layout callers rely on.
#include "platform/base/types.h"

inline constexpr int LF_FACESIZE = 32;

struct LOGFONTA {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  CHAR lfFaceName[LF_FACESIZE];  // zero-terminated, in the ANSI code page
};

static_assert(sizeof(LOGFONTA) == 60);
