#!/usr/bin/env python3
"""Writes the run's 3D templates and materials into assets/: tiles, long tiles and their
obstacles, markers, diamonds, particle effects, the 26 ball skins and the 7 scenery
themes. Run it after changing this file; its output is committed.

    python3 content/run3d/make_run_assets.py [assets-dir]
"""
import json
import math
import os
import sys

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "assets")
BALL_LAYER = 8  # drawn by the player camera, ignored by the ground test


def write(path, obj):
    full = os.path.join(ROOT, path + ".json")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        json.dump(obj, f, indent=1)
        f.write("\n")


def node(name, pos=None, rot=None, scale=None, comps=None, children=None, active=None, layer=None):
    n = {"name": name}
    if active is not None:
        n["active"] = active
    if layer is not None:
        n["layer"] = layer
    if pos is not None:
        n["position"] = pos
    if rot is not None:
        n["rotation"] = rot
    if scale is not None:
        n["scale"] = scale
    if comps:
        n["components"] = comps
    if children:
        n["children"] = children
    return n


def mesh(kind, **kw):
    c = {"type": "MeshFilter", "mesh": kind}
    c.update(kw)
    return c


def rend(material, color=None):
    c = {"type": "MeshRenderer", "material": material}
    if color:
        c["color"] = color
    return c


def lit(color, emission=None, glow=0.35):
    props = {"_Color": color, "_Glow": glow}
    if emission:
        props["_EmissionColor"] = emission
    return {"shader": "Shaders/Lit", "properties": props}


def decal(pattern, color="#FFFFFF", blend="additive", queue=None):
    m = {"shader": "Shaders/Decal", "blend": blend, "zWrite": False, "cull": "off",
         "properties": {"_Pattern": pattern, "_Color": color}}
    if queue:
        m["queue"] = queue
    return m


def particles(name, pos=None, **kw):
    c = {"type": "ParticleSystem"}
    c.update(kw)
    return node(name, pos=pos, comps=[c])


# ---------------------------------------------------------------------------------------
# Shared materials (changing one changes every tile using it).

write("Materials/Tile", {"shader": "Shaders/Tile", "properties": {"_Half": [0.5, 0.5, 0.5, 0]}})
write("Materials/LongTile", {"shader": "Shaders/Tile", "properties": {"_Half": [1.1, 0.5, 2.3, 0]}})
write("Materials/TileLake", {"shader": "Shaders/Tile", "properties": {"_Half": [0.5, 0.5, 0.5, 0], "_Switch": 0}})
write("Materials/LongTileLake", {"shader": "Shaders/Tile", "properties": {"_Half": [1.1, 0.5, 2.3, 0], "_Switch": 0}})
write("Materials/TileDecal", decal(0))
write("Materials/TileSpinner", decal(1))
write("Materials/TileTop", {"shader": "Shaders/Lit", "properties": {"_Color": "#B8AE98", "_Glow": 0.1}})
write("Materials/LakeWater", {"shader": "Shaders/Decal", "blend": "additive", "zWrite": False, "cull": "off",
                              "properties": {"_Pattern": 0, "_Color": "#3DFFC8"}})


def tile_children(top_y, plane_size, lake=False, long=False):
    kids = [
        node("TH_Cube_Top", pos=[0, top_y + 0.002, 0], active=False,
             comps=[mesh("box", size=[0.94 if not long else 2.1, 0.004, 0.94 if not long else 4.5]),
                    rend("Materials/TileTop")]),
        node("TH_CubeEdge_001", pos=[0, top_y - 0.02, 0],
             comps=[mesh("plane", size=[plane_size[0] * 1.45, plane_size[1] * 1.45]),
                    rend(decal(4, "#FFFFFF55"))]),
        node("TH_Plane_002", pos=[0, top_y + 0.012, 0],
             comps=[mesh("plane", size=plane_size), rend("Materials/TileDecal")]),
        node("TH_Plane_003", pos=[0, top_y + 0.02, 0], active=False,
             comps=[mesh("plane", size=[plane_size[0] * 1.05, plane_size[1] * 1.05]), rend("Materials/TileSpinner")]),
    ]
    if lake:
        kids.append(node("Water", pos=[0, -0.3, 0], children=[
            node("water", comps=[mesh("plane", size=[plane_size[0] * 2.4, plane_size[1] * 2.4]), rend("Materials/LakeWater")]),
            particles("ripple", pos=[0, 0.2, 0], loop=True, duration=2, rate=3, lifetime=[1.2, 1.6], speed=0.05,
                      size=[0.8, 1.4], sizeOverLifetime=[0.4, 2.2], shape="circle", radius=0.3, maxParticles=12,
                      colorOverLifetime=["#FFFFFFAA", "#FFFFFF00"]),
        ]))
    return kids


for name, lake in (("Block", False), ("Block_New", True)):
    write("Prefabs/" + name, node(name, comps=[
        mesh("roundedBox", size=[1, 1, 1], radius=0.05, segments=3),
        rend("Materials/TileLake" if lake else "Materials/Tile"),
        {"type": "BoxCollider", "size": [1, 1, 1]}],
        children=tile_children(0.5, [0.82, 0.82], lake)))

for name, lake in (("LongBlock", False), ("LongBlock_New", True)):
    write("Prefabs/" + name, node(name, comps=[
        mesh("roundedBox", size=[2.2, 1, 4.6], radius=0.1, segments=3),
        rend("Materials/LongTileLake" if lake else "Materials/LongTile"),
        {"type": "BoxCollider", "size": [2.2, 1, 4.6]}],
        children=tile_children(0.5, [1.8, 4.0], lake, long=True) + [
            node("Stripe", pos=[0, 0.525, 0], comps=[mesh("plane", size=[0.25, 4.2]), rend(decal(5, "#FFFFFFAA"))])]))

# The tutorial arrow: neon chevrons running forward over the tile.
write("Prefabs/Arrow", node("TH_Arrow_001", children=[
    node("Chevrons", rot=[60, 0, 0], comps=[mesh("quad", size=[1.4, 2.2]), rend(decal(2, "#00E5FF"))]),
    node("Glow", rot=[60, 0, 0], pos=[0, 0, 0.05], comps=[mesh("quad", size=[2.4, 2.8]), rend(decal(4, "#7C4DFF88"))]),
]))

# Markers.
write("Prefabs/RP_Star_001", node("RP_Star_001", children=[
    node("Star", rot=[20, 0, 0], comps=[mesh("quad", size=[0.55, 0.75]), rend(decal(3, "#FFC83D"))]),
    node("Halo", rot=[20, 0, 0], pos=[0, 0, 0.02], comps=[mesh("quad", size=[1.1, 1.4]), rend(decal(4, "#FFC83D77"))]),
    particles("Sparkle", loop=True, rate=12, lifetime=[0.5, 0.9], speed=[0.2, 0.6], size=[0.05, 0.12],
              shape="sphere", radius=0.25, color="#FFE9A8", maxParticles=24),
]))
for n in (20, 40, 60, 80):
    write("Prefabs/TH_Number_%d" % n, node("TH_Number_%d" % n, children=[
        node("Text", rot=[20, 0, 0], comps=[{"type": "TextMesh", "text": "%d%%" % n, "characterSize": 0.28,
                                             "fontSize": 96, "color": "#7FE8FF"}]),
        node("Glow", rot=[20, 0, 0], pos=[0, 0, 0.02], comps=[mesh("quad", size=[0.9, 0.45]), rend(decal(4, "#00E5FF55"))]),
    ]))
write("Prefabs/roadLight_01", node("roadLight_01", children=[
    node("Bar", pos=[0, 0.05, 0], comps=[mesh("plane", size=[9, 0.35]), rend(decal(5, "#FF3D8B"))]),
    node("Wall", pos=[0, 0.6, 0], comps=[mesh("quad", size=[9, 1.2]), rend(decal(5, "#FF3D8B66"))]),
    particles("Sparks", loop=True, rate=30, lifetime=[0.4, 0.8], speed=[0.5, 1.5], size=[0.06, 0.14], shape="box",
              boxSize=[8, 0.1, 0.1], color="#FF8FC0", gravity=-0.3, maxParticles=60),
]))
# Authored at ten times its size: the track shrinks it to 0.1 when it hangs it on a tile.
write("Prefabs/EndlessMode", node("EndlessMode", children=[
    node("Panel", rot=[20, 0, 0], pos=[0, 0, 0.1], comps=[mesh("quad", size=[34, 11]), rend(decal(4, "#7C4DFFAA"))]),
    node("Text", rot=[20, 0, 0], comps=[{"type": "TextMesh", "text": "", "characterSize": 6, "fontSize": 96,
                                         "color": "#FFFFFF"}]),
]))
# The start tile the ball waits on before its first jump: a wide dark pad ringed in violet
# and cyan, so that it reads as a launch pad rather than a beat tile.
write("Prefabs/StartTile", node("StartTile", children=[
    node("Pad", comps=[mesh("roundedBox", size=[2.6, 1.7, 2.6], radius=0.12, segments=3),
                       rend(lit("#241A4D", [0.49, 0.3, 1.0, 0.15], 0.3))]),
    node("Ring", pos=[0, 0.862, 0], comps=[mesh("plane", size=[2.2, 2.2]), rend(decal(0, "#00E5FF"))]),
    node("Glow", pos=[0, 0.855, 0], comps=[mesh("plane", size=[3.6, 3.6]), rend(decal(4, "#7C4DFF66"))]),
]))
write("Prefabs/Diamond", node("Diamond", children=[
    node("Gem", rot=[45, 30, 45], comps=[mesh("box", size=[0.32, 0.32, 0.32]),
                                         rend(lit("#7FE8FF", [0.5, 0.91, 1.0, 0.55], 0.8))]),
    node("Glint", pos=[0, 0, -0.2], comps=[mesh("quad", size=[0.9, 0.9]), rend(decal(6, "#7FE8FF"))]),
]))

# ---------------------------------------------------------------------------------------
# Particle effects, one template per pooled kind that is played.

def effect(name, systems):
    write("Prefabs/Effects/" + name, node(name, children=systems))


def burst(name, count, **kw):
    base = dict(loop=False, playOnAwake=False, duration=1, rate=0, bursts=[[0, count]])
    base.update(kw)
    return particles(name, **base)


effect("BlockEffect", [
    burst("Ring", 28, lifetime=[0.3, 0.5], speed=[3, 5], size=[0.12, 0.24], shape="circle", radius=0.6,
          colorOverLifetime=["#FFFFFF", "#FFFFFF00"], sizeOverLifetime=[1, 0.2]),
    burst("Flash", 1, lifetime=0.2, speed=0, size=1.3, colorOverLifetime=["#FFFFFF44", "#FFFFFF00"]),
])
effect("BoomEffect", [
    burst("Flash", 1, lifetime=0.2, speed=0, size=1.5, color="#FFE9A8", colorOverLifetime=["#FFFFFF40", "#FFFFFF00"]),
    burst("Sparks", 40, lifetime=[0.3, 0.6], speed=[4, 8], size=[0.08, 0.18], shape="hemisphere", radius=0.3,
          color="#FFE9A8", color2="#7FE8FF", gravity=1.5, sizeOverLifetime=[1, 0]),
])
effect("BlockBrokenEffect", [
    burst("Shards", 36, lifetime=[0.5, 0.9], speed=[3, 6], size=[0.18, 0.34], shape="hemisphere", radius=0.8,
          gravity=2.5, rotation=[0, 360], rotationSpeed=360, colorOverLifetime=["#FFFFFF", "#FFFFFF00"]),
    burst("Dust", 12, lifetime=[0.4, 0.7], speed=[0.5, 1.5], size=[0.8, 1.4], shape="sphere", radius=0.6,
          colorOverLifetime=["#FFFFFF66", "#FFFFFF00"]),
])
effect("LongBlockEffect", [
    burst("Column", 34, lifetime=[0.4, 0.7], speed=[3, 7], size=[0.1, 0.2], shape="cone", angle=12, radius=0.9,
          colorOverLifetime=["#FFFFFF", "#FFFFFF00"], sizeOverLifetime=[1, 0.3]),
    burst("Flash", 1, lifetime=0.25, speed=0, size=1.6, colorOverLifetime=["#FFFFFF44", "#FFFFFF00"]),
])
effect("BlockNewEffect", [
    burst("Splash", 40, lifetime=[0.5, 0.9], speed=[2.5, 5], size=[0.1, 0.22], shape="cone", angle=30, radius=0.5,
          gravity=3, colorOverLifetime=["#FFFFFF", "#FFFFFF00"]),
    burst("Ripple", 3, lifetime=[0.8, 1.2], speed=0, size=[1.5, 2.5], sizeOverLifetime=[0.3, 2.0],
          colorOverLifetime=["#FFFFFF99", "#FFFFFF00"]),
])
effect("LongBlockNewEffect", [
    burst("Petals", 30, lifetime=[1.0, 1.6], speed=[1, 2.5], size=[0.18, 0.3], shape="hemisphere", radius=1.0,
          gravity=0.4, rotation=[0, 360], rotationSpeed=120, color="#FF8FC8", color2="#FFFFFF"),
])
effect("DieBlockEffect", [
    burst("Blast", 50, lifetime=[0.4, 0.8], speed=[4, 9], size=[0.12, 0.3], shape="sphere", radius=0.3,
          color="#FF2E4D", color2="#FF3D8B", gravity=2, sizeOverLifetime=[1, 0]),
    burst("Flash", 1, lifetime=0.35, speed=0, size=5, color="#FF3D8B", colorOverLifetime=["#FF3D8BCC", "#FF3D8B00"]),
])
effect("CelebrateEffect", [
    particles("Confetti", loop=True, playOnAwake=False, duration=2, rate=45, lifetime=[1.5, 2.5], speed=[3, 6],
              size=[0.12, 0.24], shape="cone", angle=35, radius=1.5, gravity=1.2, rotation=[0, 360],
              rotationSpeed=240, color="#FFC83D", color2="#00E5FF", maxParticles=200),
])

# ---------------------------------------------------------------------------------------
# Ball skins: each a model "Players/Player_N" with the parts the avatar looks up below
# its "body": the trail, the glow pad under it and the glow around it.

def ball(radius, color, emission=None, glow=0.5):
    return node("Ball", layer=BALL_LAYER, comps=[mesh("sphere", radius=radius, slices=32, stacks=20),
                                                 rend(lit(color, emission, glow))])


def part(name, kind, pos, size=None, color="#FFFFFF", emission=None, rot=None, radius=None, scale=None):
    kw = {}
    if size is not None:
        kw["size"] = size
    if radius is not None:
        kw["radius"] = radius
    return node(name, pos=pos, rot=rot, scale=scale, layer=BALL_LAYER,
                comps=[mesh(kind, **kw), rend(lit(color, emission, 0.4))])


def eyes(z, y=0.08, spread=0.16, white="#FFFFFF", pupil="#111122", size=0.11):
    out = []
    for side in (-1, 1):
        out.append(part("Eye", "sphere", [side * spread, y, z], radius=size, color=white))
        out.append(part("Pupil", "sphere", [side * spread, y, z + size * 0.75 * (1 if z > 0 else -1)],
                        radius=size * 0.5, color=pupil))
    return out


def ring_of(count, r, size, color, emission=None, y=0.0, tilt=0.0):
    out = []
    for i in range(count):
        a = 2 * math.pi * i / count
        x, z = r * math.cos(a), r * math.sin(a)
        yy = y + z * math.sin(math.radians(tilt))
        out.append(part("Seg", "box", [round(x, 3), round(yy, 3), round(z * math.cos(math.radians(tilt)), 3)],
                        size=size, color=color, emission=emission, rot=[0, round(-math.degrees(a), 1), 0]))
    return out


# (id, body colour, emission, trail colour, extra parts)
SKINS = {
    1: ("#8C6BFF", [0.49, 0.3, 1.0, 0.25], "#7C4DFF", []),
    2: ("#8A5A3C", None, "#FFC83D", eyes(0.36, 0.05, 0.17, "#FFF3C4", "#2B1A0E", 0.14) + [
        part("EarL", "box", [-0.28, 0.42, 0], size=[0.12, 0.28, 0.12], color="#6B4026", rot=[0, 0, 25]),
        part("EarR", "box", [0.28, 0.42, 0], size=[0.12, 0.28, 0.12], color="#6B4026", rot=[0, 0, -25]),
        part("Beak", "box", [0, -0.08, 0.44], size=[0.1, 0.1, 0.12], color="#FFB13D", rot=[45, 0, 0])]),
    3: ("#F2F4FF", None, "#00E5FF", [
        part("Visor", "sphere", [0, 0.05, 0.2], radius=0.34, color="#1B2A6B", emission=[0.0, 0.9, 1.0, 0.35],
             scale=[1.0, 0.75, 0.8]),
        part("Antenna", "box", [0.2, 0.5, 0], size=[0.04, 0.3, 0.04], color="#CCCCCC"),
        part("Tip", "sphere", [0.2, 0.67, 0], radius=0.06, color="#FF3D8B", emission=[1, 0.24, 0.55, 0.9])]),
    4: ("#FFD23D", None, "#3DFFC8", [
        part("Mask", "sphere", [0, 0.08, 0.26], radius=0.3, color="#1FC7B6", emission=[0.12, 0.78, 0.71, 0.4],
             scale=[1.1, 0.7, 0.7]),
        part("Snorkel", "box", [0.36, 0.35, 0.05], size=[0.07, 0.5, 0.07], color="#FF6E5A")]),
    5: ("#FF6A00", [1.0, 0.45, 0.1, 0.5], "#FFC83D", [
        part("Flare%d" % i, "box", [round(0.48 * math.cos(a), 3), round(0.48 * math.sin(a), 3), 0],
             size=[0.16, 0.16, 0.16], color="#FFE14D", emission=[1, 0.85, 0.3, 1], rot=[0, 0, 45])
        for i, a in enumerate([k * math.pi / 4 for k in range(8)])]),
    6: ("#F27BB8", [1.0, 0.6, 0.8, 0.1], "#FFB3D9", [
        part("Shine", "sphere", [-0.15, 0.18, -0.3], radius=0.12, color="#FFFFFF", emission=[1, 1, 1, 0.6])]),
    7: ("#4A0A0A", [1.0, 0.35, 0.05, 0.9], "#FF6E1A", ring_of(6, 0.42, [0.1, 0.1, 0.1], "#FF8F3D", [1, 0.5, 0.1, 1])),
    8: ("#2E6BFF", [0.3, 0.6, 1.0, 0.3], "#7FE8FF", [
        part("Spike%d" % i, "box", [round(0.5 * math.cos(a), 3), round(0.5 * math.sin(a), 3), 0],
             size=[0.2, 0.2, 0.2], color="#E8FDFF", emission=[0.7, 0.95, 1, 0.8], rot=[45, 45, 0])
        for i, a in enumerate([k * math.pi / 3 for k in range(6)])]),
    9: ("#55556E", [0.8, 0.5, 1.0, 0.15], "#D65CFF", ring_of(12, 0.47, [0.14, 0.14, 0.14], "#FFFFFF",
                                                           [1, 0.5, 1, 0.8])),
    10: ("#7C4DFF", [0.49, 0.3, 1.0, 0.3], "#D65CFF", ring_of(14, 0.68, [0.16, 0.03, 0.08], "#FFC83D",
                                                             [1, 0.78, 0.24, 0.7], tilt=20)),
    11: ("#3DBF4A", None, "#B6FF3D", [
        part("Band%d" % i, "box", [0, 0, 0], size=[0.06, 0.92, 0.92], color="#0F5A1E", rot=[0, i * 45, 0])
        for i in range(4)]),
    12: ("#00E5FF", [0.0, 0.9, 1.0, 0.7], "#00E5FF", [
        part("Gem", "box", [0, 0, 0], size=[0.6, 0.6, 0.6], color="#A8F6FF", emission=[0.6, 1, 1, 0.5],
             rot=[45, 0, 45])]),
    13: ("#FF7A1A", None, "#FF8F3D", [
        part("SeamA", "box", [0, 0, 0], size=[0.94, 0.04, 0.94], color="#1A0A00"),
        part("SeamB", "box", [0, 0, 0], size=[0.04, 0.94, 0.94], color="#1A0A00")]),
    14: ("#F8F8F8", None, "#FF2E4D", [
        part("Iris", "sphere", [0, 0, 0.36], radius=0.2, color="#3D8BFF", emission=[0.24, 0.55, 1, 0.5],
             scale=[1, 1, 0.5]),
        part("Pupil", "sphere", [0, 0, 0.45], radius=0.09, color="#050505")]),
    15: ("#101028", [0.0, 0.9, 1.0, 0.9], "#00E5FF", [
        part("Cage", "roundedBox", [0, 0, 0], size=[0.82, 0.82, 0.82], color="#0B0A1A", emission=[0, 0.9, 1, 1])]),
    16: ("#FFC83D", [1.0, 0.78, 0.24, 0.4], "#FFF15C", [
        part("Comb", "roundedBox", [0, 0, 0], size=[0.8, 0.8, 0.8], color="#FFB13D", emission=[1, 0.7, 0.2, 0.4],
             rot=[0, 45, 0])]),
    17: ("#3D6BFF", [0.3, 0.5, 1.0, 0.3], "#5C6BFF", [
        part("Swirl", "sphere", [0.1, 0.1, 0.1], radius=0.3, color="#FFFFFF", emission=[0.9, 0.9, 1, 0.2])]),
    18: ("#E0A82E", [1.0, 0.8, 0.3, 0.35], "#FFC83D", [
        part("LumpA", "sphere", [0.22, 0.18, 0.1], radius=0.28, color="#F2C14E"),
        part("LumpB", "sphere", [-0.2, -0.15, 0.12], radius=0.25, color="#C98E1F")]),
    19: ("#DCDCFF", [0.7, 0.7, 1.0, 0.2], "#CFCFFF", eyes(-0.4, 0.08, 0.15, "#1B1140", "#1B1140", 0.09) + [
        part("Tail", "sphere", [0, -0.35, 0.2], radius=0.28, color="#E6E6FF", scale=[1, 0.6, 1.4])]),
    20: ("#FF7A1A", [1.0, 0.5, 0.1, 0.3], "#FF8F3D", [
        part("Stem", "box", [0, 0.52, 0], size=[0.08, 0.2, 0.08], color="#3DBF4A"),
        part("FaceL", "box", [-0.15, 0.1, -0.44], size=[0.12, 0.12, 0.04], color="#FFE14D",
             emission=[1, 0.9, 0.3, 1], rot=[0, 0, 45]),
        part("FaceR", "box", [0.15, 0.1, -0.44], size=[0.12, 0.12, 0.04], color="#FFE14D",
             emission=[1, 0.9, 0.3, 1], rot=[0, 0, 45])]),
    21: ("#5CFFA1", [0.36, 1.0, 0.63, 0.5], "#D65CFF", [
        part("Veil", "sphere", [0, 0, 0], radius=0.5, color="#D65CFF", emission=[0.84, 0.36, 1, 0.35],
             scale=[1.05, 0.35, 1.05])]),
    22: ("#1B1140", [0.36, 0.42, 1.0, 0.5], "#5C6BFF", []),
    23: ("#9AA4B8", None, "#00E5FF", eyes(0.41, 0.05, 0.16, "#00E5FF", "#0B0A1A", 0.1) + [
        part("EarL", "box", [-0.32, 0.38, 0], size=[0.14, 0.3, 0.06], color="#5C667A", rot=[0, 0, 20]),
        part("EarR", "box", [0.32, 0.38, 0], size=[0.14, 0.3, 0.06], color="#5C667A", rot=[0, 0, -20])]),
    24: ("#FF5CC8", [1.0, 0.36, 0.78, 0.4], "#FF5CC8", [
        part("Helm", "sphere", [0, 0.18, 0], radius=0.44, color="#C0C6D8", scale=[1, 0.6, 1]),
        part("Crest", "box", [0, 0.52, 0], size=[0.06, 0.22, 0.5], color="#FF2E4D", emission=[1, 0.2, 0.3, 0.6])]),
    25: ("#FFFFFF", [1, 1, 1, 0.15], "#FFF15C", eyes(0.42, 0.05, 0.15, "#FF5CC8", "#1B1140", 0.07) + [
        part("EarL", "box", [-0.14, 0.62, 0], size=[0.1, 0.5, 0.06], color="#FFE6F2", rot=[0, 0, 8]),
        part("EarR", "box", [0.14, 0.62, 0], size=[0.1, 0.5, 0.06], color="#FFE6F2", rot=[0, 0, -8])]),
    26: ("#15101F", [0.0, 0.9, 1.0, 0.2], "#00E5FF", eyes(0.41, 0.06, 0.16, "#00E5FF", "#0B0A1A", 0.09) + [
        part("EarL", "box", [-0.25, 0.45, 0], size=[0.18, 0.2, 0.06], color="#15101F", emission=[0, 0.9, 1, 0.6],
             rot=[0, 0, 40]),
        part("EarR", "box", [0.25, 0.45, 0], size=[0.18, 0.2, 0.06], color="#15101F", emission=[0, 0.9, 1, 0.6],
             rot=[0, 0, -40])]),
}

for sid, (color, emission, trail, extras) in SKINS.items():
    radius = 0.47 if sid not in (6,) else 0.42
    body_children = [ball(radius, color, emission)] + extras + [
        node("Trail", layer=BALL_LAYER, comps=[{"type": "TrailRenderer", "time": 0.32, "startWidth": 0.7,
                                                 "endWidth": 0.0, "minVertexDistance": 0.1,
                                                 "startColor": "#FFFFFF66", "endColor": "#FFFFFF00",
                                                 "material": {"shader": "Shaders/Particle", "blend": "additive",
                                                              "zWrite": False, "cull": "off",
                                                              "properties": {"_TintColor": [0.33, 0.33, 0.33, 1],
                                                                             "_SoftDot": 0}}}]),
        node("TH_PlaneGlow_001", pos=[0, -0.53, 0], layer=BALL_LAYER,
             comps=[mesh("plane", size=[1.5, 1.5]), rend(decal(4, trail + "AA"))]),
        node("TH_EF_PlayerGlow_001", layer=BALL_LAYER, active=False, comps=[{
            "type": "ParticleSystem", "loop": True, "rate": 10, "lifetime": [0.25, 0.4], "speed": 0,
            "size": [0.9, 1.15], "color": trail + "18", "maxParticles": 8, "sizeOverLifetime": [1, 1.25],
            "material": {"shader": "Shaders/Particle", "blend": "additive", "zWrite": False,
                         "properties": {"_TintColor": [0.1, 0.1, 0.1, 0.6]}}}]),
    ]
    if sid == 20:
        body_children.append(node("TH_TrailSmoke_001", layer=BALL_LAYER, active=False, comps=[{
            "type": "ParticleSystem", "loop": True, "rate": 20, "lifetime": [0.6, 1.0], "speed": [0.2, 0.5],
            "size": [0.3, 0.6], "worldSpace": True, "color": "#FFB36655", "maxParticles": 40,
            "sizeOverLifetime": [0.6, 1.8], "additive": False}]))
    if sid == 22:
        body_children.append(node("Stars", layer=BALL_LAYER, comps=[{
            "type": "ParticleSystem", "loop": True, "rate": 18, "lifetime": [0.3, 0.6], "speed": 0,
            "size": [0.05, 0.12], "shape": "sphere", "radius": 0.46, "color": "#FFFFFF", "maxParticles": 16}]))
    write("Players/Player_%d" % sid, node("Player_%d" % sid, layer=BALL_LAYER,
                                          children=[node("body", layer=BALL_LAYER, children=body_children)]))

# ---------------------------------------------------------------------------------------
# Scenery themes: "Scenes/Scene_N" with the backdrop "TH_BG" (two variant children), the
# floor "Enviroment/TH_Road_001", streaming decorations "Enviroment/Motion" (two groups),
# the burst "Enviroment/Effect_Bomb" with its road light "TH_EF_RoadLight_001" and the
# scanning light "Enviroment/Effect_Road".

THEMES = {
    # top, horizon, accent, accent 2, neon A, neon B, deco body, deco neon, decoration kind, ground style, ground base
    1: ("#0B0A1A", "#1B1140", "#FF3D8B", "#00E5FF", "#7C4DFF", "#00E5FF", "#141034", "#7C4DFF", "pillars", 0, "#0A0820"),
    2: ("#06121F", "#10304A", "#3DFFC8", "#7FE8FF", "#3DFFC8", "#7C4DFF", "#0E2233", "#3DFFC8", "mounds", 1, "#06201E"),
    3: ("#04101C", "#0C3240", "#FF6E5A", "#1FC7B6", "#7FE8FF", "#1FC7B6", "#10303A", "#FF6E5A", "coral", 2, "#0A2438"),
    4: ("#0B0A1A", "#2A0F3D", "#FFC83D", "#FF3D8B", "#FF3D8B", "#FFC83D", "#160C2A", "#FF3D8B", "city", 3, "#0C0A14"),
    5: ("#121020", "#2B2440", "#FFF15C", "#FFB38A", "#FFF1C4", "#B48CFF", "#3A2470", "#FFF1C4", "paper", 4, "#24184A"),
    6: ("#0A0616", "#25104A", "#D65CFF", "#00E5FF", "#D65CFF", "#00E5FF", "#1A0E30", "#D65CFF", "club", 5, "#0E0820"),
    7: ("#05121A", "#0E3340", "#FF8FC8", "#3DFFC8", "#3DFFC8", "#FF8FC8", "#0C2A30", "#FF8FC8", "lotus", 6, "#06222A"),
}
# The night colour a ground fades into far off, where it differs from the floor shader's
# own (the lake fades into its teal horizon, not the violet night of the other themes).
GROUND_FOG = {7: "#071C24"}


def deco_piece(kind, i, side, material):
    # Unit meshes scaled by the node, so the decoration shader's edge lines sit on the edges.
    x = side * (5.5 + (i * 37 % 6))
    z = -10 + i * 19
    h = 3 + (i * 53 % 7)
    if kind in ("pillars", "city", "club"):
        w = {"pillars": 1.0, "city": 2.5 + (i % 3), "club": 1.6}[kind]
        hh = h * {"pillars": 1.2, "city": 1.6, "club": 0.8}[kind]
        if kind == "city":
            x = side * (7 + (i * 37 % 5))
        return node("Deco%d" % i, pos=[x, hh / 2 - 3, z], scale=[w, hh, w], comps=[mesh("box"), rend(material)])
    if kind == "mounds":
        return node("Deco%d" % i, pos=[x * 1.4, -3, z], scale=[6 + 2 * (i % 3), 3 + i % 2, 6],
                    comps=[mesh("sphere"), rend(material)])
    if kind == "coral":
        # A branching coral: a trunk with two arms reaching up and out, rounded tips.
        arm = h * 0.45
        kids = [node("Trunk", pos=[0, h * 0.3, 0], scale=[0.45, h * 0.6, 0.45], comps=[mesh("box"), rend(material)])]
        for a, lean in (("ArmL", -35), ("ArmR", 35)):
            dx = math.sin(math.radians(lean)) * arm * 0.5
            kids.append(node(a, pos=[dx, h * 0.6 + math.cos(math.radians(lean)) * arm * 0.5, 0], rot=[0, 0, -lean],
                             scale=[0.35, arm, 0.35], comps=[mesh("box"), rend(material)]))
            kids.append(node(a + "Tip", pos=[dx * 2, h * 0.6 + math.cos(math.radians(lean)) * arm, 0], scale=0.6,
                             comps=[mesh("sphere"), rend(material)]))
        return node("Deco%d" % i, pos=[x, -3, z], children=kids)
    if kind == "paper":
        # Folded paper hills: wide flat domes, layered in depth.
        return node("Deco%d" % i, pos=[x * 1.3, -3, z], scale=[8 + 3 * (i % 3), 2.5 + (i % 3), 3],
                    comps=[mesh("sphere"), rend(material)])
    # lotus: a lily pad with a flower of five petals
    kids = [node("Pad", scale=[3.4, 0.15, 3.4], comps=[mesh("sphere"), rend(material)])]
    for k in range(5):
        a = 72 * k
        kids.append(node("Petal%d" % k, pos=[round(0.45 * math.cos(math.radians(a)), 3), 0.55,
                                             round(0.45 * math.sin(math.radians(a)), 3)],
                         rot=[round(30 * math.sin(math.radians(a)), 1), 0, round(-30 * math.cos(math.radians(a)), 1)],
                         scale=[0.45, 1.1, 0.45], comps=[mesh("sphere"), rend(material)]))
    return node("Deco%d" % i, pos=[x, -2.6, z], children=kids)


for sid, (top, horizon, acc, acc2, ga, gb, body, neon, kind, ground, base) in THEMES.items():
    deco_mat = "Materials/Scene%dDeco" % sid
    lines = 0 if kind in ("mounds", "lotus", "paper", "coral") else 1
    write(deco_mat, {"shader": "Shaders/Deco", "properties": {"_Color": body, "_EmissionColor": neon, "_Slider": 0,
                                                               "_Lines": lines}})
    deco_mat2 = "Materials/Scene%dDecoB" % sid
    write(deco_mat2, {"shader": "Shaders/Deco", "properties": {"_Color": body, "_EmissionColor": acc2, "_Slider": 0,
                                                                "_Lines": lines}})
    sky = {"shader": "Shaders/Sky", "queue": 2450, "zWrite": False,
           "properties": {"_ColorA": top, "_ColorB": horizon, "_ColorC": acc, "_ColorD": acc2, "_Style": ground}}
    groups = []
    for g, mat in ((0, deco_mat), (1, deco_mat2)):
        pieces = [deco_piece(kind, i, -1 if i % 2 == 0 else 1, mat) for i in range(10)]
        groups.append(node("Group%d" % (g + 1), active=(g == 0), children=pieces))
    bg_variants = [
        node("Variant1", pos=[0, -29, -2], comps=[mesh("quad", size=[150, 8]), rend(decal(5, acc + "66"))]),
        node("Variant2", pos=[0, -29, -2], active=False, comps=[mesh("quad", size=[150, 8]), rend(decal(5, acc2 + "66"))]),
    ]
    env_children = [
        node("TH_Road_001", pos=[0, -3.0, 120], comps=[
            mesh("plane", size=[80, 300]),
            rend({"shader": "Shaders/Road", "properties": dict({"_ColorA": ga, "_ColorB": gb, "_Style": ground, "_Base": base},
                                                               **({"_Fog": GROUND_FOG[sid]} if sid in GROUND_FOG else {}))})]),
        node("Motion", children=groups),
        node("Effect_Bomb", pos=[0, 0, 8], children=[
            particles("Burst", loop=False, playOnAwake=False, rate=0, bursts=[[0, 60]], lifetime=[0.6, 1.1],
                      speed=[6, 12], size=[0.15, 0.35], shape="sphere", radius=2, color=acc, gravity=0.5,
                      maxParticles=120),
            node("TH_EF_RoadLight_001", active=False, children=[
                particles("LeftLight", pos=[-4.5, -2.8, 0], loop=True, rate=40, lifetime=[0.6, 1.0],
                          speed=[-14, -10], size=[0.2, 0.4], shape="box", boxSize=[0.2, 0.1, 40], color=acc,
                          material={"shader": "Shaders/Particle", "blend": "additive", "zWrite": False,
                                    "properties": {"_TintColor": [0.16, 0.16, 0.16, 1]}},
                          maxParticles=80),
                particles("RightLight", pos=[4.5, -2.8, 0], loop=True, rate=40, lifetime=[0.6, 1.0],
                          speed=[-14, -10], size=[0.2, 0.4], shape="box", boxSize=[0.2, 0.1, 40], color=acc,
                          material={"shader": "Shaders/Particle", "blend": "additive", "zWrite": False,
                                    "properties": {"_TintColor": [0.16, 0.16, 0.16, 1]}},
                          maxParticles=80),
            ]),
        ]),
        node("Effect_Road", pos=[0, -2.9, 30], active=False, children=[
            particles("Scan", loop=True, rate=6, lifetime=[1.2, 1.6], speed=0, size=[10, 14],
                      sizeOverLifetime=[0.2, 1.4], shape="point", color=acc2 + "66", maxParticles=12,
                      material={"shader": "Shaders/Particle", "blend": "additive", "zWrite": False, "zTest": False,
                                "properties": {"_TintColor": [0.07, 0.07, 0.07, 1]}}),
        ]),
        node("Sun", rot=[50, -30, 0], comps=[{"type": "Light", "color": "#E8E0FF", "intensity": 1.0}]),
    ]
    children = [
        node("TH_BG", pos=[0, 28, 230], comps=[mesh("quad", size=[150, 80]), rend(sky)], children=bg_variants),
        node("Enviroment", children=env_children),
    ]
    if sid == 6:
        def rays(prefix, extra):
            kids = []
            for j, (x, c) in enumerate(((-14, acc), (0, acc2), (14, acc))):
                kids.append(node(str(j + 1), pos=[x, -2, 150], children=[
                    node("Beam", pos=[0, 30, 0], comps=[mesh("quad", size=[3, 60]), rend(decal(5, c + "88"))])]))
            return node(prefix, children=kids + extra)
        # The flashing overlays sit low over the horizon, to the sides: the middle of the
        # sky is under the HUD's progress bar.
        overlay = lambda n, x, c: node(n, pos=[x, 3, 160], comps=[mesh("quad", size=[10, 10]),
                                                                  rend(decal(4 if n != "Logo" else 3, c))])
        children.append(rays("TH_BGEF_008a", [overlay("Quor1", -24, acc), overlay("Quor2", 24, acc2),
                                               overlay("Logo", -14, "#FFFFFF")]))
        children.append(rays("TH_BGEF_008b", [
            node("DJTrans", pos=[0, 2, 120], children=[
                node("Desk", comps=[mesh("roundedBox", size=[10, 3, 3], radius=0.4), rend(deco_mat)]),
                node("Deck", pos=[0, 1.7, 0], comps=[mesh("plane", size=[9, 2.4]), rend(decal(0, acc2))])]),
            node("PLeft", pos=[-12, 2, 118], comps=[mesh("roundedBox", size=[3, 6, 3], radius=0.5), rend(deco_mat2)]),
            node("PRight", pos=[12, 2, 118], comps=[mesh("roundedBox", size=[3, 6, 3], radius=0.5), rend(deco_mat2)]),
            node("Motion1", pos=[-6, -0.8, 110], comps=[mesh("quad", size=[8, 1]), rend(decal(5, acc))]),
            node("Motion2", pos=[6, -0.8, 110], comps=[mesh("quad", size=[8, 1]), rend(decal(5, acc2))]),
        ]))
    write("Scenes/Scene_%d" % sid, node("Scene_%d" % sid, children=children))

print("run assets written to", os.path.abspath(ROOT))
