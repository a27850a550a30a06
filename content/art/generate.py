#!/usr/bin/env python3
"""Writes every SVG sprite of the game's atlases into content/art/<Atlas>/, plus each atlas's
borders.json (nine-slice insets). The output is committed; rerun after changing this file:

    python3 content/art/generate.py           # write the sources
    python3 content/art/generate.py --check   # exit 1 when the committed files are stale

The output depends only on this script and content/CSV (covers and skins follow the tables),
so two runs give the same files. One look everywhere: deep night backgrounds, neon violet,
cyan and magenta accents, gold stars, ice-blue diamonds, rounded shapes with a soft glow.
"""
import csv
import json
import math
import os
import random
import sys

sys.dont_write_bytecode = True  # keep content/art free of cache folders
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from svgkit import *  # noqa: E402,F401,F403

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
CSV_DIR = os.path.join(ROOT, "content", "CSV")

ATLASES = {}
BORDERS = {}


def put(atlas, name, svg, border=None):
    ATLASES.setdefault(atlas, {})[name] = svg
    if border is not None:
        BORDERS.setdefault(atlas, {})[name] = list(border)


def read_csv(name):
    with open(os.path.join(CSV_DIR, name), newline="", encoding="utf-8") as fh:
        return list(csv.DictReader(fh))


# ---------------------------------------------------------------- shared pieces

def star_svg(size, kind):
    """kind: full (gold), slot (dark, HUD), empty (outline, results), rate (outline, rating)."""
    c = size / 2
    outer, inner = size * 0.42, size * 0.19
    d = rounded_star_path(c, c + size * 0.03, outer, inner)
    defs, body = "", ""
    if kind == "full":
        defs = rad("g", [(0, "#FFF6C8"), (0.55, GOLD), (1, "#FF9F1C")], cy=0.4, r=0.6) + blur("b", size * 0.04)
        body = (path(d, fill=GOLD, opacity="0.6", filter="url(#b)") +
                path(d, fill="url(#g)", stroke="#FFF8D6", stroke_width=f(size * 0.022), stroke_linejoin="round") +
                path(rounded_star_path(c - size * 0.05, c - size * 0.04, outer * 0.35, inner * 0.4),
                     fill="#FFFFFF", opacity="0.55"))
    elif kind == "slot":
        body = path(d, fill="#2A1F5C", stroke="#6A5ACD", stroke_width=f(size * 0.03), stroke_linejoin="round")
    elif kind == "empty":
        body = path(d, fill="#1B1140", fill_opacity="0.8", stroke="#7C4DFF", stroke_width=f(size * 0.035),
                    stroke_linejoin="round")
    else:
        body = path(d, fill="none", stroke="#B9B3E6", stroke_width=f(size * 0.04), stroke_linejoin="round",
                    stroke_opacity="0.85")
    return doc(size, size, body, defs)


def glow_button(w, h, r, top, bottom, edge, glow=None):
    """A rounded button face filling the sprite: vertical gradient, bright rim, top sheen."""
    defs = lin("g", [(0, top), (1, bottom)]) + lin("s", [(0, "#FFFFFF", 0.55), (1, "#FFFFFF", 0)])
    body = rect(1.5, 1.5, w - 3, h - 3, r, fill="url(#g)", stroke=edge, stroke_width="3")
    body += rect(r * 0.5, 6, w - r, h * 0.36, h * 0.18, fill="url(#s)")
    if glow:
        body += rect(5, 5, w - 10, h - 10, r - 4, fill="none", stroke=glow, stroke_width="2", stroke_opacity="0.5")
    return doc(w, h, body, defs)


def card_svg(size, fill_top, fill_bottom, edge, glow, glow_opacity=0.55, margin=8, r=28):
    defs = lin("g", [(0, fill_top), (1, fill_bottom)]) + blur("b", margin * 0.5)
    body = rect(margin, margin, size - 2 * margin, size - 2 * margin, r, fill=glow, opacity=f(glow_opacity),
                filter="url(#b)")
    body += rect(margin, margin, size - 2 * margin, size - 2 * margin, r, fill="url(#g)", stroke=edge,
                 stroke_width="2.5")
    return doc(size, size, body, defs)


def icon_circle(size, color, inner, glow=True):
    c = size / 2
    defs = rad("bg", [(0, mix(color, NIGHT1, 0.55)), (1, NIGHT1)]) + blur("b", size * 0.05)
    body = ""
    if glow:
        body += circle(c, c, size * 0.4, fill=color, opacity="0.45", filter="url(#b)")
    body += circle(c, c, size * 0.4, fill="url(#bg)", stroke=color, stroke_width=f(size * 0.04))
    return doc(size, size, body + inner, defs)


def chest_svg(w, h, level, part="icon"):
    """Treasure chests: level 1 violet, 2 cyan, 3 gold. part: icon, body (A), bottom (B), lid (C)."""
    tone = {1: (VIOLET, "#4A2BB8", "#C9B8FF"), 2: (CYAN, "#0A7FA0", "#C8FBFF"), 3: (GOLD, "#C77A00", "#FFF3B0")}[level]
    main, dark, light = tone
    band = {1: CYAN, 2: MAGENTA, 3: MAGENTA}[level]
    defs = lin("body", [(0, main), (1, dark)]) + lin("lid", [(0, light), (0.4, main), (1, dark)]) + blur("b", 6)
    body = ""
    def lid(x0, y0, x1, y1, stroke_w):
        r = min((y1 - y0) * 0.8, (x1 - x0) * 0.3)
        d = "M%s %s V%s A%s %s 0 0 1 %s %s H%s A%s %s 0 0 1 %s %s V%s Z" % (
            f(x0), f(y1), f(y0 + r), f(r), f(r), f(x0 + r), f(y0), f(x1 - r), f(r), f(r), f(x1), f(y0 + r), f(y1))
        out = '<clipPath id="lc"><path d="%s"/></clipPath>' % d
        out += path(d, fill="url(#lid)")
        g = rect(w * 0.44, y0 - 2, w * 0.12, y1 - y0 + 4, 0, fill=band)
        g += rect(x0 - 2, y1 - (y1 - y0) * 0.22, x1 - x0 + 4, (y1 - y0) * 0.22 + 2, 0, fill=dark, opacity="0.55")
        g += path("M%s %s H%s" % (f(x0 + r * 0.7), f(y0 + (y1 - y0) * 0.2), f(x1 - r * 0.7)), stroke="#FFFFFF",
                  stroke_opacity="0.45", stroke_width=f(stroke_w * 1.6), stroke_linecap="round")
        out += '<g clip-path="url(#lc)">%s</g>' % g
        out += path(d, fill="none", stroke=light, stroke_width=f(stroke_w), stroke_linejoin="round")
        return out

    if part == "icon":
        bx, by, bw, bh = w * 0.12, h * 0.5, w * 0.76, h * 0.38
        body += '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s" opacity="0.45" filter="url(#b)"/>' % (
            f(w / 2), f(h * 0.55), f(w * 0.4), f(h * 0.36), main)
        body += rect(bx, by, bw, bh, 8, fill="url(#body)", stroke=light, stroke_width="2.5")
        body += rect(w * 0.44, by, w * 0.12, bh, 0, fill=band)
        body += lid(w * 0.1, h * 0.2, w * 0.9, h * 0.5, 2.5)
        body += rect(w * 0.4, h * 0.42, w * 0.2, h * 0.16, 5, fill="#FFF3B0", stroke=dark, stroke_width="2")
        for i in range(level):
            sx = w * (0.5 + (i - (level - 1) / 2) * 0.24) if level > 1 else w * 0.26
            if level == 3 and i == 1:
                continue
            body += path(rounded_star_path(sx, h * 0.76, w * 0.05, w * 0.022), fill=light, opacity="0.9")
    elif part == "body":
        body += rect(6, 6, w - 12, h - 12, 16, fill=main, opacity="0.4", filter="url(#b)")
        body += rect(8, 8, w - 16, h - 16, 14, fill="url(#body)", stroke=light, stroke_width="3")
        for x in (0.16, 0.84):
            body += rect(w * x - 9, 8, 18, h - 16, 4, fill=dark, opacity="0.55")
        body += rect(w * 0.44, 8, w * 0.12, h - 16, 4, fill=band)
        body += rect(w * 0.39, h * 0.1, w * 0.22, h * 0.34, 8, fill="#FFF3B0", stroke=dark, stroke_width="3")
        body += circle(w / 2, h * 0.24, h * 0.05, fill=dark)
    elif part == "lid":
        body += lid(w * 0.04, 8, w * 0.96, h - 4, 3)
    else:  # bottom: the base the chest sits on, with a glow pool
        defs += rad("pool", [(0, main, 0.9), (0.6, main, 0.35), (1, main, 0)])
        body += '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="url(#pool)"/>' % (f(w / 2), f(h / 2), f(w / 2), f(h / 2))
        body += rect(w * 0.12, h * 0.2, w * 0.76, h * 0.42, 10, fill=dark, stroke=light, stroke_width="2.5")
    return doc(w, h, body, defs)


def padlock(size, open_):
    c = size / 2
    col = CYAN if open_ else LAVENDER
    shackle = ("M%s %s V%s A%s %s 0 0 1 %s %s V%s" % (
        f(size * 0.3), f(size * 0.46), f(size * 0.32), f(size * 0.2), f(size * 0.2), f(size * 0.7),
        f(size * 0.32), f(size * 0.46) if not open_ else f(size * 0.28)))
    if open_:
        shackle = ("M%s %s V%s A%s %s 0 0 1 %s %s V%s" % (
            f(size * 0.3), f(size * 0.46), f(size * 0.26), f(size * 0.2), f(size * 0.2), f(size * 0.7),
            f(size * 0.26), f(size * 0.3)))
    defs = lin("g", [(0, mix(col, WHITE, 0.3)), (1, mix(col, NIGHT1, 0.35))]) + blur("b", size * 0.05)
    body = ""
    if open_:
        body += rect(size * 0.2, size * 0.44, size * 0.6, size * 0.44, size * 0.1, fill=CYAN, opacity="0.5",
                     filter="url(#b)")
    body += path(shackle, fill="none", stroke=col, stroke_width=f(size * 0.09), stroke_linecap="round")
    body += rect(size * 0.2, size * 0.44, size * 0.6, size * 0.44, size * 0.1, fill="url(#g)",
                 stroke="#FFFFFF", stroke_opacity="0.6", stroke_width=f(size * 0.03))
    body += circle(c, size * 0.62, size * 0.06, fill=NIGHT1)
    body += rect(c - size * 0.025, size * 0.64, size * 0.05, size * 0.12, size * 0.02, fill=NIGHT1)
    return doc(size, size, body, defs)


def check_path(x, y, s):
    return "M%s %s L%s %s L%s %s" % (f(x - s * 0.45), f(y + s * 0.02), f(x - s * 0.12), f(y + s * 0.32),
                                     f(x + s * 0.48), f(y - s * 0.3))


# ---------------------------------------------------------------- Game atlas (HUD, badges, shared UI)

def build_game():
    put("Game", "star", star_svg(96, "full"))
    put("Game", "star1", star_svg(96, "empty"))
    put("Game", "star2", star_svg(96, "slot"))
    put("Game", "star3", star_svg(96, "rate"))

    # Landing feedback: word-free so that it reads in every language.
    # great: a cyan ring burst; perfect: a gold star burst; perfect1: the same in the lotus
    # theme's green; newrecord: a crown over a magenta ribbon.
    def burst(w, h, color, light, core):
        c, cy = w / 2, h / 2
        defs = rad("g", [(0, WHITE), (0.4, light), (1, color)]) + blur("b", 6) + blur("b2", 2)
        rays = ""
        for i in range(12):
            a = math.radians(i * 30 + 15)
            r1, r2 = h * 0.34, h * (0.49 if i % 2 == 0 else 0.42)
            rays += "M%s %s L%s %s " % (f(c + r1 * math.cos(a)), f(cy + r1 * math.sin(a)),
                                        f(c + r2 * math.cos(a)), f(cy + r2 * math.sin(a)))
        body = path(rays, stroke=color, stroke_width="5", stroke_linecap="round", filter="url(#b2)")
        body += path(rays, stroke=light, stroke_width="3", stroke_linecap="round")
        body += circle(c, cy, h * 0.3, fill=color, opacity="0.55", filter="url(#b)")
        if core == "ring":
            body += circle(c, cy, h * 0.25, fill="none", stroke="url(#g)", stroke_width="9")
            body += circle(c, cy, h * 0.13, fill=light)
            body += circle(c, cy, h * 0.13, fill="none", stroke=WHITE, stroke_width="2")
        else:
            body += path(rounded_star_path(c, cy + 2, h * 0.3, h * 0.135), fill="url(#g)", stroke=WHITE,
                         stroke_width="2.5", stroke_linejoin="round")
        # side sparkles
        for sx, sy, s in ((0.16, 0.3, 0.09), (0.84, 0.7, 0.08), (0.1, 0.72, 0.05), (0.9, 0.28, 0.06)):
            body += path(rounded_star_path(w * sx, h * sy, h * s, h * s * 0.3, n=4, rot=0), fill=light)
        return doc(w, h, body, defs)

    put("Game", "great", burst(240, 150, CYAN, ICE, "ring"))
    put("Game", "perfect", burst(240, 150, "#FF9F1C", GOLD, "star"))
    put("Game", "perfect1", burst(240, 150, "#12C98A", GREEN, "star"))
    w, h = 240, 150
    defs = lin("rib", [(0, "#FF6FA8"), (1, "#C2185B")]) + lin("cr", [(0, "#FFF3B0"), (1, GOLD)]) + blur("b", 6)
    body = path("M30 96 L210 96 L196 116 L210 136 L30 136 L44 116 Z", fill=MAGENTA, opacity="0.5", filter="url(#b)")
    body += path("M30 96 L210 96 L196 116 L210 136 L30 136 L44 116 Z", fill="url(#rib)", stroke="#FFD1E3",
                 stroke_width="2.5", stroke_linejoin="round")
    for i in range(5):
        body += path(rounded_star_path(72 + i * 24, 116, 8, 3.5), fill=GOLD)
    crown = "M70 86 L62 34 L94 58 L120 22 L146 58 L178 34 L170 86 Z"
    body += path(crown, fill=GOLD, opacity="0.55", filter="url(#b)")
    body += path(crown, fill="url(#cr)", stroke="#FFF8D6", stroke_width="3", stroke_linejoin="round")
    for x, y in ((62, 34), (120, 22), (178, 34)):
        body += circle(x, y, 7, fill=ICE, stroke=WHITE, stroke_width="2")
    body += circle(120, 68, 8, fill=MAGENTA, stroke=WHITE, stroke_width="2")
    put("Game", "newrecord", doc(w, h, body, defs))

    # Skins button of the run screen.
    s = 120
    inner = ('<circle cx="60" cy="60" r="26" fill="url(#ball)" stroke="#FFFFFF" stroke-width="2"/>'
             '<ellipse cx="52" cy="50" rx="9" ry="6" fill="#FFFFFF" opacity="0.7"/>'
             '<path d="M36 88 Q60 100 84 88" fill="none" stroke="%s" stroke-width="4" stroke-linecap="round"/>' % CYAN)
    svg = icon_circle(s, MAGENTA, inner).replace("<defs>", "<defs>" + rad("ball", [(0, "#FFB3D0"), (0.6, MAGENTA), (1, "#8E1A52")], cx=0.4, cy=0.35, r=0.7))
    put("Game", "ball_pre", svg)

    # Difficulty badges: colour-coded pills with one, two or three pips; the localised word
    # is drawn over them by the screen. Nine-sliced between the round ends.
    # Mid-dark fills so that the white level word stays readable over them.
    for name, top, bottom, edge, pips in (("Easy", "#10B07A", "#087A80", "#C8FFF0", 1),
                                          ("Normal", "#1A8FD0", "#5B3DFF", "#C8FBFF", 2),
                                          ("Hard", "#E0206E", "#8A14E0", "#FFD1E3", 3)):
        w, h = 160, 52
        defs = lin("g", [(0, top), (1, bottom)], x2=1, y2=0) + lin("s", [(0, "#FFFFFF", 0.5), (1, "#FFFFFF", 0)])
        body = rect(1.5, 1.5, w - 3, h - 3, 24, fill="url(#g)", stroke=edge, stroke_width="2.5")
        body += rect(14, 5, w - 28, 16, 8, fill="url(#s)")
        for i in range(3):
            on = i < pips
            body += rect(10 + i * 9, 34 - i * 6, 6, 10 + i * 6, 2, fill=WHITE if on else NIGHT1,
                         opacity="0.95" if on else "0.45")
        put("Game", name, doc(w, h, body, defs), [42, 24, 24, 24])

    # Label badges: round tags with an icon (hot = flame, piano = keys, new = sparkle).
    def tag(color, dark, inner):
        s = 72
        defs = lin("g", [(0, color), (1, dark)]) + blur("b", 3)
        body = rect(4, 4, s - 8, s - 8, 18, fill=color, opacity="0.55", filter="url(#b)")
        body += rect(4, 4, s - 8, s - 8, 18, fill="url(#g)", stroke="#FFFFFF", stroke_opacity="0.8", stroke_width="2.5")
        return doc(s, s, body + inner, defs)

    flame = ('<path d="M36 14 C44 26 54 32 52 46 C51 56 44 62 36 62 C27 62 20 55 21 45 C22 37 28 33 30 26 '
             'C33 32 34 36 37 38 C39 30 38 22 36 14 Z" fill="#FFE08A" stroke="#FFFFFF" stroke-width="2"/>'
             '<path d="M36 40 C41 46 44 50 42 55 C40 59 32 59 30 55 C29 51 32 47 36 40 Z" fill="#FFFFFF"/>')
    put("Game", "hot", tag("#FF6A3D", "#D81B60", flame))
    keys = '<rect x="14" y="20" width="44" height="34" rx="5" fill="#FFFFFF"/>'
    for i in range(1, 4):
        keys += '<rect x="%d" y="20" width="1.6" height="34" fill="#5B3DFF"/>' % (14 + i * 11)
    for x in (22, 33, 44):
        keys += '<rect x="%d" y="20" width="7" height="20" rx="1.5" fill="%s"/>' % (x, NIGHT1)
    put("Game", "piano", tag(VIOLET, "#3A1FA8", keys))
    spark = path(rounded_star_path(36, 37, 24, 8, n=4, rot=-90), fill="#FFFFFF")
    spark += path(rounded_star_path(52, 20, 8, 3, n=4, rot=-90), fill="#FFF3B0")
    spark += circle(19, 54, 3.5, fill="#FFF3B0")
    put("Game", "new", tag("#18D6B0", "#0A6FD6", spark))
    # The player's own imported songs: a note on a gold tag.
    note = ('<ellipse cx="28" cy="50" rx="9" ry="7" fill="#FFFFFF" transform="rotate(-20 28 50)"/>'
            '<ellipse cx="48" cy="44" rx="9" ry="7" fill="#FFFFFF" transform="rotate(-20 48 44)"/>'
            '<path d="M35 49 V20 L55 15 V43" fill="none" stroke="#FFFFFF" stroke-width="4" stroke-linejoin="round"/>'
            '<path d="M35 27 L55 22" stroke="#FFFFFF" stroke-width="6"/>')
    put("Game", "mine", tag("#FFC83D", "#FF6A3D", note))

    # HUD and shared controls.
    s = 96
    put("Game", "pause", icon_circle(s, VIOLET, rect(35, 30, 9, 36, 4, fill=WHITE) + rect(52, 30, 9, 36, 4, fill=WHITE)))
    gear = ""
    for i in range(8):
        a = math.radians(i * 45)
        gear += '<rect x="44" y="20" width="8" height="14" rx="2" fill="#FFFFFF" transform="rotate(%s 48 48)"/>' % f(
            math.degrees(a))
    gear += circle(48, 48, 17, fill=WHITE) + circle(48, 48, 7, fill=NIGHT1)
    put("Game", "settings", icon_circle(s, VIOLET, gear))
    x = path("M34 34 L62 62 M62 34 L34 62", stroke=WHITE, stroke_width="8", stroke_linecap="round")
    put("Game", "btn_close", icon_circle(80, MAGENTA, x.replace("M34 34 L62 62 M62 34 L34 62", "M28 28 L52 52 M52 28 L28 52")))
    # Pointing hand of the hints (finger up), white with a cyan glow.
    w, h = 110, 140
    handp = ("M46 20 C46 12 58 12 58 20 L58 62 L60 48 C60 41 71 41 71 48 L71 64 L73 54 C73 47 84 47 84 54 "
             "L84 70 L86 62 C86 56 96 56 96 62 L96 96 C96 116 84 130 64 130 L56 130 C42 130 34 122 28 110 "
             "L14 84 C10 76 20 70 26 76 L46 96 Z")
    defs = blur("b", 5) + lin("g", [(0, "#FFFFFF"), (1, "#D9D4FF")])
    body = path(handp, fill=CYAN, opacity="0.6", filter="url(#b)") + path(
        handp, fill="url(#g)", stroke=VIOLET, stroke_width="3.5", stroke_linejoin="round")
    body += path("M50 104 L90 104", stroke=VIOLET, stroke_opacity="0.35", stroke_width="3", stroke_linecap="round")
    put("Game", "hand", doc(w, h, body, defs))
    for name, d in (("arrow_left", "M52 18 L26 44 L52 70"), ("arrow_right", "M36 18 L62 44 L36 70")):
        defs = blur("b", 3)
        body = path(d, fill="none", stroke=CYAN, stroke_width="12", stroke_linecap="round", stroke_linejoin="round",
                    opacity="0.6", filter="url(#b)")
        body += path(d, fill="none", stroke="#C8FBFF", stroke_width="7", stroke_linecap="round", stroke_linejoin="round")
        put("Game", name, doc(88, 88, body, defs))
    for name, size in (("diamond", 80), ("diamond_small", 40)):
        put("Game", name, doc(size, size, gem(size / 2, size / 2, size * 0.78, size * 0.66, "d"),
                              gem_defs("d", size * 0.78)))
    put("Game", "fragment", fragment_svg(64))
    put("Game", "chest", chest_svg(120, 120, 1))
    # Cards, buttons and bars, nine-sliced.
    put("Game", "card", card_svg(128, "#241758", "#160E36", "#5B45C9", VIOLET), [40, 40, 40, 40])
    put("Game", "card_glow", card_svg(128, "#2C1C6E", "#1B1140", ICE, CYAN, 0.8), [40, 40, 40, 40])
    put("Game", "panel", card_svg(160, "#1F1450", "#0F0B26", "#7C4DFF", MAGENTA, 0.4, margin=12, r=40),
        [56, 56, 56, 56])
    for name, top, bottom, edge in (("btn_violet", "#A07BFF", "#5B2DE0", "#D9CCFF"),
                                    ("btn_cyan", "#7FF5FF", "#00A8D6", "#E0FDFF"),
                                    ("btn_magenta", "#FF7FB0", "#D81B60", "#FFD1E3"),
                                    ("btn_gold", "#FFE08A", "#FF9F1C", "#FFF8D6"),
                                    ("btn_dark", "#3A2A7A", "#1B1140", "#7C4DFF")):
        put("Game", name, glow_button(200, 96, 40, top, bottom, edge), [44, 44, 44, 44])
    defs = lin("g", [(0, "#0B0A1A"), (1, "#241A52")])
    put("Game", "bar_back", doc(64, 28, rect(1, 1, 62, 26, 13, fill="url(#g)", stroke="#4B3F8F", stroke_width="2"), defs),
        [14, 13, 14, 13])
    defs = lin("g", [(0, MAGENTA), (0.5, VIOLET), (1, CYAN)], x2=1, y2=0) + lin("s", [(0, "#FFFFFF", 0.6), (1, "#FFFFFF", 0)])
    put("Game", "bar_fill", doc(64, 28, rect(2, 2, 60, 24, 12, fill="url(#g)") + rect(8, 4, 48, 8, 4, fill="url(#s)"), defs),
        [14, 13, 14, 13])
    defs = rad("g", [(0, "#FFFFFF", 0.9), (0.25, "#FFFFFF", 0.5), (1, "#FFFFFF", 0)])
    put("Game", "glow", doc(128, 128, circle(64, 64, 64, fill="url(#g)"), defs))
    defs = rad("g", [(0, "#FFFFFF", 0.6), (1, "#FFFFFF", 0)])
    rays = ""
    for i in range(16):
        a0, a1 = math.radians(i * 22.5 - 4), math.radians(i * 22.5 + 4)
        rays += "M128 128 L%s %s L%s %s Z " % (f(128 + 128 * math.cos(a0)), f(128 + 128 * math.sin(a0)),
                                                f(128 + 128 * math.cos(a1)), f(128 + 128 * math.sin(a1)))
    put("Game", "rays", doc(256, 256, path(rays, fill="url(#g)"), defs))


def fragment_svg(size):
    """A music fragment: a violet-cyan crystal shard with a note cut into it."""
    c = size / 2
    defs = lin("g", [(0, "#E0FDFF"), (0.4, CYAN), (1, VIOLET)]) + blur("b", size * 0.06)
    shard = pts([(c, size * 0.06), (size * 0.84, size * 0.4), (size * 0.64, size * 0.94), (size * 0.3, size * 0.86),
                 (size * 0.14, size * 0.36)])
    body = '<polygon points="%s" fill="%s" opacity="0.6" filter="url(#b)"/>' % (shard, CYAN)
    body += '<polygon points="%s" fill="url(#g)" stroke="#FFFFFF" stroke-width="%s" stroke-linejoin="round"/>' % (
        shard, f(size * 0.035))
    body += path("M%s %s L%s %s L%s %s" % (f(c), f(size * 0.06), f(size * 0.46), f(size * 0.5), f(size * 0.64),
                                           f(size * 0.94)), fill="none", stroke="#FFFFFF", stroke_opacity="0.6",
                 stroke_width=f(size * 0.025))
    body += path("M%s %s V%s" % (f(size * 0.56), f(size * 0.3), f(size * 0.62)), stroke=NIGHT1,
                 stroke_width=f(size * 0.05), stroke_linecap="round")
    body += '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s"/>' % (f(size * 0.5), f(size * 0.64), f(size * 0.08),
                                                                      f(size * 0.06), NIGHT1)
    return doc(size, size, body, defs)


# ---------------------------------------------------------------- SongPanel atlas (menus)

def note_icon(cx, cy, s, color):
    return (path("M%s %s V%s L%s %s V%s" % (f(cx - s * 0.05), f(cy + s * 0.28), f(cy - s * 0.36), f(cx + s * 0.38),
                                             f(cy - s * 0.46), f(cy + s * 0.18)),
                 fill="none", stroke=color, stroke_width=f(s * 0.1), stroke_linejoin="round") +
            '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s"/>' % (f(cx - s * 0.2), f(cy + s * 0.3), f(s * 0.17),
                                                                      f(s * 0.13), color) +
            '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s"/>' % (f(cx + s * 0.23), f(cy + s * 0.2), f(s * 0.17),
                                                                      f(s * 0.13), color))


def bag_icon(cx, cy, s, color):
    return (path("M%s %s A%s %s 0 0 1 %s %s" % (f(cx - s * 0.18), f(cy - s * 0.16), f(s * 0.18), f(s * 0.2),
                                                 f(cx + s * 0.18), f(cy - s * 0.16)),
                 fill="none", stroke=color, stroke_width=f(s * 0.08), stroke_linecap="round") +
            path("M%s %s L%s %s L%s %s L%s %s Z" % (f(cx - s * 0.36), f(cy - s * 0.16), f(cx + s * 0.36),
                                                    f(cy - s * 0.16), f(cx + s * 0.42), f(cy + s * 0.42),
                                                    f(cx - s * 0.42), f(cy + s * 0.42)),
                 fill=color, stroke_linejoin="round") +
            path(rounded_star_path(cx, cy + s * 0.14, s * 0.15, s * 0.065), fill=NIGHT1))


def gift_icon(cx, cy, s, color):
    return (rect(cx - s * 0.4, cy - s * 0.1, s * 0.8, s * 0.52, s * 0.06, fill=color) +
            rect(cx - s * 0.46, cy - s * 0.26, s * 0.92, s * 0.2, s * 0.06, fill=color) +
            rect(cx - s * 0.06, cy - s * 0.26, s * 0.12, s * 0.68, 0, fill=NIGHT1, opacity="0.8") +
            path("M%s %s C%s %s %s %s %s %s C%s %s %s %s %s %s" % (
                f(cx), f(cy - s * 0.27), f(cx - s * 0.1), f(cy - s * 0.5), f(cx - s * 0.4), f(cy - s * 0.44),
                f(cx - s * 0.3), f(cy - s * 0.27), f(cx + s * 0.3), f(cy - s * 0.27), f(cx + s * 0.4),
                f(cy - s * 0.44), f(cx), f(cy - s * 0.27)),
                fill="none", stroke=color, stroke_width=f(s * 0.07), stroke_linejoin="round"))


def ball_icon(cx, cy, s, color):
    return (circle(cx, cy, s * 0.36, fill=color) +
            '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s" opacity="0.6"/>' % (
                f(cx - s * 0.12), f(cy - s * 0.13), f(s * 0.12), f(s * 0.08), WHITE) +
            path("M%s %s Q%s %s %s %s" % (f(cx - s * 0.36), f(cy + s * 0.02), f(cx), f(cy + s * 0.22),
                                           f(cx + s * 0.36), f(cy + s * 0.02)),
                 fill="none", stroke=NIGHT1, stroke_opacity="0.5", stroke_width=f(s * 0.05)))


def scene_icon(cx, cy, s, color):
    return (rect(cx - s * 0.44, cy - s * 0.34, s * 0.88, s * 0.68, s * 0.1, fill="none", stroke=color,
                 stroke_width=f(s * 0.07)) +
            path("M%s %s L%s %s L%s %s L%s %s L%s %s Z" % (
                f(cx - s * 0.4), f(cy + s * 0.3), f(cx - s * 0.12), f(cy - s * 0.06), f(cx + s * 0.04), f(cy + s * 0.12),
                f(cx + s * 0.18), f(cy - s * 0.02), f(cx + s * 0.4), f(cy + s * 0.3)), fill=color) +
            circle(cx + s * 0.2, cy - s * 0.16, s * 0.07, fill=color))


def heart_path(cx, cy, s):
    return ("M%s %s C%s %s %s %s %s %s C%s %s %s %s %s %s Z" % (
        f(cx), f(cy + s * 0.4), f(cx - s * 0.6), f(cy), f(cx - s * 0.34), f(cy - s * 0.5), f(cx), f(cy - s * 0.18),
        f(cx + s * 0.34), f(cy - s * 0.5), f(cx + s * 0.6), f(cy), f(cx), f(cy + s * 0.4)))


def build_songpanel():
    A = "SongPanel"
    # Equip button faces, by lock type: equip (owned, dark text), jewelequip (price),
    # adlock (video / locked, dark text), equipped (white text).
    for name, top, bottom, edge in (("equip", "#7FF5FF", "#00B8E6", "#E0FDFF"),
                                    ("jewelequip", "#A07BFF", "#5B2DE0", "#D9CCFF"),
                                    ("adlock", "#FFE08A", "#FFA51C", "#FFF8D6"),
                                    ("equipped", "#FF6FA8", "#B0148A", "#FFD1E3")):
        put(A, name, glow_button(240, 96, 40, top, bottom, edge), [44, 44, 44, 44])
    # Bottom bar: bright with a glow on the current page, dim otherwise.
    for name, fn in (("shop", bag_icon), ("music", note_icon), ("gift", gift_icon)):
        s = 120
        defs = blur("b", 5) + rad("bg", [(0, "#4A2BB8", 0.9), (1, "#1B1140", 0)])
        on = circle(60, 60, 56, fill="url(#bg)") + "<g filter=\"url(#b)\" opacity=\"0.8\">%s</g>" % fn(60, 58, 70, CYAN)
        on += fn(60, 58, 70, "#E0FDFF")
        put(A, name, doc(s, s, on, defs))
        put(A, name + "_nor", doc(s, s, fn(60, 58, 64, "#6F64B8"), ""))
    # Favourite mark.
    defs = blur("b", 3)
    put(A, "ic_collect_pre", doc(64, 64, path(heart_path(32, 32, 44), fill=MAGENTA, opacity="0.6", filter="url(#b)") +
                                 path(heart_path(32, 32, 42), fill=MAGENTA, stroke="#FFD1E3", stroke_width="2.5"), defs))
    put(A, "ic_collect_nor", doc(64, 64, path(heart_path(32, 32, 40), fill="none", stroke=LAVENDER, stroke_width="4",
                                              stroke_linejoin="round"), ""))
    # Store tabs: "ball" / "scene" are the looks of the tab being shown, the *_active
    # sprites the look of the other tab.
    for name, fn in (("ball", ball_icon), ("scene", scene_icon)):
        w, h = 260, 96
        defs = lin("g", [(0, "#A07BFF"), (1, "#5B2DE0")]) + blur("b", 4)
        on = rect(6, 6, w - 12, h - 12, 38, fill=VIOLET, opacity="0.6", filter="url(#b)")
        on += rect(6, 6, w - 12, h - 12, 38, fill="url(#g)", stroke="#D9CCFF", stroke_width="2.5")
        on += fn(w / 2, h / 2, 66, WHITE)
        put(A, name, doc(w, h, on, defs))
        off = rect(6, 6, w - 12, h - 12, 38, fill=NIGHT1, stroke="#4B3F8F", stroke_width="2.5")
        off += fn(w / 2, h / 2, 60, "#8A80D0")
        put(A, name + "_active", doc(w, h, off, ""))
    put(A, "ic_jewel", doc(48, 48, gem(24, 24, 38, 32, "d"), gem_defs("d", 38)))
    put(A, "fragmenticon", fragment_svg(48))
    # Skin cells: state1 ordinary, state2 the equipped one.
    put(A, "state1", card_svg(150, "#2A1D5E", "#160E36", "#4B3F8F", VIOLET, 0.25, margin=6, r=26), [36, 36, 36, 36])
    put(A, "state2", card_svg(150, "#33207A", "#1B1140", ICE, CYAN, 0.9, margin=6, r=26), [36, 36, 36, 36])
    # Switches.
    w, h = 128, 68
    defs = lin("g", [(0, "#00E5FF"), (1, "#7C4DFF")], x2=1, y2=0) + blur("b", 3)
    sw = rect(6, 8, w - 12, h - 16, 26, fill=CYAN, opacity="0.5", filter="url(#b)")
    sw += rect(6, 8, w - 12, h - 16, 26, fill="url(#g)", stroke="#E0FDFF", stroke_width="2")
    sw += circle(w - 34, h / 2, 22, fill=WHITE)
    put(A, "open", doc(w, h, sw, defs))
    sw = rect(6, 8, w - 12, h - 16, 26, fill="#241A52", stroke="#4B3F8F", stroke_width="2")
    sw += circle(34, h / 2, 22, fill="#8A80D0")
    put(A, "close", doc(w, h, sw, ""))
    # Language rows: tick and row background.
    defs = blur("b", 3)
    put(A, "ic_on", doc(56, 56, circle(28, 28, 22, fill=CYAN, opacity="0.6", filter="url(#b)") +
                        circle(28, 28, 22, fill=CYAN, stroke="#E0FDFF", stroke_width="2") +
                        path(check_path(28, 28, 24), fill="none", stroke=NIGHT1, stroke_width="5",
                             stroke_linecap="round", stroke_linejoin="round"), defs))
    put(A, "ic_off", doc(56, 56, circle(28, 28, 20, fill="none", stroke="#6F64B8", stroke_width="3.5"), ""))
    put(A, "language_pre", card_svg(128, "#3A2490", "#1F1450", ICE, CYAN, 0.7, margin=6, r=24), [34, 34, 34, 34])
    put(A, "language_nor", card_svg(128, "#241758", "#160E36", "#3E3380", VIOLET, 0.0, margin=6, r=24),
        [34, 34, 34, 34])
    # Extra icons the store and dialogs use.
    ad = (rect(22, 30, 36, 28, 6, fill=WHITE) + path("M58 40 L72 32 L72 56 L58 48 Z", fill=WHITE) +
          circle(34, 44, 5, fill=GOLD))
    put(A, "ic_ad", icon_circle(88, GOLD, ad))
    put(A, "ic_lock", padlock(64, False))


# ---------------------------------------------------------------- Celebrate atlas (results)

def build_celebrate():
    A = "Celebrate"
    for t in (1, 2, 3):
        put(A, "chest%d" % t, chest_svg(120, 120, t))
        put(A, "Box_%dA" % t, chest_svg(300, 180, t, "body"))
        put(A, "Box_%dB" % t, chest_svg(340, 80, t, "bottom"))
        put(A, "Box_%dC" % t, chest_svg(320, 130, t, "lid"))
    # Replay (circular arrow) and endless (infinity) marks for the replay button.
    defs = blur("b", 3)
    arc = "M58 26 A24 24 0 1 0 66 50"
    rp = path(arc, fill="none", stroke=CYAN, stroke_width="11", stroke_linecap="round", opacity="0.5", filter="url(#b)")
    rp += path(arc, fill="none", stroke=WHITE, stroke_width="8", stroke_linecap="round")
    rp += path("M48 14 L66 24 L52 38 Z", fill=WHITE, stroke=WHITE, stroke_width="3", stroke_linejoin="round")
    put(A, "replay", doc(84, 84, rp, defs))
    inf = "M42 42 C32 26 14 28 14 42 C14 56 32 58 42 42 C52 26 70 28 70 42 C70 56 52 58 42 42 Z"
    en = path(inf, fill="none", stroke=MAGENTA, stroke_width="11", opacity="0.55", filter="url(#b)")
    en += path(inf, fill="none", stroke=WHITE, stroke_width="7", stroke_linejoin="round")
    put(A, "endless", doc(84, 84, en, defs))
    nx = path("M30 22 L54 42 L30 62", fill="none", stroke=WHITE, stroke_width="9", stroke_linecap="round",
              stroke_linejoin="round")
    put(A, "next", doc(84, 84, nx, ""))
    # Results banner light.
    defs = rad("g", [(0, GOLD, 0.85), (0.35, MAGENTA, 0.35), (1, VIOLET, 0)])
    put(A, "light", doc(256, 256, circle(128, 128, 128, fill="url(#g)"), defs))


# ---------------------------------------------------------------- Pass atlas (music pass)

def gem_pile(size, count, crown=False, grand=False):
    """A heap of gems that grows with the amount: rows listed back (top) to front (bottom)."""
    c = size / 2
    layouts = {1: [[0.0]], 2: [[-0.13, 0.13]], 3: [[0.0], [-0.14, 0.14]], 4: [[0.0], [-0.27, 0.0, 0.27]],
               5: [[-0.13, 0.13], [-0.27, 0.0, 0.27]], 6: [[0.0], [-0.13, 0.13], [-0.27, 0.0, 0.27]]}
    rows = layouts[count]
    gw = size * (0.6 if count == 1 else 0.4 if count == 2 else 0.34)
    defs = gem_defs("d", gw) + rad("pool", [(0, CYAN, 0.6), (1, CYAN, 0)])
    body = '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="url(#pool)"/>' % (f(c), f(size * 0.8), f(size * 0.46),
                                                                           f(size * 0.14))
    if grand:  # the largest amount sits on a gold glow
        defs += rad("gold", [(0, GOLD, 0.75), (1, GOLD, 0)])
        body += circle(c, size * 0.5, size * 0.48, fill="url(#gold)")
    front_y = size * (0.55 if count == 1 else 0.66)
    for r, row in enumerate(rows):
        depth = len(rows) - 1 - r  # 0 = front row
        for dx in row:
            body += gem(c + dx * size, front_y - depth * size * 0.17, gw, gw * 0.86, "d", glow=depth == 0)
    if crown:
        body += path(rounded_star_path(size * 0.8, size * 0.2, size * 0.1, size * 0.035, n=4, rot=-90), fill=WHITE)
        body += path(rounded_star_path(size * 0.18, size * 0.34, size * 0.06, size * 0.02, n=4, rot=-90),
                     fill="#FFF3B0")
    return doc(size, size, body, defs)


def build_pass(songs_by_id):
    A = "Pass"
    put(A, "ic_locked", padlock(64, False))
    put(A, "ic_unlocked", padlock(64, True))
    for name, on in (("lv_unlocked", True), ("lv_locked", False)):
        s = 96
        if on:
            defs = lin("g", [(0, "#FFE08A"), (1, "#FF8A1C")]) + blur("b", 4)
            body = path(rounded_star_path(48, 50, 44, 34, n=12, rot=-90), fill=GOLD, opacity="0.6", filter="url(#b)")
            body += path(rounded_star_path(48, 50, 42, 33, n=12, rot=-90), fill="url(#g)", stroke="#FFF8D6",
                         stroke_width="2.5", stroke_linejoin="round")
            body += circle(48, 50, 26, fill=NIGHT1, opacity="0.35")
        else:
            defs = ""
            body = path(rounded_star_path(48, 50, 42, 33, n=12, rot=-90), fill="#241A52", stroke="#4B3F8F",
                        stroke_width="2.5", stroke_linejoin="round")
            body += circle(48, 50, 26, fill=NIGHT0, opacity="0.45")
        put(A, name, doc(s, s, body, defs))
    # Gold (diamond) amounts: the pile grows with the amount; the caption shows the number.
    amounts = sorted({100, 150, 200, 250, 300, 350, 400, 500, 600, 700, 800, 1000, 2000})
    for a in amounts:
        count = 1 if a < 150 else 2 if a < 300 else 3 if a < 500 else 4 if a < 800 else 5 if a < 1000 else 6
        put(A, str(a), gem_pile(120, count, crown=a >= 1000, grand=a >= 2000))
    for t in (1, 2, 3):
        put(A, "box%d" % t, chest_svg(120, 120, t))
    s = 120
    inner = ball_icon(60, 60, 96, MAGENTA)
    put(A, "ball", icon_circle(s, MAGENTA, inner, glow=True))
    put(A, "scenes", icon_circle(s, CYAN, scene_icon(60, 60, 70, "#C8FBFF")))
    # Pass songs: the song's cover on a disc.
    for sid in pass_song_ids():
        put(A, str(sid), disc_svg(sid, songs_by_id))


def pass_song_ids():
    ids = []
    for row in read_csv("pass_list.csv"):
        for t, v in ((row["freeType"], row["freeValue"]), (row["passType"], row["passValue"])):
            if t == "1" and int(v) not in ids:
                ids.append(int(v))
    return sorted(ids)


# ---------------------------------------------------------------- Quor atlas (artist event rows)

def build_quor():
    A = "Quor"
    put(A, "img_list_nor", card_svg(128, "#241758", "#160E36", "#4B3F8F", VIOLET, 0.2, margin=6, r=26),
        [36, 36, 36, 36])
    put(A, "img_list_pre", card_svg(128, "#4A2070", "#231046", GOLD, MAGENTA, 0.9, margin=6, r=26),
        [36, 36, 36, 36])
    put(A, "img_list_get", card_svg(128, "#163A4A", "#0F1E33", "#3DFFB0", CYAN, 0.3, margin=6, r=26),
        [36, 36, 36, 36])
    defs = blur("b", 3)
    put(A, "ic_get", doc(56, 56, circle(28, 28, 22, fill=GREEN, opacity="0.5", filter="url(#b)") +
                         circle(28, 28, 22, fill=GREEN) +
                         path(check_path(28, 28, 24), fill="none", stroke=NIGHT1, stroke_width="5",
                              stroke_linecap="round", stroke_linejoin="round"), defs))


# ---------------------------------------------------------------- Equip atlas (ball skins)

def skin_svg(idx):
    S, C, R = 128, 64, 44
    clip = '<clipPath id="c"><circle cx="64" cy="64" r="44"/></clipPath>'
    # name: (light, mid, dark, glow)
    base = {
        1: ("#E6DCFF", "#8C6BFF", "#3A1FA8", VIOLET), 2: ("#E8C9A0", "#A0693A", "#4A2A14", GOLD),
        3: ("#FFFFFF", "#DAD6F0", "#7A74A8", ICE), 4: ("#FFF08A", "#FFC83D", "#C77A00", GOLD),
        5: ("#FFF3B0", "#FF8A3D", "#B0241C", ORANGE), 6: ("#FFFFFF", "#F7B8D8", "#B8508A", "#FFD1E3"),
        7: ("#5A1A14", "#2A0A0A", "#120404", ORANGE), 8: ("#E8FDFF", "#5C9BFF", "#1A3AA8", ICE),
        9: ("#FFFFFF", "#C8C4E8", "#5A5494", MAGENTA), 10: ("#C9B8FF", "#7C4DFF", "#2A1460", GOLD),
        11: ("#CFFF9A", "#3DB84A", "#0F5A24", GREEN), 12: ("#E0FDFF", "#00E5FF", "#0A5A8A", CYAN),
        13: ("#FFC08A", "#FF7A1C", "#A03A00", ORANGE), 14: ("#FFFFFF", "#F0ECFF", "#B0A8D8", MAGENTA),
        15: ("#3A2A7A", "#1B1140", "#0B0A1A", CYAN), 16: ("#FFE08A", "#FFB31C", "#B06A00", GOLD),
        17: ("#C8F0FF", "#3D8BFF", "#1A2A8A", CYAN), 18: ("#FFF3B0", "#FFC83D", "#A0661C", GOLD),
        19: ("#FFFFFF", "#E8E4FF", "#9A92D0", ICE), 20: ("#FFC08A", "#FF7A1C", "#A83A0A", ORANGE),
        21: ("#A0FFE0", "#3DCBFF", "#7C4DFF", GREEN), 22: ("#6A3AB8", "#2A1460", "#0B0A1A", VIOLET),
        23: ("#F0F0FF", "#A8B0C8", "#4A5068", CYAN), 24: ("#FFB3D8", "#FF3D8B", "#8E1A52", MAGENTA),
        25: ("#FFFFFF", "#F4EEFF", "#B8B0E0", GOLD), 26: ("#2A2440", "#15101F", "#0B0A1A", CYAN),
    }[idx]
    light, mid, dark, glow = base
    defs = clip + rad("s", [(0, light), (0.55, mid), (1, dark)], cx=0.38, cy=0.34, r=0.72) + blur("b", 6) + blur(
        "b2", 1.5)
    under, inside, over = "", "", ""

    def eyes(y, r, color=NIGHT1, pupil=WHITE, dx=15):
        return "".join(circle(C + sx * dx, y, r, fill=color) + circle(C + sx * dx + r * 0.3, y - r * 0.3, r * 0.35,
                                                                        fill=pupil) for sx in (-1, 1))

    if idx == 2:  # owl helmet
        over += path("M30 40 L34 12 L52 30 Z M98 40 L94 12 L76 30 Z", fill=mid, stroke=light, stroke_width="2",
                     stroke_linejoin="round")
        for sx in (-1, 1):
            over += circle(C + sx * 17, 58, 15, fill="#FFF3D6", stroke=GOLD, stroke_width="3")
            over += circle(C + sx * 17, 58, 7, fill=NIGHT1) + circle(C + sx * 17 + 2, 55, 2.5, fill=WHITE)
        over += path("M58 70 L70 70 L64 82 Z", fill=GOLD)
    elif idx == 3:  # astronaut
        defs += lin("v", [(0, "#7FF5FF"), (1, "#1B1140")])
        inside += rect(30, 40, 68, 40, 20, fill="url(#v)", stroke="#5A5494", stroke_width="4")
        inside += path("M40 50 Q52 44 62 48", stroke=WHITE, stroke_width="4", stroke_linecap="round", fill="none",
                       opacity="0.8")
        over += rect(58, 16, 12, 8, 3, fill=MAGENTA)
    elif idx == 4:  # diver
        inside += rect(32, 42, 64, 34, 14, fill="#1B1140", stroke="#2A2A3A", stroke_width="5")
        inside += rect(37, 47, 54, 24, 10, fill="#7FE8FF", opacity="0.85")
        over += path("M100 70 L100 28 Q100 20 92 20", fill="none", stroke=MAGENTA, stroke_width="7",
                     stroke_linecap="round")
    elif idx == 5:  # comet: a smaller head low right, its tail streaming to the top left
        hx, hy, hr = 76, 76, 36
        defs += lin("tail", [(0, "#FFE08A", 0), (0.6, ORANGE, 0.8), (1, "#FFF3B0")], x1=0, y1=0, x2=1, y2=1)
        tail = ""
        for ang, length, width in ((-135, 66, 30), (-150, 52, 16), (-120, 52, 16)):
            a = math.radians(ang)
            tx, ty = hx + (hr + length) * math.cos(a), hy + (hr + length) * math.sin(a)
            n = math.radians(ang + 90)
            tail += '<polygon points="%s" fill="url(#tail)"/>' % pts([
                (hx + width * math.cos(n), hy + width * math.sin(n)), (tx, ty),
                (hx - width * math.cos(n), hy - width * math.sin(n))])
        return doc(S, S, '<g filter="url(#b2)">%s</g>' % tail +
                   circle(hx, hy, hr + 4, fill=glow, opacity="0.5", filter="url(#b)") +
                   circle(hx, hy, hr, fill="url(#s)") +
                   circle(hx + 10, hy + 10, 8, fill=dark, opacity="0.4") + circle(hx - 10, hy + 16, 5, fill=dark, opacity="0.35") +
                   '<ellipse cx="%d" cy="%d" rx="11" ry="7" fill="#FFFFFF" opacity="0.5"/>' % (hx - 12, hy - 16) +
                   circle(hx, hy, hr, fill="none", stroke=WHITE, stroke_opacity="0.7", stroke_width="2.5"), defs)
    elif idx == 6:  # pearl
        defs += rad("p", [(0, "#FFFFFF", 0), (0.7, "#A0E8FF", 0.35), (1, "#FF9AD0", 0.5)], cx=0.6, cy=0.6)
        inside += circle(64, 64, 44, fill="url(#p)")
    elif idx == 7:  # lava core
        cr = "M30 50 L48 58 L56 40 L70 62 L88 48 L98 66 M44 96 L54 74 L70 62 L78 86 L96 88 M24 76 L48 58"
        inside += path(cr, fill="none", stroke=ORANGE, stroke_width="7", filter="url(#b2)")
        inside += path(cr, fill="none", stroke="#FFE08A", stroke_width="3", stroke_linejoin="round")
    elif idx == 8:  # frost orb
        fl = ""
        for i in range(6):
            fl += '<g transform="rotate(%d 64 64)"><path d="M64 34 V94 M64 42 L56 34 M64 42 L72 34 M64 86 L56 94 M64 86 L72 94"/></g>' % (i * 30)
        inside += '<g fill="none" stroke="#FFFFFF" stroke-width="3" stroke-linecap="round" opacity="0.9">%s</g>' % fl
    elif idx == 9:  # disco
        cols = [MAGENTA, CYAN, GOLD, VIOLET, WHITE, ICE]
        rng = random.Random(9)
        for gy in range(16, 116, 12):
            for gx in range(16, 116, 12):
                inside += rect(gx, gy, 10, 10, 1.5, fill=rng.choice(cols), opacity=f(rng.uniform(0.35, 0.9)))
    elif idx == 10:  # planet ring
        under += '<ellipse cx="64" cy="64" rx="58" ry="15" fill="none" stroke="%s" stroke-width="6" transform="rotate(-16 64 64)" opacity="0.7"/>' % GOLD
        inside += path("M20 56 Q64 70 108 48 M20 78 Q64 90 108 72", fill="none", stroke=light, stroke_width="6",
                       opacity="0.5")
        over += '<path d="M6 64 A58 15 0 0 0 122 64" fill="none" stroke="#FFE08A" stroke-width="6" transform="rotate(-16 64 64)"/>'
    elif idx == 11:  # melon
        for i in range(-3, 4):
            inside += path("M%s 14 Q%s 64 %s 114" % (f(64 + i * 14), f(64 + i * 22), f(64 + i * 14)), fill="none",
                           stroke=dark, stroke_width="6", stroke_linecap="round", opacity="0.8")
    elif idx == 12:  # crystal (faceted, not round)
        pts_ = [(64, 14), (104, 40), (104, 88), (64, 114), (24, 88), (24, 40)]
        return doc(S, S, '<polygon points="%s" fill="%s" opacity="0.5" filter="url(#b)"/>' % (pts(pts_), glow) +
                   '<polygon points="%s" fill="url(#s)" stroke="#F0E6FF" stroke-width="3" stroke-linejoin="round"/>' % pts(pts_) +
                   path("M64 14 L64 64 L104 40 M64 64 L104 88 M64 64 L64 114 M64 64 L24 88 M64 64 L24 40",
                        fill="none", stroke=WHITE, stroke_opacity="0.55", stroke_width="2"), defs)
    elif idx == 13:  # basketball
        inside += path("M20 64 H108 M64 20 V108 M32 30 Q52 64 32 98 M96 30 Q76 64 96 98", fill="none",
                       stroke="#2A0A0A", stroke_width="4")
    elif idx == 14:  # eyeball
        inside += path("M30 40 Q44 52 40 60 M98 84 Q86 80 82 90 M40 96 Q50 86 46 80", fill="none", stroke=MAGENTA,
                       stroke_width="2", opacity="0.6")
        inside += circle(70, 62, 20, fill="#3D8BFF") + circle(70, 62, 10, fill=NIGHT0) + circle(76, 56, 4, fill=WHITE)
    elif idx == 15:  # neon grid
        g = ""
        for i in range(-2, 3):
            g += '<ellipse cx="64" cy="64" rx="%s" ry="44"/>' % f(abs(i) * 17 + 0.1)
            g += '<ellipse cx="64" cy="%s" rx="%s" ry="%s"/>' % (f(64 + i * 17), f(math.sqrt(max(44 ** 2 - (i * 17) ** 2, 1))), f(4))
        inside += '<g fill="none" stroke="%s" stroke-width="2.5">%s</g>' % (CYAN, g)
    elif idx == 16:  # honeycomb
        hx = ""
        for row in range(-1, 7):
            for col in range(-1, 7):
                cx, cy = 14 + col * 20 + (10 if row % 2 else 0), 14 + row * 17
                hx += '<polygon points="%s"/>' % pts([(cx + 10 * math.cos(math.radians(a)), cy + 10 * math.sin(math.radians(a)))
                                                      for a in range(30, 390, 60)])
        inside += '<g fill="none" stroke="%s" stroke-width="2.5" opacity="0.7">%s</g>' % ("#8A4A00", hx)
    elif idx == 17:  # marble
        inside += path("M24 70 C40 40 70 96 104 52 M30 92 C50 70 70 110 96 84", fill="none", stroke=WHITE,
                       stroke_width="7", opacity="0.55", stroke_linecap="round")
        inside += path("M26 52 C44 30 70 70 100 34", fill="none", stroke=MAGENTA, stroke_width="5", opacity="0.7",
                       stroke_linecap="round")
    elif idx == 18:  # gold nugget (lumpy)
        lump = "M26 60 C20 36 44 18 64 24 C88 14 110 36 104 60 C114 84 92 110 66 104 C40 114 18 90 26 60 Z"
        return doc(S, S, path(lump, fill=GOLD, opacity="0.55", filter="url(#b)") +
                   path(lump, fill="url(#s)", stroke="#FFF3B0", stroke_width="3") +
                   circle(48, 46, 6, fill=WHITE, opacity="0.7") + circle(80, 78, 8, fill=dark, opacity="0.35") +
                   circle(56, 86, 5, fill=dark, opacity="0.3"), defs)
    elif idx == 19:  # little ghost
        gh = "M24 108 L24 58 C24 30 44 18 64 18 C84 18 104 30 104 58 L104 108 L91 98 L78 108 L64 98 L50 108 L37 98 Z"
        return doc(S, S, path(gh, fill=ICE, opacity="0.5", filter="url(#b)") +
                   path(gh, fill="url(#s)", stroke=WHITE, stroke_width="3", stroke_linejoin="round") +
                   '<ellipse cx="50" cy="56" rx="7" ry="10" fill="%s"/><ellipse cx="78" cy="56" rx="7" ry="10" fill="%s"/>' % (NIGHT1, NIGHT1) +
                   circle(42, 72, 5, fill=MAGENTA, opacity="0.5") + circle(86, 72, 5, fill=MAGENTA, opacity="0.5"), defs)
    elif idx == 20:  # pumpkin
        for dx in (-26, -10, 10, 26):
            inside += '<ellipse cx="%d" cy="66" rx="10" ry="44" fill="none" stroke="%s" stroke-width="3" opacity="0.6"/>' % (64 + dx, dark)
        inside += path("M44 58 L52 48 L58 58 Z M70 58 L76 48 L84 58 Z M44 76 Q64 92 84 76 L78 80 L72 76 L64 82 L56 76 L50 80 Z",
                       fill="#FFE08A")
        over += path("M62 22 Q62 12 72 8", fill="none", stroke="#3DB84A", stroke_width="7", stroke_linecap="round")
    elif idx == 21:  # aurora sphere
        for i, col in enumerate((GREEN, CYAN, MAGENTA)):
            inside += path("M10 %d C40 %d 80 %d 120 %d" % (50 + i * 14, 30 + i * 14, 80 + i * 14, 50 + i * 14),
                           fill="none", stroke=col, stroke_width="10", opacity="0.6", filter="url(#b2)")
    elif idx == 22:  # galaxy
        rng = random.Random(22)
        inside += path("M64 64 C64 44 94 44 96 66 C98 92 56 102 40 82 C22 58 48 28 78 32", fill="none",
                       stroke=MAGENTA, stroke_width="6", opacity="0.7", filter="url(#b2)")
        inside += circle(64, 64, 8, fill="#FFF3B0", filter="url(#b2)")
        for _ in range(24):
            inside += circle(rng.uniform(20, 108), rng.uniform(20, 108), rng.uniform(0.8, 2.2), fill=WHITE)
    elif idx == 23:  # robo pup
        over += path("M28 44 L22 14 L48 28 Z M100 44 L106 14 L80 28 Z", fill="#7A8098", stroke=light,
                     stroke_width="2", stroke_linejoin="round")
        inside += rect(32, 46, 64, 26, 12, fill=NIGHT1)
        inside += rect(40, 54, 16, 10, 4, fill=CYAN) + rect(72, 54, 16, 10, 4, fill=CYAN)
        inside += '<ellipse cx="64" cy="84" rx="9" ry="6" fill="%s"/>' % NIGHT1
        inside += path("M54 94 Q64 100 74 94", fill="none", stroke=NIGHT1, stroke_width="3")
    elif idx == 24:  # jelly knight
        inside += rect(30, 52, 68, 12, 5, fill=NIGHT1, opacity="0.85")
        inside += rect(36, 55, 24, 6, 3, fill="#C0C6D8") + rect(68, 55, 24, 6, 3, fill="#C0C6D8")
        over += path("M64 8 Q80 14 74 28 L64 22 L54 28 Q48 14 64 8 Z", fill="#C0C6D8", stroke=WHITE, stroke_width="2")
        inside += circle(46, 84, 5, fill=WHITE, opacity="0.5") + circle(80, 90, 3, fill=WHITE, opacity="0.5")
    elif idx == 25:  # moon bunny
        under += '<ellipse cx="46" cy="22" rx="9" ry="22" fill="%s" stroke="#D8D0F0" stroke-width="2" transform="rotate(-12 46 22)"/>' % light
        under += '<ellipse cx="82" cy="22" rx="9" ry="22" fill="%s" stroke="#D8D0F0" stroke-width="2" transform="rotate(12 82 22)"/>' % light
        under += '<ellipse cx="46" cy="24" rx="4" ry="14" fill="#FFB3D0" transform="rotate(-12 46 24)"/>'
        under += '<ellipse cx="82" cy="24" rx="4" ry="14" fill="#FFB3D0" transform="rotate(12 82 24)"/>'
        inside += eyes(66, 5, NIGHT1, WHITE, 14) + path("M60 76 Q64 80 68 76", fill="none", stroke=MAGENTA,
                                                        stroke_width="2.5", stroke_linecap="round")
        inside += path("M88 86 A12 12 0 1 0 100 100 A9 9 0 1 1 88 86 Z", fill=GOLD)
    elif idx == 26:  # neon cat
        over += path("M28 46 L30 12 L54 28 M100 46 L98 12 L74 28", fill=NIGHT1, stroke=CYAN, stroke_width="3.5",
                     stroke_linejoin="round")
        inside += '<ellipse cx="48" cy="62" rx="8" ry="10" fill="%s"/><ellipse cx="80" cy="62" rx="8" ry="10" fill="%s"/>' % (GREEN, GREEN)
        inside += rect(46, 54, 4, 16, 2, fill=NIGHT0) + rect(78, 54, 4, 16, 2, fill=NIGHT0)
        inside += path("M60 78 L68 78 L64 83 Z M30 80 L48 82 M30 90 L48 86 M98 80 L80 82 M98 90 L80 86", fill=CYAN,
                       stroke=CYAN, stroke_width="2")
    body = circle(C, C, R + 4, fill=glow, opacity="0.5", filter="url(#b)") + under
    body += circle(C, C, R, fill="url(#s)")
    body += '<g clip-path="url(#c)">%s</g>' % inside
    body += '<ellipse cx="50" cy="42" rx="14" ry="9" fill="#FFFFFF" opacity="0.45"/>'
    edge = "#FFFFFF" if idx not in (15, 22, 26) else glow
    body += circle(C, C, R, fill="none", stroke=edge, stroke_opacity="0.7", stroke_width="2.5")
    body += over
    return doc(S, S, body, defs)


def build_equip(players):
    for p in players:
        put("Equip", p["icon"], skin_svg(int(p["id"])))


# ---------------------------------------------------------------- Scene atlas (theme cards)

def scene_svg(idx):
    W, H = 200, 140
    clip = '<clipPath id="c"><rect x="4" y="4" width="192" height="132" rx="22"/></clipPath>'
    sky = {1: ("#0B0A1A", "#2A1460"), 2: ("#06142A", "#1B3A5A"), 3: ("#041A3A", "#0A5A7A"), 4: ("#1B0A2A", "#5A1460"),
           5: ("#1A1440", "#6A4A9A"), 6: ("#0B0A1A", "#3A0A5A"), 7: ("#0A1A24", "#1A5A5A")}[idx]
    accent = {1: CYAN, 2: GREEN, 3: MAGENTA, 4: MAGENTA, 5: GOLD, 6: VIOLET, 7: GREEN}[idx]
    defs = clip + lin("sky", [(0, sky[0]), (1, sky[1])]) + blur("b", 4) + blur("b2", 1.5)
    g = rect(0, 0, W, H, 0, fill="url(#sky)")
    rng = random.Random(100 + idx)
    if idx in (1, 2, 5, 6):
        for _ in range(14):
            g += circle(rng.uniform(8, 192), rng.uniform(8, 70), rng.uniform(0.6, 1.6), fill=WHITE,
                        opacity=f(rng.uniform(0.4, 0.9)))
    if idx == 1:  # night grid
        g += circle(100, 66, 30, fill=MAGENTA, opacity="0.8", filter="url(#b)") + circle(100, 66, 26, fill="#FF7FB0")
        g += rect(0, 78, W, 62, 0, fill="#120A2A")
        for i in range(-8, 9):
            g += path("M100 78 L%s 140" % f(100 + i * 28), stroke=CYAN, stroke_width="1.6", opacity="0.8")
        for y in (82, 88, 97, 110, 128):
            g += path("M0 %d H200" % y, stroke=CYAN, stroke_width="1.6", opacity="0.8")
    elif idx == 2:  # aurora fields
        for i, col in enumerate((GREEN, CYAN, VIOLET)):
            g += path("M-10 %d C40 %d 90 %d 210 %d" % (40 + i * 12, 10 + i * 12, 70 + i * 12, 30 + i * 12),
                      fill="none", stroke=col, stroke_width="14", opacity="0.55", filter="url(#b)")
        g += path("M0 110 Q50 86 100 104 T200 96 V140 H0 Z", fill="#0F3A3A")
        g += path("M0 124 Q60 104 120 122 T200 118 V140 H0 Z", fill="#0A2424")
    elif idx == 3:  # coral deep
        for i in range(5):
            g += path("M%d 0 L%d 140" % (40 + i * 30, 20 + i * 38), stroke=ICE, stroke_width="8", opacity="0.08")
        for x, col in ((40, MAGENTA), (150, ORANGE), (96, "#FF7FB0")):
            g += path("M%d 140 L%d 96 M%d 110 L%d 90 M%d 104 L%d 82" % (x, x, x, x - 14, x, x + 12), stroke=col,
                      stroke_width="7", stroke_linecap="round", fill="none")
        for _ in range(8):
            g += circle(rng.uniform(20, 180), rng.uniform(14, 90), rng.uniform(2, 5), fill="none", stroke=ICE,
                        stroke_width="1.5", opacity="0.7")
        g += path("M0 126 Q100 112 200 126 V140 H0 Z", fill="#0A2A44")
    elif idx == 4:  # pulse city
        g += circle(140, 46, 22, fill=GOLD, opacity="0.7", filter="url(#b)")
        xs = [0, 22, 40, 64, 84, 108, 130, 152, 174, 200]
        for i in range(len(xs) - 1):
            h = rng.uniform(40, 92)
            g += rect(xs[i] + 1, 140 - h, xs[i + 1] - xs[i] - 2, h, 2, fill="#1B0A2A", stroke=[MAGENTA, CYAN][i % 2],
                      stroke_width="2")
            for wy in range(int(140 - h) + 8, 134, 10):
                if rng.random() < 0.5:
                    g += rect(xs[i] + 6, wy, 5, 4, 1, fill=GOLD, opacity="0.8")
    elif idx == 5:  # paper moon
        g += circle(124, 52, 30, fill="#FFF3D6", opacity="0.5", filter="url(#b)") + circle(124, 52, 28, fill="#FFF3D6")
        g += circle(134, 44, 6, fill="#E8D8B0") + circle(114, 62, 4, fill="#E8D8B0")
        for y, col in ((96, "#8A6AC8"), (112, "#5A3A9A"), (126, "#3A2470")):
            g += path("M0 %d Q30 %d 60 %d T120 %d T200 %d V140 H0 Z" % (y, y - 12, y, y, y - 4), fill=col)
        g += path("M30 40 Q40 30 52 38 Q62 32 68 42 Q78 44 72 50 H30 Q22 46 30 40 Z", fill="#E8E0FF", opacity="0.9")
    elif idx == 6:  # club prism: a mirror ball throwing coloured beams over a tiled floor
        for i, col in enumerate((MAGENTA, CYAN, GOLD, VIOLET, GREEN)):
            x = 20 + i * 40
            g += '<polygon points="%s" fill="%s" opacity="0.35"/>' % (pts([(100, 40), (x - 16, 112), (x + 16, 112)]), col)
        g += rect(0, 104, W, 36, 0, fill="#120A2A")
        for row in range(3):
            y0, y1 = 104 + row * 12, 116 + row * 12
            for i in range(-5, 6):
                xa0, xa1 = 100 + i * (18 + row * 6), 100 + (i + 1) * (18 + row * 6)
                xb0, xb1 = 100 + i * (24 + row * 6), 100 + (i + 1) * (24 + row * 6)
                col = [MAGENTA, CYAN, VIOLET, GOLD][(i + row) % 4]
                g += '<polygon points="%s" fill="%s" opacity="%s"/>' % (
                    pts([(xa0 + 1, y0 + 1), (xa1 - 1, y0 + 1), (xb1 - 1, y1 - 1), (xb0 + 1, y1 - 1)]), col,
                    f(0.35 + 0.2 * ((i + row) % 2)))
        g += path("M100 4 V22", stroke="#B9B3E6", stroke_width="2")
        g += circle(100, 40, 20, fill=WHITE, opacity="0.5", filter="url(#b)")
        g += '<clipPath id="mb"><circle cx="100" cy="40" r="18"/></clipPath>'
        tiles = "".join(rect(82 + i * 6, 22 + j * 6, 5, 5, 1, fill=[WHITE, ICE, "#C8C4E8", MAGENTA][(i * 3 + j) % 4])
                        for i in range(6) for j in range(6))
        g += circle(100, 40, 18, fill="#5A5494") + '<g clip-path="url(#mb)">%s</g>' % tiles
    elif idx == 7:  # lotus lake
        g += circle(150, 36, 18, fill="#FFB3D0", opacity="0.5", filter="url(#b)") + circle(150, 36, 13, fill="#FFE3F0")
        for _ in range(10):
            g += circle(rng.uniform(8, 192), rng.uniform(8, 70), rng.uniform(0.6, 1.4), fill=WHITE, opacity="0.7")
        g += rect(0, 86, W, 54, 0, fill="#0A3A3A")
        for y in (96, 108, 122):
            g += path("M10 %d H70 M120 %d H190" % (y, y), stroke=GREEN, stroke_width="1.5", opacity="0.5")
        g += '<ellipse cx="100" cy="104" rx="44" ry="8" fill="#12805A"/>'
        for a, col in ((-50, "#FF7FB0"), (50, "#FF7FB0"), (-25, "#FFB3D0"), (25, "#FFB3D0"), (0, "#FFE3F0")):
            g += '<ellipse cx="100" cy="84" rx="10" ry="24" fill="%s" stroke="#FFFFFF" stroke-width="1.5" transform="rotate(%d 100 102)"/>' % (col, a)
    body = '<g clip-path="url(#c)">%s</g>' % g
    body += rect(4, 4, 192, 132, 22, fill="none", stroke=accent, stroke_width="3")
    return doc(W, H, body, defs)


def build_scene(scenes):
    for s in scenes:
        put("Scene", s["icon"], scene_svg(int(s["id"])))


# ---------------------------------------------------------------- Song atlas (covers)

STYLE_MOTIFS = {"edm": ["sun", "tri", "bars", "tunnel", "grid", "bolt", "orbit"],
                "pop": ["rings", "heart", "vinyl", "blobs", "stripes", "peaks", "orbit", "bars"],
                "piano": ["keys", "waves", "moon", "peaks", "vinyl"]}


def assign_motifs(songs, styles):
    """Motifs dealt out in catalogue order within each style, so neighbours differ."""
    seen, out = {}, {}
    for row in songs:
        sid = int(row["id"])
        style = styles.get(sid, "pop")
        motifs = STYLE_MOTIFS.get(style, STYLE_MOTIFS["pop"])
        k = seen.get(style, 0)
        seen[style] = k + 1
        out[sid] = motifs[k % len(motifs)]
    return out


MOTIFS = {}
PALETTES = [(MAGENTA, VIOLET, CYAN), (CYAN, VIOLET, GOLD), (GOLD, MAGENTA, VIOLET), (GREEN, CYAN, VIOLET),
            (ORANGE, MAGENTA, GOLD), (ICE, VIOLET, MAGENTA), ("#FF7FB0", GOLD, CYAN), (VIOLET, CYAN, GREEN)]


def cover_parts(song_id, style):
    """defs and body of a 200 x 200 cover, from the song id (seed) and its style."""
    rng = random.Random(song_id * 7919)
    motif = MOTIFS.get(song_id) or STYLE_MOTIFS.get(style, STYLE_MOTIFS["pop"])[0]
    a, b, c = PALETTES[(song_id * 3 + rng.randrange(3)) % len(PALETTES)]
    hue = rng.uniform(230, 290)
    top, bottom = hsv(hue, 0.8, 0.12), hsv(hue + rng.uniform(-20, 20), 0.75, 0.32)
    defs = (lin("bg", [(0, top), (1, bottom)]) + lin("ma", [(0, a), (1, b)]) + lin("mb", [(0, c), (1, a)]) +
            blur("b", 6) + blur("b2", 2))
    g = rect(0, 0, 200, 200, 0, fill="url(#bg)")
    for _ in range(rng.randint(6, 16)):
        g += circle(rng.uniform(6, 194), rng.uniform(6, 194), rng.uniform(0.6, 1.8), fill=WHITE,
                    opacity=f(rng.uniform(0.3, 0.9)))
    if motif == "sun":
        cy = rng.uniform(80, 100)
        g += circle(100, cy, 56, fill=a, opacity="0.6", filter="url(#b)")
        g += '<clipPath id="sc"><rect x="0" y="0" width="200" height="%s"/></clipPath>' % f(cy + 20)
        stripes = "".join(rect(30, cy + 2 + i * 9, 140, 3 + i * 1.2, 0, fill=top) for i in range(5))
        g += '<g clip-path="url(#sc)">%s%s</g>' % (circle(100, cy, 52, fill="url(#ma)"), stripes)
        g += rect(0, cy + 20, 200, 200, 0, fill=top)
        for i in range(-6, 7):
            g += path("M100 %s L%s 200" % (f(cy + 20), f(100 + i * 40)), stroke=c, stroke_width="1.8", opacity="0.8")
        y = cy + 24
        while y < 200:
            g += path("M0 %s H200" % f(y), stroke=c, stroke_width="1.8", opacity="0.8")
            y += (y - cy) * 0.35 + 3
    elif motif == "tri":
        for i in range(rng.randint(3, 5)):
            x = rng.uniform(20, 180)
            s = rng.uniform(40, 90)
            y = rng.uniform(120, 170)
            col = [a, b, c][i % 3]
            tri = pts([(x, y - s), (x + s * 0.7, y), (x - s * 0.7, y)])
            g += '<polygon points="%s" fill="none" stroke="%s" stroke-width="4" opacity="0.7" filter="url(#b2)"/>' % (tri, col)
            g += '<polygon points="%s" fill="%s" fill-opacity="0.18" stroke="%s" stroke-width="2.5" stroke-linejoin="round"/>' % (tri, col, col)
        g += rect(0, 170, 200, 30, 0, fill=top, opacity="0.8")
    elif motif == "bars":
        n = rng.randint(9, 14)
        bw = 180 / n
        for i in range(n):
            h = 30 + 110 * abs(math.sin(i * rng.uniform(0.5, 0.9) + rng.uniform(0, 3)))
            g += rect(10 + i * bw + 2, 170 - h, bw - 4, h, bw * 0.3, fill="url(#ma)", opacity="0.9")
            g += rect(10 + i * bw + 2, 170 - h - 8, bw - 4, 4, 2, fill=c)
        g += rect(0, 172, 200, 2, 0, fill=c, opacity="0.7")
    elif motif == "grid":
        g += rect(40, 40, 120, 120, 16, fill="none", stroke=a, stroke_width="6", opacity="0.6", filter="url(#b)")
        for i in range(4):
            for j in range(4):
                on = rng.random() < 0.5
                g += rect(48 + i * 27, 48 + j * 27, 22, 22, 5, fill=[a, b, c][(i + j) % 3] if on else NIGHT1,
                          opacity="0.95" if on else "0.6")
    elif motif == "orbit":
        g += circle(100, 100, 34, fill=a, opacity="0.6", filter="url(#b)") + circle(100, 100, 30, fill="url(#ma)")
        for k in range(rng.randint(2, 3)):
            rot = rng.uniform(-40, 40)
            g += '<ellipse cx="100" cy="100" rx="%s" ry="%s" fill="none" stroke="%s" stroke-width="2.5" transform="rotate(%s 100 100)"/>' % (
                f(60 + k * 16), f(18 + k * 8), c, f(rot))
            ang = rng.uniform(0, 6.28)
            px = 100 + (60 + k * 16) * math.cos(ang)
            py = 100 + (18 + k * 8) * math.sin(ang)
            g += '<circle cx="%s" cy="%s" r="6" fill="%s" transform="rotate(%s 100 100)"/>' % (f(px), f(py), b, f(rot))
    elif motif == "rings":
        cx, cy = rng.uniform(70, 130), rng.uniform(70, 130)
        for k in range(6, 0, -1):
            col = [a, b, c][k % 3]
            g += circle(cx, cy, k * 14, fill="none", stroke=col, stroke_width=f(rng.uniform(3, 7)),
                        opacity=f(0.35 + 0.1 * k))
        g += circle(cx, cy, 10, fill=WHITE, filter="url(#b2)")
    elif motif == "blobs":
        for i in range(rng.randint(6, 9)):
            col = [a, b, c][i % 3]
            g += circle(rng.uniform(30, 170), rng.uniform(30, 170), rng.uniform(16, 40), fill=col,
                        opacity=f(rng.uniform(0.55, 0.85)), filter="url(#b2)")
        for _ in range(3):
            g += circle(rng.uniform(40, 160), rng.uniform(40, 160), rng.uniform(8, 18), fill="none", stroke=WHITE,
                        stroke_width="2", opacity="0.7")
    elif motif == "heart":
        g += path(heart_path(100, 104, 150), fill=a, opacity="0.5", filter="url(#b)")
        g += path(heart_path(100, 104, 140), fill="none", stroke="url(#ma)", stroke_width="8")
        g += path(heart_path(100, 104, 90), fill="none", stroke=c, stroke_width="3", opacity="0.8")
        g += path("M20 104 H60 L70 84 L82 124 L94 92 L100 104 H180", fill="none", stroke=WHITE, stroke_width="3",
                  stroke_linejoin="round", opacity="0.8")
    elif motif == "keys":
        g += circle(rng.uniform(50, 150), rng.uniform(36, 60), 18, fill="#FFF3D6", opacity="0.85", filter="url(#b2)")
        keys = ""
        for i in range(8):
            keys += rect(8 + i * 23.5, 110, 21.5, 80, 4, fill=WHITE, opacity="0.92")
        for i in (0, 1, 3, 4, 5, 7):
            if i < 7:
                keys += rect(8 + i * 23.5 + 15, 110, 13, 48, 3, fill=top)
        g += '<g transform="skewX(%s)">%s</g>' % (f(rng.uniform(-8, 8)), keys)
        g += rect(0, 104, 200, 6, 0, fill=a)
        g += path("M20 90 Q60 %s 100 80 T180 %s" % (f(rng.uniform(50, 80)), f(rng.uniform(60, 90))), fill="none",
                  stroke=c, stroke_width="3", opacity="0.8")
    elif motif == "waves":
        for k in range(6):
            y = 70 + k * 20
            amp = rng.uniform(8, 20)
            col = [a, b, c][k % 3]
            g += path("M0 %s C50 %s 100 %s 200 %s" % (f(y), f(y - amp * 2), f(y + amp * 2), f(y - amp)), fill="none",
                      stroke=col, stroke_width=f(rng.uniform(3, 6)), opacity=f(0.5 + 0.08 * k))
        g += circle(rng.uniform(40, 160), 40, 12, fill=WHITE, opacity="0.85", filter="url(#b2)")
    elif motif == "moon":
        mx = rng.uniform(70, 130)
        g += circle(mx, 90, 46, fill=a, opacity="0.5", filter="url(#b)")
        g += path("M%s 44 A46 46 0 0 0 %s 136 A60 60 0 0 1 %s 44 Z" % (f(mx), f(mx), f(mx)), fill="url(#ma)")
        for k in range(3):
            g += path("M20 %d Q100 %d 180 %d" % (160 + k * 10, 150 + k * 10, 160 + k * 10), fill="none", stroke=c,
                      stroke_width="2", opacity="0.6")
    elif motif == "tunnel":
        vx, vy = 100 + rng.uniform(-20, 20), 100 + rng.uniform(-20, 20)
        for k in range(7, 0, -1):
            t = k / 7.0
            sz = 190 * t * t
            col = [a, b, c][k % 3]
            g += rect(vx - sz / 2 + (100 - vx) * t, vy - sz / 2 + (100 - vy) * t, sz, sz, sz * 0.18, fill="none",
                      stroke=col, stroke_width=f(1.5 + 4 * t), opacity=f(0.4 + 0.5 * t))
        for cx_, cy_ in ((5, 5), (195, 5), (195, 195), (5, 195)):
            g += path("M%s %s L%s %s" % (f(cx_), f(cy_), f(vx), f(vy)), stroke=c, stroke_width="1.5", opacity="0.6")
        g += circle(vx, vy, 6, fill=WHITE, filter="url(#b2)")
    elif motif == "bolt":
        g += circle(100, 100, 60, fill=b, opacity="0.35", filter="url(#b)")
        g += circle(100, 100, 58, fill="none", stroke="url(#ma)", stroke_width="6")
        bolt = pts([(112, 30), (70, 108), (98, 108), (86, 170), (132, 86), (104, 86), (118, 30)])
        g += '<polygon points="%s" fill="%s" opacity="0.7" filter="url(#b)"/>' % (bolt, c)
        g += '<polygon points="%s" fill="%s" stroke="#FFFFFF" stroke-width="3" stroke-linejoin="round"/>' % (bolt, GOLD)
    elif motif == "vinyl":
        g += rect(22, 40, 120, 120, 10, fill="url(#mb)", opacity="0.85")
        g += circle(128, 100, 62, fill="#0B0A1A", stroke=a, stroke_width="2")
        for r_ in range(24, 60, 6):
            g += circle(128, 100, r_, fill="none", stroke="#FFFFFF", stroke_width="0.8", opacity="0.25")
        g += circle(128, 100, 20, fill="url(#ma)") + circle(128, 100, 3, fill=NIGHT0)
        g += path("M96 66 A46 46 0 0 1 152 62", fill="none", stroke=WHITE, stroke_width="3", opacity="0.4",
                  stroke_linecap="round")
    elif motif == "stripes":
        g += '<clipPath id="st"><circle cx="100" cy="100" r="64"/></clipPath>'
        st = ""
        for k in range(-6, 7):
            st += path("M%s 0 L%s 200" % (f(100 + k * 22 - 60), f(100 + k * 22 + 60)), stroke=[a, b, c][k % 3],
                       stroke_width="9")
        g += circle(100, 100, 68, fill=a, opacity="0.4", filter="url(#b)")
        g += '<g clip-path="url(#st)">%s</g>' % st
        g += circle(100, 100, 64, fill="none", stroke=WHITE, stroke_width="3")
    elif motif == "peaks":
        g += circle(rng.uniform(60, 140), 62, 24, fill=a, opacity="0.9", filter="url(#b2)")
        for k, col in enumerate((b, c, mix(b, NIGHT0, 0.5))):
            y0 = 110 + k * 24
            ptsl = [(0, 200), (0, y0)]
            x = 0
            while x < 200:
                x += rng.uniform(30, 60)
                ptsl.append((min(x, 200), y0 - rng.uniform(10, 50) if len(ptsl) % 2 == 0 else y0 + rng.uniform(0, 12)))
            ptsl += [(200, y0), (200, 200)]
            g += '<polygon points="%s" fill="%s" opacity="%s" stroke="%s" stroke-width="2"/>' % (
                pts(ptsl), mix(col, NIGHT0, 0.35 + 0.15 * k), f(0.95), col)
    # A note or sparkle accent in a corner keeps covers of one style from looking alike.
    corner = rng.choice([(30, 30), (170, 30), (170, 170), (30, 170)])
    g += path(rounded_star_path(corner[0], corner[1], 9, 3, n=4, rot=-90), fill=WHITE, opacity="0.9")
    # Vignette.
    defs += rad("vig", [(0.6, "#000000", 0), (1, "#000000", 0.45)])
    g += rect(0, 0, 200, 200, 0, fill="url(#vig)")
    return defs, g, b


def cover_svg(song_id, style):
    defs, g, edge = cover_parts(song_id, style)
    defs += '<clipPath id="c"><rect x="2" y="2" width="196" height="196" rx="26"/></clipPath>'
    body = '<g clip-path="url(#c)">%s</g>' % g
    body += rect(2, 2, 196, 196, 26, fill="none", stroke=edge, stroke_width="3", stroke_opacity="0.8")
    # Drawn on a 200-unit grid, rasterised at 164 px so that all covers share one 1024 page.
    return doc(200, 200, body, defs).replace('width="200" height="200"', 'width="164" height="164"', 1)


def disc_svg(song_id, songs_by_id):
    style = songs_by_id.get(song_id, "pop")
    defs, g, edge = cover_parts(song_id, style)
    defs += '<clipPath id="c"><circle cx="100" cy="100" r="94"/></clipPath>' + blur("gl", 6)
    body = circle(100, 100, 96, fill=GOLD, opacity="0.5", filter="url(#gl)")
    body += '<g clip-path="url(#c)">%s</g>' % g
    body += circle(100, 100, 94, fill="none", stroke=GOLD, stroke_width="5")
    body += circle(100, 100, 18, fill=NIGHT0, stroke=GOLD, stroke_width="3")
    body += circle(100, 100, 5, fill=GOLD)
    return doc(200, 200, '<g transform="scale(0.6)">%s</g>' % body, defs).replace(
        'width="200" height="200" viewBox="0 0 200 200"', 'width="120" height="120" viewBox="0 0 120 120"')


def build_song(songs, styles):
    for s in songs:
        put("Song", s["icon"], cover_svg(int(s["id"]), styles.get(int(s["id"]), "pop")))
    # The cover of every imported song.
    MOTIFS[9001] = "vinyl"
    put("Song", "cover_mine", cover_svg(9001, "pop"))


# ---------------------------------------------------------------- main

def main():
    songs = read_csv("song_list.csv")
    styles = {}
    with open(os.path.join(ROOT, "content", "songs_audio.csv"), newline="", encoding="utf-8") as fh:
        for row in csv.DictReader(fh):
            styles[int(row["id"])] = row["style"]
    MOTIFS.update(assign_motifs(songs, styles))
    build_game()
    build_songpanel()
    build_celebrate()
    build_pass(styles)
    build_quor()
    build_equip(read_csv("player_list.csv"))
    build_scene(read_csv("scene_list.csv"))
    MOTIFS.update(assign_motifs(songs, styles))
    build_song(songs, styles)
    check = "--check" in sys.argv[1:]
    stale = []

    def sync(p, text):
        old = open(p, encoding="utf-8").read() if os.path.exists(p) else None
        if old == text:
            return  # unchanged files keep their time stamps, so the build skips them
        if check:
            stale.append(os.path.relpath(p, ROOT))
            return
        with open(p, "w", encoding="utf-8") as fh:
            fh.write(text)

    total = 0
    for atlas, sprites in sorted(ATLASES.items()):
        folder = os.path.join(HERE, atlas)
        if not check:
            os.makedirs(folder, exist_ok=True)
        wanted = {n + ".svg" for n in sprites}
        for old in (os.listdir(folder) if os.path.isdir(folder) else []):
            if old.endswith(".svg") and old not in wanted:
                if check:
                    stale.append(os.path.relpath(os.path.join(folder, old), ROOT) + " (not generated)")
                else:
                    os.remove(os.path.join(folder, old))
        for name, svg in sorted(sprites.items()):
            sync(os.path.join(folder, name + ".svg"), svg)
        bfile = os.path.join(folder, "borders.json")
        if atlas in BORDERS:
            sync(bfile, json.dumps(BORDERS[atlas], indent=1, sort_keys=True) + "\n")
        elif os.path.exists(bfile):
            if check:
                stale.append(os.path.relpath(bfile, ROOT) + " (not generated)")
            else:
                os.remove(bfile)
        total += len(sprites)
        if not check:
            print("%-10s %3d sprites" % (atlas, len(sprites)))
    if check:
        for s_ in stale:
            print("stale: " + s_)
        print("%d sprites, %d stale files%s" % (total, len(stale), "; run content/art/generate.py" if stale else ""))
        return 1 if stale else 0
    print("total      %3d sprites" % total)
    return 0


if __name__ == "__main__":
    sys.exit(main())
