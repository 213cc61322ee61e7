#!/usr/bin/python3
# Cuts one weight out of a variable font split into subsets, and merges the subsets into one TTF:
# cut-font.py OUT WEIGHT SUBSET.ttf... (SOURCE_DATE_EPOCH keeps the output byte for byte the same).
import os
import sys
import tempfile

from fontTools.merge import Merger
from fontTools.ttLib import TTFont
from fontTools.varLib.instancer import instantiateVariableFont

out, weight, *subsets = sys.argv[1:]
with tempfile.TemporaryDirectory() as folder:
    cut = []
    for index, subset in enumerate(subsets):
        font = instantiateVariableFont(TTFont(subset), {"wght": float(weight)})
        path = os.path.join(folder, f"{index}.ttf")
        font.save(path)
        cut.append(path)
    Merger().merge(cut).save(out)
