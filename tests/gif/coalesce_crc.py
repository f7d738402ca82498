#!/usr/bin/env python3
"""CRC-32 of each frame that ImageMagick's `convert FILE -coalesce` composes, one per line, in
the form quintex-tool gif prints it (RGBA, pixels of alpha 0 written as 00 00 00 00)."""
import subprocess
import sys
import zlib

path = sys.argv[1]
info = subprocess.run(["identify", "-format", "%W %H\n", path], capture_output=True, check=True,
                      text=True).stdout.split("\n")[0].split()
w, h = int(info[0]), int(info[1])
raw = subprocess.run(["convert", path, "-coalesce", "-depth", "8", "rgba:-"], capture_output=True,
                     check=True).stdout
size = w * h * 4
for i in range(0, len(raw), size):
    frame = bytearray(raw[i:i + size])
    for p in range(3, size, 4):
        if frame[p] == 0:
            frame[p - 3:p] = b"\0\0\0"
    print("%08X" % zlib.crc32(bytes(frame)))
