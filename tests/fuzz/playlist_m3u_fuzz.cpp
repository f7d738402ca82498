#define PLAYLIST_FUZZ_READER 2
#include "playlist_fuzz_body.h"
