#!/usr/bin/python3
"""A separate implementation of the defog formula, for comparison in tests.

usage: defog_reference.py IN.raw WIDTH HEIGHT OUTDIR STRENGTH...

IN.raw holds 8-bit blue, green, red samples, row after row. For each strength
s, OUTDIR/defog_<s>.raw gets the 8-bit result in the same layout.
"""
import math
import os
import sys

import cv2
import numpy as np


def radii(width):
    return [max(0, math.ceil((width * share - 1) * 0.25)) for share in (0.01, 0.1, 0.3)]


def main():
    path, width, height, outdir = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    strengths = [float(s) for s in sys.argv[5:]]
    picture = np.fromfile(path, dtype=np.uint8).reshape(height, width, 3)

    channels = [(picture[:, :, k].astype(np.float32) + 1.0) * np.float32(1.0 / 256.0) for k in range(3)]
    levels = []
    for c in channels:
        blurs = [cv2.GaussianBlur(c, (2 * r + 1, 2 * r + 1), r, sigmaY=r,
                                  borderType=cv2.BORDER_REFLECT_101) for r in radii(width)]
        levels.append((blurs[0] + blurs[1] + blurs[2]) / np.float32(3.0))
    mean = float(levels[1].mean(dtype=np.float64))
    exponent = math.log(0.5) / math.log(mean)

    for s in strengths:
        out = []
        for c, level in zip(channels, levels):
            reflectance = cv2.pow(c / level, s)
            out.append(cv2.pow(level, exponent) * reflectance)
        merged = np.dstack(out) * np.float32(255.0)
        samples = np.clip(np.rint(merged), 0, 255).astype(np.uint8)
        samples.tofile(os.path.join(outdir, "defog_%d.raw" % int(s)))


if __name__ == "__main__":
    main()
