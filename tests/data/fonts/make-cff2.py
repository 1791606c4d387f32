#!/usr/bin/python3
# Makes CantarellCFF2.otf, a small CFF2 variable font for the PDF writer's tests, from
# Cantarell Regular (package fonts-cantarell, SIL Open Font License 1.1, see OFL.txt):
# Latin-1 and Latin Extended-A, no hints, no layout tables, and one axis, weight, from
# 400 (the face as it is) to 700 (the same outlines a quarter wider), with the named
# instances Regular and Bold. Needs python3-fonttools:
#   /usr/bin/python3 make-cff2.py /usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf CantarellCFF2.otf
import sys
import tempfile

from fontTools import subset, varLib
from fontTools.designspaceLib import (AxisDescriptor, DesignSpaceDocument, InstanceDescriptor,
                                      SourceDescriptor)
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont

FAMILY = "Cantarell CFF2"

source, target = sys.argv[1], sys.argv[2]
work = tempfile.mkdtemp()

font = TTFont(source)
options = subset.Options()
options.layout_features = []
options.name_IDs = ["*"]
options.notdef_outline = True
options.hinting = False
options.desubroutinize = True
subsetter = subset.Subsetter(options)
subsetter.populate(unicodes=list(range(0x20, 0x7F)) + list(range(0xA0, 0x180)))
subsetter.subset(font)
for table in ["GPOS", "GSUB", "GDEF"]:
    if table in font:
        del font[table]
font.save(f"{work}/base.otf")


# Both masters are drawn through the same pen, so their charstrings match point for
# point as a variable font needs.
def master(widen, path):
    m = TTFont(f"{work}/base.otf")
    charStrings = m["CFF "].cff.topDictIndex[0].CharStrings
    glyphs = m.getGlyphSet()
    for name in m.getGlyphOrder():
        advance, left = m["hmtx"][name]
        pen = T2CharStringPen(round(advance * widen), glyphs)
        glyphs[name].draw(TransformPen(pen, (widen, 0, 0, 1, 0, 0)))
        old = charStrings[name]
        charStrings[name] = pen.getCharString(private=old.private, globalSubrs=old.globalSubrs)
        m["hmtx"][name] = (round(advance * widen), round(left * widen))
    names = m["name"]
    for record in list(names.names):
        if record.nameID in (1, 4, 16):
            names.setName(FAMILY if record.nameID != 4 else FAMILY + " Regular", record.nameID,
                          record.platformID, record.platEncID, record.langID)
        elif record.nameID == 6:
            names.setName(FAMILY.replace(" ", "") + "-Regular", 6, record.platformID,
                          record.platEncID, record.langID)
    m.save(path)


master(1.0, f"{work}/400.otf")
master(1.25, f"{work}/700.otf")
space = DesignSpaceDocument()
axis = AxisDescriptor()
axis.tag, axis.name, axis.minimum, axis.default, axis.maximum = "wght", "Weight", 400, 400, 700
space.addAxis(axis)
for weight in (400, 700):
    s = SourceDescriptor()
    s.path, s.location = f"{work}/{weight}.otf", {"Weight": weight}
    space.addSource(s)
for weight, style in ((400, "Regular"), (700, "Bold")):
    i = InstanceDescriptor()
    i.familyName, i.styleName, i.location = FAMILY, style, {"Weight": weight}
    space.addInstance(i)
variable, _, _ = varLib.build(space)
variable.save(target)
