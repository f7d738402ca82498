#define PLAYLIST_FUZZ_READER 0
#include "playlist_fuzz_body.h"
