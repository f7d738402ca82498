#pragma once
// The engine's numbered errors (25101-26899) and the one exception type that aborts an
// operation. Texts live only in errors.cpp.
#include <stdexcept>
#include <string>
#include <string_view>

namespace quintex::archive {

enum ErrorCode : int {
  E_BADHEADER = 25114, // "Bad file header"
  E_BADOFFSET = 25115, // "Bad offset to local header"
  E_BADBLOCK = 25116,
  E_INCORRECTBITS = 25134,
  E_BROKENCHAIN = 25135,
  E_WRITE = 25136,
  E_CLOSE = 25138,
  E_INCOMPLETECODESET = 25139,
  E_CORRUPTINPUT = 25140,
  E_CRCERROR = 25151,
  E_BADDECODETREE = 25152,
  E_DISKFULL = 25160,
  E_NOEOF = 25172,
  E_NOEOL = 25178,
  E_FILENOTFOUND = 25192,
  E_FOPEN = 25235,
  E_READ = 25236,
  E_INVALIDARC = 25244,
  E_INVALIDNAME = 25245,
  E_MEMORY = 25253,
  E_UNRARDLL = 25260,
  E_CABDLL = 25261,
  E_MULTIPARTGZIP = 25264,
  E_NOTHINGTODO = 25268,
  E_REQUIREDEVENT = 25270,
  E_PASSWORD = 25290,
  E_STACKOVERFLOW = 25305,
  E_UNSUPPORTEDMETHOD = 25326,
  E_UNKNOWNTYPE = 25327,
  E_USERCANCEL = 25443,
  E_INVALIDPASSWORD = 26517,
};

inline constexpr int kFirstErrorCode = 25101;
inline constexpr int kLastErrorCode = 26899;

// The text of a code; "Error <code>" for a code in the range without a text of its own.
std::string errorText(int code);

// Thrown after an error has been reported through OnError, to end the running operation.
// Caught where the operation starts (Activate, Extract); never seen by the owner.
class EArchiveError : public std::runtime_error {
public:
  explicit EArchiveError(int code) : std::runtime_error(errorText(code)), code_(code) {}
  int code() const { return code_; }

private:
  int code_;
};

} // namespace quintex::archive
