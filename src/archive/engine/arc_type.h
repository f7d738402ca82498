#pragma once
// Archive types as the detection reports them, and the sets the engine tests them against.
#include <cstdint>
#include <string>
#include <string_view>

namespace quintex::archive {

// The numeric order is part of the contract: type sets are bit sets indexed by it.
enum TArcType : std::uint8_t {
  atNA,
  atUnsupported,
  atFileOpenErr,
  atUnknown,
  atAce,
  atAceExe,
  atArc,
  atArcExe,
  atArj,
  atArjExe,
  atB64,
  atBh,
  atBhExe,
  atCab,
  atCabExe,
  atGZip,
  atHA,
  atJar,
  atJarExe,
  atLha,
  atLhaExe,
  atLzh,
  atLzhExe,
  atMsGZ,
  atPak,
  atPakExe,
  atRar,
  atRarExe,
  atTar,
  atTarGZip,
  atUUE,
  atZip,
  atZipExe,
  atZipDS,
  atZipMV,
  atZoo,
  kArcTypeCount
};

class TArcTypeSet {
public:
  constexpr TArcTypeSet(std::initializer_list<TArcType> types) {
    for (TArcType t : types) bits_ |= std::uint64_t{1} << t;
  }
  constexpr bool contains(TArcType t) const { return (bits_ >> t) & 1; }

private:
  std::uint64_t bits_ = 0;
};

inline constexpr TArcTypeSet Invalid_ArcType{atNA, atUnsupported, atFileOpenErr, atUnknown};
inline constexpr TArcTypeSet Zipped_ArcType{atJar, atJarExe, atZip, atZipExe};
inline constexpr TArcTypeSet Wrapper_ArcType{atAce, atAceExe, atCab, atCabExe, atRar, atRarExe};
// Every type whose directory is the ZIP one.
inline constexpr TArcTypeSet ZipFamily_ArcType{atZip, atZipExe, atJar, atJarExe, atZipDS, atZipMV};

inline bool isValidArcType(TArcType t) { return !Invalid_ArcType.contains(t); }

// "atZip" and so on; "atNA" for a value out of range.
std::string_view arcTypeName(TArcType t);

// Index of `ext` (with its dot, any letter case) in the list of archive extensions, or -1.
int IsArchiveExt(std::string_view ext);

} // namespace quintex::archive
