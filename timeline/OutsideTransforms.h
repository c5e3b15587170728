#pragma once
// The maker's transforms that lie outside the system. Effect nodes only name
// them: a class id and named, timed values; the editing services create them
// when they render. Listed here: their class ids, the properties the system
// writes to each, and the one number they expect from their caller.
#include <string_view>

#include "platform/base/guid.h"
#include "platform/base/types.h"

namespace destl::outside {

// The value every one of these transforms that checks its caller receives as
// its "Copyright" property: the same number for all of them ("ZORL" in ASCII).
// It is neither 0 nor -1, which parameter sets read as "the fixed value" and
// "not sent".
inline constexpr LONG kCopyright = 0x5A4F524C;

// Standard properties a parameter set may send to any of them.
inline constexpr std::u16string_view kCopyrightProperty = u"Copyright";
inline constexpr std::u16string_view kProgressProperty = u"Progress";
inline constexpr std::u16string_view kDurationProperty = u"Duration";

struct MooPlayer {
  static constexpr CLSID kClsid = platform::Guid("{AE5B5C4A-4721-4077-B148-29591ECBF609}");
  static constexpr std::u16string_view kMooFile = u"MooFile";
  static constexpr std::u16string_view kMooPath = u"MooPath";
  static constexpr std::u16string_view kUseDXTDuration = u"UseDXTDuration";
};

struct PictureRenderer {
  static constexpr CLSID kClsid = platform::Guid("{986644D1-6A97-4C23-8BA7-CD67B11463E1}");
  static constexpr std::u16string_view kPictureFile = u"PictureFile";
  static constexpr std::u16string_view kQuality = u"Quality";
  static constexpr std::u16string_view kAspectRatio = u"AspectRatio";
  static constexpr std::u16string_view kResizeMode = u"ResizeMode";
  static constexpr std::u16string_view kPosX = u"PosX";
  static constexpr std::u16string_view kPosY = u"PosY";
  static constexpr std::u16string_view kScaleX = u"ScaleX";
  static constexpr std::u16string_view kScaleY = u"ScaleY";
  static constexpr std::u16string_view kAnchorX = u"AnchorX";
  static constexpr std::u16string_view kAnchorY = u"AnchorY";
  static constexpr std::u16string_view kRotationDegrees = u"RotationDegrees";
  static constexpr std::u16string_view kFlushCoordinates = u"FlushCoordinates";
};

// Besides these, the title and credits text properties.
struct TextRenderer {
  static constexpr CLSID kClsid = platform::Guid("{AA478771-468A-41AB-9D97-263B6580FE8C}");
  static constexpr std::u16string_view kTextString = u"TextString";
  static constexpr std::u16string_view kFontSetting = u"FontSetting";
  static constexpr std::u16string_view kAutoResize = u"AutoResize";
};

// One transform for many picture effects, chosen by number; also slow motion.
struct ImageEffect {
  static constexpr CLSID kClsid = platform::Guid("{AA478751-468A-41AB-9D97-263B6580FE8C}");
  // The class id as the slow-motion node and the flash effect name it.
  static constexpr std::u16string_view kClsidText = u"{AA478751-468A-41ab-9D97-263B6580FE8C}";
  static constexpr std::u16string_view kEffectType = u"EffectType";
  static constexpr std::u16string_view kSloMoFactor = u"SloMoFactor";
  // The effect type of slow motion (the dictionary's "Deinterlace").
  static constexpr LONG kSlowMotionType = 17;
};

struct PlacementWrapper {
  static constexpr CLSID kClsid = platform::Guid("{1E680528-EBD9-4F0F-AD2F-B01ED04EE903}");
  static constexpr std::u16string_view kCentreX = u"CentreX";
  static constexpr std::u16string_view kCentreY = u"CentreY";
  static constexpr std::u16string_view kScale = u"Scale";
  static constexpr std::u16string_view kAngleOfRotation = u"AngleOfRotation";
};

// The artistic filters take no properties of their own.
struct ArtisticFilter {
  static constexpr CLSID kCartoon = platform::Guid("{83FA6AF5-5751-4783-8CE6-3F8A3320E154}");
  static constexpr CLSID kNeon = platform::Guid("{46754C1C-1AEC-4EDC-A735-527FAEDB28F2}");
  static constexpr CLSID kFilmNoir = platform::Guid("{7E002E7C-1050-47DB-919A-8B7E09CA78F2}");
  static constexpr CLSID kPencilDrawing = platform::Guid("{78AEE122-5292-4064-BC61-52B8B1C31E0E}");
  static constexpr CLSID kWaterColor = platform::Guid("{5897C539-6B62-40AD-A630-A349FFEF9731}");
};

struct Blur {
  static constexpr CLSID kClsid = platform::Guid("{480C8E9E-3EB1-4EFE-A701-E0418D0BDB42}");
  static constexpr std::u16string_view kBrushLength = u"BrushLength";
  static constexpr std::u16string_view kBrushInfluence = u"BrushInfluence";
  static constexpr std::u16string_view kRayType = u"RayType";
  static constexpr std::u16string_view kAnimatedBlur = u"AnimatedBlur";
};

struct PicturePaste {
  static constexpr CLSID kClsid = platform::Guid("{A931ABFB-473B-43B0-9EC4-69EB26B230F6}");
  static constexpr std::u16string_view kFile = u"File";
  static constexpr std::u16string_view kSimplePasteOperation = u"SimplePasteOperation";
};

// The editing services' own SMPTE wipe: a numbered mask, or a mask picture.
struct SmpteWipe {
  static constexpr CLSID kClsid = platform::Guid("{DE75D012-7A65-11D2-8CEA-00A0C9441E20}");
};

struct ColourMix {
  static constexpr CLSID kClsid = platform::Guid("{F0BA00A2-A4CC-4D1B-871F-8EA152BADBC6}");
  static constexpr std::u16string_view kColor = u"Color";
  static constexpr std::u16string_view kVideoColorMix = u"VideoColorMix";
  static constexpr std::u16string_view kInputMix = u"InputMix";
};

}  // namespace destl::outside
