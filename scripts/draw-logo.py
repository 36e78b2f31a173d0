#!/usr/bin/env python3
"""Draws zorv's logo for the GUIs' engine lists: 100 x 50 pixels, the name in
block letters over the edge of a board. Writes data/plugins/logos/zorv.png
(or the path given); the committed file is this script's output."""
import struct
import sys
import zlib
from pathlib import Path

WIDTH, HEIGHT = 100, 50
BACKGROUND = (43, 43, 43)
LIGHT = (240, 217, 181)
DARK = (181, 136, 99)

# Lower-case letters, five pixels square, drawn four times as large.
LETTERS = {
    "z": ["#####", "...#.", "..#..", ".#...", "#####"],
    "o": [".###.", "#...#", "#...#", "#...#", ".###."],
    "r": ["#.##.", "##..#", "#....", "#....", "#...."],
    "v": ["#...#", "#...#", "#...#", ".#.#.", "..#.."],
}
SCALE = 4
LETTER_GAP = 4
TEXT_TOP = 5
SQUARE = 10
BOARD_TOP = 34


def draw():
    pixels = [[BACKGROUND] * WIDTH for _ in range(HEIGHT)]
    word = "zorv"
    width = len(word) * 5 * SCALE + (len(word) - 1) * LETTER_GAP
    left = (WIDTH - width) // 2
    for index, letter in enumerate(word):
        x0 = left + index * (5 * SCALE + LETTER_GAP)
        for row, line in enumerate(LETTERS[letter]):
            for column, mark in enumerate(line):
                if mark != "#":
                    continue
                for y in range(TEXT_TOP + row * SCALE, TEXT_TOP + (row + 1) * SCALE):
                    for x in range(x0 + column * SCALE, x0 + (column + 1) * SCALE):
                        pixels[y][x] = LIGHT
    for y in range(BOARD_TOP, BOARD_TOP + SQUARE):
        for x in range(WIDTH):
            pixels[y][x] = LIGHT if (x // SQUARE) % 2 == 0 else DARK
    return pixels


def png(pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    rows = b"".join(b"\0" + bytes(value for pixel in row for value in pixel) for row in pixels)
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


if __name__ == "__main__":
    default = Path(__file__).resolve().parent.parent / "data/plugins/logos/zorv.png"
    Path(sys.argv[1] if len(sys.argv) > 1 else default).write_bytes(png(draw()))
