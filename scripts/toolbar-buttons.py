#!/usr/bin/env python3
# Finds the centres of the frequency on/off buttons of the four-frequency toolbar in a picture
# of Quorvane's main window (a binary PPM on standard input, as xwdtopnm writes it) and prints
# them, one "x y" a line, in toolbar order: low, high, very high, sub-bottom.
#
# The toolbar's items have fixed sizes (buttons 23 pixels wide, "/" separators 18, value boxes
# 46 with the box inset 5 on each side): "on/off / range-down [box] range-up / on/off / ...".
# The white insides of the four value boxes fix where the row is; the buttons follow from them.
import sys

BUTTON, SEPARATOR, BOX, INSET = 23, 18, 46, 5


def read_ppm(data):
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or int(fields[3]) != 255:
        sys.exit("toolbar-buttons: not an 8-bit binary PPM")
    return int(fields[1]), int(fields[2]), data[pos + 1:]


def white_runs(row, width):
    runs, start = [], None
    for x in range(width + 1):
        white = x < width and row[3 * x:3 * x + 3] == b"\xff\xff\xff"
        if white and start is None:
            start = x
        elif not white and start is not None:
            runs.append((start, x - start))
            start = None
    return runs


def main():
    width, height, pixels = read_ppm(sys.stdin.buffer.read())
    inner = BOX - 2 * INSET
    for y in range(min(height, 200)):
        row = pixels[3 * width * y:3 * width * (y + 1)]
        # A value box's inside: white from just inside its frame across nearly its width.
        boxes = [x for x, n in white_runs(row, width) if inner - 8 <= n <= inner]
        if len(boxes) < 4:
            continue
        # The holders of the four boxes, BOX + 3 buttons + 2 separators apart.
        pitch = BOX + 3 * BUTTON + 2 * SEPARATOR
        for first in range(len(boxes) - 3):
            lefts = boxes[first:first + 4]
            if all(abs((b - a) - pitch) <= 2 for a, b in zip(lefts, lefts[1:])):
                break
        else:
            continue
        # The box row's middle: the first white row is just under the box's frame.
        middle = y + (22 - 2 * 2) // 2 - 1
        holders = [x - INSET - 1 for x in lefts]
        centres = [holders[0] - BUTTON - SEPARATOR - BUTTON // 2]
        centres += [h + BOX + BUTTON + SEPARATOR + BUTTON // 2 for h in holders[:3]]
        for x in centres:
            print(x, middle)
        return 0
    sys.exit("toolbar-buttons: the four value boxes of the frequency toolbar are not in the picture")


sys.exit(main())
