#pragma once
// The text object's built-in texts and fonts, by language (UTF-8).
#include "timeline/LocalizedStringTable.h"

// The title shown when the host gives no text.
inline constexpr LocalizedStringRow kDefaultTitleTexts[] = {
    {1030, "min zoral"},
    {1031, "mein zoral"},
    {1033, "my zoral"},
    {3082, "mi zoral"},
    {1035, "minun zoral"},
    {1036, "mon zoral"},
    {1040, "il mio zoral"},
    {1041, "私の zoral"},
    {1042, "나의 zoral"},
    {1043, "mijn zoral"},
    {1044, "min zoral"},
    {2070, "o meu zoral"},
    {1046, "meu zoral"},
    {1053, "min zoral"},
    {2052, "我的 zoral"},
    {1028, "我的 zoral"},
    {0, ""},
};

// The credit line shown when the host gives no text.
inline constexpr LocalizedStringRow kDefaultCreditsTexts[] = {
    {1030, "stylet af zoral"},
    {1031, "gestaltet von zoral"},
    {1033, "styled by zoral"},
    {3082, "estilo de zoral"},
    {1035, "tyylin teki zoral"},
    {1036, "stylisé par zoral"},
    {1040, "stile di zoral"},
    {1041, "スタイル: zoral"},
    {1042, "스타일: zoral"},
    {1043, "vormgegeven door zoral"},
    {1044, "stilsatt av zoral"},
    {2070, "estilizado por zoral"},
    {1046, "estilizado por zoral"},
    {1053, "stiliserad av zoral"},
    {2052, "风格：zoral"},
    {1028, "風格：zoral"},
    {0, ""},
};

// Fonts for the languages whose scripts the default font lacks; used only for
// an exact match of the language.
inline constexpr LocalizedStringRow kTitleFonts[] = {
    {1041, "-14,0,0,0,400,0,0,0,128,0,0,0,0,ＭＳ Ｐ明朝"},
    {1042, "-18,0,0,0,400,0,0,0,129,0,0,0,0,Batang"},
    {2052, "-14,0,0,0,400,0,0,0,134,0,0,0,0,宋体"},
    {1028, "-18,0,0,0,400,0,0,0,136,0,0,0,0,MingliU"},
    {0, ""},
};

inline constexpr LocalizedStringRow kCreditsFonts[] = {
    {1041, "-14,0,0,0,400,0,0,0,128,0,0,0,0,ＭＳ Ｐ明朝"},
    {1042, "-13,0,0,0,800,0,0,0,129,0,0,0,0,Batang"},
    {2052, "-14,0,0,0,400,0,0,0,134,0,0,0,0,宋体"},
    {1028, "-14,0,0,0,400,0,0,0,136,0,0,0,0,MingliU"},
    {0, ""},
};
