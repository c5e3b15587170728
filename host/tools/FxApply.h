#pragma once
// fxapply: applies a video effect of the Shadework module to a picture, or
// one of its transitions to two pictures, as the editing services would, and
// writes one PNG per progress value.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/dxtrans/dxtrans.h"

struct FxApplyOptions {
  std::string effect;      // FxType, for an effect
  std::string transition;  // TxType, for a transition from `input` into `inputB`
  std::filesystem::path input;
  std::filesystem::path inputB;
  std::filesystem::path outputPrefix;
  std::vector<float> progress;  // 0.5 when none is given
  std::vector<std::pair<std::string, std::string>> properties;  // --set Name=value, in order
  DXSAMPLEFORMATENUM format = DXPF_ARGB32;
};

// What went wrong, in words for the user.
class FxApplyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr char kFxApplyUsage[] =
    "usage: fxapply [--progress P[,P...]] [--set Name=value]... [--format pmargb32|argb32|rgb32|rgb24]\n"
    "               EFFECT INPUT.png OUTPUT-PREFIX\n"
    "       fxapply [options] --transition NAME A.png B.png OUTPUT-PREFIX\n"
    "Writes OUTPUT-PREFIX-<progress>.png for each progress (0.500 when none is given).";

// The arguments after the program's name; FxApplyError for anything else.
FxApplyOptions ParseFxApplyArguments(const std::vector<std::string>& arguments);

// Registers `module` in the registry in use, creates Shadework.GPUDrivenEffects
// (or, for a transition, Shadework.GPUDrivenTransitions) through COM, puts
// FxType (TxType) and the --set properties, renders the input (A into B) at
// each progress and writes the PNGs (each under a temporary name, then
// renamed). Returns the files written; FxApplyError names what failed, and a
// picture that cannot be read, or two of different sizes, write nothing.
std::vector<std::filesystem::path> RunFxApply(const FxApplyOptions& options, const std::filesystem::path& module);
