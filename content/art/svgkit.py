"""Small helpers for writing the game's SVG sprites: the palette, number formatting that is
stable across machines, shared filters and gradients, and common shapes."""
import math

NIGHT0 = "#0B0A1A"
NIGHT1 = "#1B1140"
NIGHT2 = "#2A1D5E"
VIOLET = "#7C4DFF"
CYAN = "#00E5FF"
MAGENTA = "#FF3D8B"
GOLD = "#FFC83D"
ICE = "#7FE8FF"
WHITE = "#FFFFFF"
LAVENDER = "#B9B3E6"
GREEN = "#3DFFB0"
ORANGE = "#FF8A3D"
DIM = "#4B3F8F"


def f(v):
    """A coordinate with at most two decimals, no trailing zeros."""
    s = "%.2f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def pts(points):
    return " ".join("%s,%s" % (f(x), f(y)) for x, y in points)


def doc(w, h, body, defs=""):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
            "<defs>%s</defs>\n%s\n</svg>\n" % (w, h, w, h, defs, body))


def blur(id_, sd):
    return ('<filter id="%s" x="-50%%" y="-50%%" width="200%%" height="200%%">'
            '<feGaussianBlur stdDeviation="%s"/></filter>' % (id_, f(sd)))


def lin(id_, stops, x1=0, y1=0, x2=0, y2=1):
    s = "".join('<stop offset="%s" stop-color="%s"%s/>' % (f(o), c, (' stop-opacity="%s"' % f(a)) if a < 1 else "")
                for o, c, a in [(st + (1,))[:3] for st in stops])
    return '<linearGradient id="%s" x1="%s" y1="%s" x2="%s" y2="%s">%s</linearGradient>' % (
        id_, f(x1), f(y1), f(x2), f(y2), s)


def rad(id_, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None):
    s = "".join('<stop offset="%s" stop-color="%s"%s/>' % (f(o), c, (' stop-opacity="%s"' % f(a)) if a < 1 else "")
                for o, c, a in [(st + (1,))[:3] for st in stops])
    foc = ""
    if fx is not None:
        foc = ' fx="%s" fy="%s"' % (f(fx), f(fy))
    return '<radialGradient id="%s" cx="%s" cy="%s" r="%s"%s>%s</radialGradient>' % (
        id_, f(cx), f(cy), f(r), foc, s)


def star_points(cx, cy, outer, inner, n=5, rot=-90):
    out = []
    for i in range(n * 2):
        a = math.radians(rot + i * 180.0 / n)
        r = outer if i % 2 == 0 else inner
        out.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return out


def rounded_star_path(cx, cy, outer, inner, n=5, rot=-90):
    return "M" + " L".join("%s %s" % (f(x), f(y)) for x, y in star_points(cx, cy, outer, inner, n, rot)) + " Z"


def diamond_shape(cx, cy, w, h):
    """A cut gem: a crown over a pointed pavilion. Returns (outline, facets) paths."""
    t = cy - h * 0.45
    g = cy - h * 0.12
    b = cy + h * 0.55
    outline = "M%s %s L%s %s L%s %s L%s %s L%s %s L%s %s Z" % (
        f(cx - w * 0.3), f(t), f(cx + w * 0.3), f(t), f(cx + w * 0.5), f(g), f(cx), f(b),
        f(cx - w * 0.5), f(g), f(cx - w * 0.3), f(t))
    facets = "M%s %s L%s %s M%s %s L%s %s L%s %s L%s %s M%s %s L%s %s L%s %s" % (
        f(cx - w * 0.5), f(g), f(cx + w * 0.5), f(g),
        f(cx - w * 0.3), f(t), f(cx - w * 0.12), f(g), f(cx), f(t), f(cx + w * 0.12), f(g),
        f(cx - w * 0.12), f(g), f(cx), f(b), f(cx + w * 0.12), f(g))
    return outline, facets


def gem(cx, cy, w, h, gid, glow=True, color=ICE, deep="#1E9BD6"):
    """A glowing ice-blue gem; needs defs from gem_defs(gid)."""
    outline, facets = diamond_shape(cx, cy, w, h)
    s = ""
    if glow:
        s += '<path d="%s" fill="%s" opacity="0.6" filter="url(#%sb)"/>' % (outline, color, gid)
    s += '<path d="%s" fill="url(#%sg)" stroke="#E8FCFF" stroke-width="%s" stroke-linejoin="round"/>' % (
        outline, gid, f(max(1.2, w * 0.03)))
    s += '<path d="%s" fill="none" stroke="#FFFFFF" stroke-opacity="0.7" stroke-width="%s" stroke-linejoin="round"/>' % (
        facets, f(max(0.8, w * 0.02)))
    return s


def gem_defs(gid, w, color=ICE, deep="#1E9BD6"):
    return blur(gid + "b", max(2, w * 0.08)) + lin(gid + "g", [(0, "#FFFFFF"), (0.35, color), (1, deep)])


def pill_path(x, y, w, h, r=None):
    r = h / 2 if r is None else r
    return '<rect x="%s" y="%s" width="%s" height="%s" rx="%s"/>' % (f(x), f(y), f(w), f(h), f(r))


def rect(x, y, w, h, r, **attrs):
    a = "".join(' %s="%s"' % (k.replace("_", "-"), v) for k, v in attrs.items())
    return '<rect x="%s" y="%s" width="%s" height="%s" rx="%s"%s/>' % (f(x), f(y), f(w), f(h), f(r), a)


def circle(cx, cy, r, **attrs):
    a = "".join(' %s="%s"' % (k.replace("_", "-"), v) for k, v in attrs.items())
    return '<circle cx="%s" cy="%s" r="%s"%s/>' % (f(cx), f(cy), f(r), a)


def path(d, **attrs):
    a = "".join(' %s="%s"' % (k.replace("_", "-"), v) for k, v in attrs.items())
    return '<path d="%s"%s/>' % (d, a)


def mix(c1, c2, t):
    a = [int(c1[i:i + 2], 16) for i in (1, 3, 5)]
    b = [int(c2[i:i + 2], 16) for i in (1, 3, 5)]
    return "#%02X%02X%02X" % tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def hsv(h, s, v):
    h = (h % 360) / 60.0
    i = int(h)
    fr = h - i
    p, q, t = v * (1 - s), v * (1 - s * fr), v * (1 - s * (1 - fr))
    r, g, b = [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][i % 6]
    return "#%02X%02X%02X" % (int(round(r * 255)), int(round(g * 255)), int(round(b * 255)))
