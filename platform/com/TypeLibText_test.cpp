/*
 * Tests ParseTypeLibText on one text that uses every key and on a set of texts that break the
 * format, and checks that the output of FormatTypeLibText parses back to an equal value.
 */
#include "platform/com/TypeLibText.h"

#include <gtest/gtest.h>

using platform::com::InterfaceKind;
using platform::com::ParseTypeLibText;

TEST(TypeLibText, ReadsEveryFieldAndWritesItBack) {
  // The key LibId is written in mixed case and the kind Dual is capitalised, so keys and kinds are
  // expected to compare case-insensitively; the second coclass ends in a comma to give an empty
  // doc string.
  auto lib = ParseTypeLibText(R"(
# Shadework's library
LibId   = {C1AC8BAA-22F7-4E9B-AFE8-871813949C01}
version = 1.10
lcid = 1033
flags = 0x8
name = SHADEWORKLib
doc = Shadework 1.0 Type Library
coclass = {A7A9F00D-472C-49B3-A808-552E9A2B11AE}, GPUDrivenEffects, GPUDrivenEffects Class, with a comma
coclass = {30A56242-F8C4-469F-8FD5-425D599534BE}, GPUDrivenTransitions,
interface = {A7A9F00E-472C-49B3-A808-552E9A2B11AE}, IGPUDrivenEffects, Dual
interface = {A7A9F00F-472C-49B3-A808-552E9A2B11AE}, IDXEffect, dispinterface
)");
  ASSERT_TRUE(lib);
  EXPECT_EQ(lib->libid, platform::Guid("{C1AC8BAA-22F7-4E9B-AFE8-871813949C01}"));
  EXPECT_EQ(lib->major, 1);
  // version 1.10 reads as minor 10, because each part is a decimal whole number and not a
  // fraction.
  EXPECT_EQ(lib->minor, 10);
  EXPECT_EQ(lib->lcid, 1033u);
  EXPECT_EQ(lib->flags, platform::com::LIBFLAG_FHASDISKIMAGE);
  EXPECT_EQ(lib->name, "SHADEWORKLib");
  EXPECT_EQ(lib->doc, "Shadework 1.0 Type Library");
  ASSERT_EQ(lib->coclasses.size(), 2u);
  // Everything after the second comma is the doc, so the doc's own comma stays in the text.
  EXPECT_EQ(lib->coclasses[0].doc, "GPUDrivenEffects Class, with a comma");
  EXPECT_EQ(lib->coclasses[1].name, "GPUDrivenTransitions");
  EXPECT_EQ(lib->coclasses[1].doc, "");
  ASSERT_EQ(lib->interfaces.size(), 2u);
  EXPECT_EQ(lib->interfaces[0].kind, InterfaceKind::Dual);
  EXPECT_EQ(lib->interfaces[1].kind, InterfaceKind::DispInterface);

  // Both sides are optionals, and equality also needs every coclass and interface in the same
  // order.
  EXPECT_EQ(ParseTypeLibText(platform::com::FormatTypeLibText(*lib)), lib);
}

TEST(TypeLibText, RejectsTextsOutsideTheFormat) {
  // Most bad texts below are this valid text with one line added, so the rejection comes from that
  // line alone.
  const std::string valid = "libid = {C1AC8BAA-22F7-4E9B-AFE8-871813949C01}\nversion = 1.0\nname = L\n";
  ASSERT_TRUE(ParseTypeLibText(valid));
  // In order: a repeated single key, an unknown key, a line without '=', an unknown interface
  // kind, a class id without braces, a version without a minor part and a version in hex.
  for (const std::string& text : {
           std::string("version = 1.0\nname = L\n"),  // no libid
           valid + "name = Again\n",
           valid + "colour = blue\n",
           valid + "no equals sign\n",
           valid + "interface = {C1AC8BAA-22F7-4E9B-AFE8-871813949C01}, I, sideways\n",
           valid + "coclass = C1AC8BAA, Name, Doc\n",
           std::string("libid = {C1AC8BAA-22F7-4E9B-AFE8-871813949C01}\nversion = 1\nname = L\n"),
           std::string("libid = {C1AC8BAA-22F7-4E9B-AFE8-871813949C01}\nversion = 0x1.0\nname = L\n"),
       }) {
    EXPECT_FALSE(ParseTypeLibText(text)) << text;
  }
}
