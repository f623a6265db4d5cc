#!/usr/bin/python3
"""Builds the four Zain faces the client bundles from @fontsource/zain.

The package ships one subset per script (Arabic, Latin) per weight. Qt keeps only one of two
files that register the same family and style, so each weight's subsets are merged into one
TrueType file, and the naming is made uniform: family "Zain" with the right weight class, so
that "Zain" at weight 800/900 does not silently resolve to Bold.
"""
import sys
from pathlib import Path

from fontTools.merge import Merger
from fontTools.ttLib import TTFont

FACES = [  # weight, style name, output file
    (400, "Regular", "zain-regular.ttf"),
    (700, "Bold", "zain-bold.ttf"),
    (800, "ExtraBold", "zain-extrabold.ttf"),
    (900, "Black", "zain-black.ttf"),
]


def decompressed(src: Path, tmp: Path) -> Path:
    font = TTFont(str(src))
    font.flavor = None
    out = tmp / (src.stem + ".ttf")
    font.save(str(out))
    return out


def rename(font: TTFont, weight: int, style: str) -> None:
    name = font["name"]
    ribbi = style in ("Regular", "Bold")
    family = "Zain" if ribbi else f"Zain {style}"
    subfamily = style if ribbi else "Regular"
    full = f"Zain {style}"
    postscript = f"Zain-{style}"
    for rec in list(name.names):
        if rec.nameID in (1, 2, 3, 4, 6, 16, 17):
            name.removeNames(nameID=rec.nameID)
    for nid, text in ((1, family), (2, subfamily), (3, f"{postscript};tarnu"), (4, full), (6, postscript)):
        name.setName(text, nid, 3, 1, 0x409)
        name.setName(text, nid, 1, 0, 0)
    if not ribbi:
        for nid, text in ((16, "Zain"), (17, style)):
            name.setName(text, nid, 3, 1, 0x409)
            name.setName(text, nid, 1, 0, 0)
    os2 = font["OS/2"]
    os2.usWeightClass = weight
    # fsSelection: bit 0 italic, bit 5 bold, bit 6 regular.
    sel = os2.fsSelection & ~((1 << 0) | (1 << 5) | (1 << 6))
    sel |= (1 << 5) if style == "Bold" else (1 << 6) if style == "Regular" else 0
    os2.fsSelection = sel
    head = font["head"]
    head.macStyle = (head.macStyle & ~0b11) | (1 if style == "Bold" else 0)


def main() -> int:
    src_dir, out_dir = Path(sys.argv[1]), Path(sys.argv[2])
    out_dir.mkdir(parents=True, exist_ok=True)
    tmp = out_dir / ".work"
    tmp.mkdir(exist_ok=True)
    for weight, style, out_name in FACES:
        parts = [decompressed(src_dir / f"zain-{script}-{weight}-normal.woff2", tmp) for script in ("latin", "arabic")]
        merged = Merger().merge([str(p) for p in parts])
        rename(merged, weight, style)
        merged.save(str(out_dir / out_name))
    for p in tmp.iterdir():
        p.unlink()
    tmp.rmdir()
    license_src = src_dir.parent / "LICENSE"
    if license_src.exists():
        (out_dir / "OFL.txt").write_bytes(license_src.read_bytes())
    return 0


if __name__ == "__main__":
    sys.exit(main())
