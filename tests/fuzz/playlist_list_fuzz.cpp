#define PLAYLIST_FUZZ_READER 1
#include "playlist_fuzz_body.h"
