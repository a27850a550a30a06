#!/usr/bin/env python3
"""contact_sheet.py OUT.svg ATLAS.json...

Lays every atlas page side by side on a night background, each under its name, with every
sprite's rectangle outlined and labelled, and writes one SVG (pages embedded as PNG data)
that rsvg-convert turns into the contact-sheet PNG. For looking at the art, not for the game.
"""
import base64
import json
import os
import sys

PAD = 24
LABEL = 40
SCALE_MAX = 1024  # pages wider than this are drawn at this width


def main(argv):
    if len(argv) < 3:
        print("usage: contact_sheet.py OUT.svg ATLAS.json...", file=sys.stderr)
        return 1
    out = argv[1]
    pages = []
    for j in sorted(argv[2:]):
        with open(j, encoding="utf-8") as fh:
            meta = json.load(fh)
        png = os.path.join(os.path.dirname(j), meta.get("image", os.path.splitext(os.path.basename(j))[0] + ".png"))
        with open(png, "rb") as fh:
            data = base64.b64encode(fh.read()).decode("ascii")
        # Only the used part of the page: the packer fills from the top-left corner.
        w = max([s["rect"][0] + s["rect"][2] for s in meta["sprites"].values()] + [1]) + 2
        h = max([s["rect"][1] + s["rect"][3] for s in meta["sprites"].values()] + [1]) + 2
        page_w, page_h = meta["width"], meta["height"]
        scale = min(1.0, SCALE_MAX / float(w))
        pages.append((os.path.splitext(os.path.basename(j))[0], meta, data, w, h, scale, page_w, page_h))
    # Two rows of pages keeps the sheet roughly square.
    per_row = max(1, (len(pages) + 2) // 3)
    rows = [pages[i:i + per_row] for i in range(0, len(pages), per_row)]
    width = max(sum(max(int(p[3] * p[5]), 420) + PAD for p in row) + PAD for row in rows)
    height = PAD
    for row in rows:
        height += LABEL + max(int(p[4] * p[5]) for p in row) + PAD
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d">' % (width, height),
             '<defs><linearGradient id="bg" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#0B0A1A"/>'
             '<stop offset="1" stop-color="#1B1140"/></linearGradient>'
             '<pattern id="chk" width="16" height="16" patternUnits="userSpaceOnUse">'
             '<rect width="16" height="16" fill="#141030"/><rect width="8" height="8" fill="#1A1538"/>'
             '<rect x="8" y="8" width="8" height="8" fill="#1A1538"/></pattern></defs>',
             '<rect width="100%" height="100%" fill="url(#bg)"/>']
    y = PAD
    for row in rows:
        x = PAD
        row_h = max(int(p[4] * p[5]) for p in row)
        for name, meta, data, w, h, scale, page_w, page_h in row:
            sw, sh = int(w * scale), int(h * scale)
            parts.append('<text x="%d" y="%d" font-family="sans-serif" font-size="26" font-weight="bold" '
                         'fill="#7FE8FF">%s  (%d sprites, %dx%d)</text>' % (x, y + 28, name, len(meta["sprites"]), page_w, page_h))
            parts.append('<rect x="%d" y="%d" width="%d" height="%d" fill="url(#chk)" stroke="#7C4DFF"/>' %
                         (x, y + LABEL, sw, sh))
            parts.append('<svg x="%d" y="%d" width="%d" height="%d" viewBox="0 0 %d %d">'
                         '<image width="%d" height="%d" href="data:image/png;base64,%s"/></svg>' %
                         (x, y + LABEL, sw, sh, w, h, page_w, page_h, data))
            for sname, s in meta["sprites"].items():
                rx, ry, rw, rh = s["rect"]
                px, py = x + rx * scale, y + LABEL + ry * scale
                parts.append('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="none" stroke="#FF3D8B" '
                             'stroke-opacity="0.5" stroke-width="1"/>' % (px, py, rw * scale, rh * scale))
                parts.append('<text x="%.1f" y="%.1f" font-family="sans-serif" font-size="11" fill="#FFFFFF" '
                             'stroke="#0B0A1A" stroke-width="3" paint-order="stroke">%s</text>' %
                             (px + 2, py + rh * scale - 3, sname))
            x += max(sw, 420) + PAD
        y += LABEL + row_h + PAD
    parts.append("</svg>")
    with open(out, "w", encoding="utf-8") as fh:
        fh.write("\n".join(parts))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
