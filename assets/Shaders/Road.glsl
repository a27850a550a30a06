// The floor under the track, one ground per theme, in world space (so it stays put while
// the set follows the ball), fading into the night with distance:
//   _Style 0 neon grid, 1 aurora meadow (rolling glowing contours), 2 seabed (sand
//          ripples under moving caustics), 3 city street (kerbs and running lane dashes),
//          4 paper hills (layered wavy bands), 5 dance floor (tiles lit in turn),
//          6 lake (water with spreading ripples)
//   _ColorA, _ColorB  neon colours before and after a transfer; _Switch 0..1 blends them
//   _Pulse  0..1, set on every landing and fading: the ground brightens to the beat
//   _Fog    the night colour the ground fades into with distance
//@default _ColorA 0.49 0.30 1.0 1
//@default _ColorB 0.0 0.9 1.0 1
//@default _Base 0.04 0.035 0.09 1
//@default _Switch 0
//@default _Cell 4
//@default _Style 0
//@variant _Style 0 6
//@default _Pulse 0
//@default _Fog 0.043 0.039 0.10 1
#ifdef VERTEX
layout(location = 0) in vec3 a_Position;
uniform mat4 u_Model;
uniform mat4 u_ViewProj;
uniform vec4 _ColorA;
uniform vec4 _ColorB;
uniform float _Switch;
uniform float _Pulse;
uniform vec4 _Base;
uniform vec4 _Fog;
out vec3 v_World;
// What depends on the material alone is worked out per vertex: the software rasteriser
// would otherwise repeat it for every pixel of a plane that fills most of the screen.
flat out vec3 v_Neon;
flat out vec3 v_Neon2;
flat out vec2 v_Beat;  // the base's and the lines' brightening on the beat
// The grid's colour, fade with distance and fog folded into three colours (see below):
// every operation the fragment shader does on constants is repeated for every pixel.
flat out vec3 v_Near;
flat out vec3 v_Far;
flat out vec3 v_Line;
void main() {
    vec4 world = u_Model * vec4(a_Position, 1.0);
    v_World = world.xyz;
    float sw = clamp(_Switch, 0.0, 1.0);
    v_Neon = mix(_ColorA.rgb, _ColorB.rgb, sw);
    v_Neon2 = mix(_ColorB.rgb, _ColorA.rgb, sw);
    v_Beat = vec2(1.0 + _Pulse * 0.6, 1.0 + _Pulse * 0.8);
    vec3 base = _Base.rgb * v_Beat.x, fog = _Fog.rgb * 0.75;
    v_Near = fog + base * 0.25;
    v_Far = base * 0.75 - fog;
    v_Line = v_Neon * v_Beat.y;
    gl_Position = u_ViewProj * world;
}
#endif
#ifdef FRAGMENT
uniform vec3 u_CameraPos;
uniform float u_Time;
uniform vec4 _ColorA;
uniform vec4 _Base;
uniform float _Cell;
uniform float _Style;
uniform vec4 _Fog;
in vec3 v_World;
flat in vec3 v_Neon;
flat in vec3 v_Neon2;
flat in vec2 v_Beat;
flat in vec3 v_Near;
flat in vec3 v_Far;
flat in vec3 v_Line;
out vec4 o_Color;
float Line(float v, float w) { return smoothstep(0.5 - w * 1.5, 0.5, abs(fract(v) - 0.5)); }
void main() {
    vec2 p = v_World.xz;
    vec3 neon = v_Neon;
    vec3 neon2 = v_Neon2;
    vec3 base = _Base.rgb;
    float glow = 0.0;
    vec3 extra = vec3(0.0);
    vec3 lineColor = neon;
    int style = int(_Style + 0.5);
    if (style == 0) {
        // The nearer grid line of the two directions: smoothstep rises, so one Line of the
        // larger distance from a cell's middle equals the larger of the two Lines.
        vec2 g = p / _Cell;
        float w = fwidth(g.x) + fwidth(g.y);
        vec2 a = abs(fract(g) - 0.5);
        glow = smoothstep(0.5 - w * 1.5, 0.5, max(a.x, a.y)) * 0.7 + smoothstep(0.25, 0.0, abs(abs(p.x) - 4.5)) * 0.9;
        // The ground is _Base: mix(fog, base + line glow fade, 0.25 + 0.75 fade) expanded,
        // with the constant colours from the vertex shader.
        vec2 rel = p - u_CameraPos.xz;
        float f = clamp(1.0 - length(rel) / 180.0, 0.0, 1.0);
        o_Color = vec4(v_Near + v_Far * f + v_Line * (glow * f * (0.25 + 0.75 * f)), 1.0);
        return;
    } else if (style == 1) {
        // Rolling meadow: contour lines bent by slow waves, brighter near the track.
        float h = sin(p.x * 0.18 + sin(p.y * 0.05) * 2.0) * 2.0 + sin(p.y * 0.11 - u_Time * 0.3);
        float v = h * 0.8 + p.y * 0.02;
        float w = fwidth(v);
        glow = Line(v, w) * 0.55;
        base = mix(base, neon2 * 0.12, 0.5 + 0.5 * sin(v * 3.1416));
    } else if (style == 2) {
        // Seabed: sand ripples across the track, caustic light drifting over them.
        float rip = sin(p.y * 1.3 + sin(p.x * 0.4) * 1.5) * 0.5 + 0.5;
        vec2 q = p * 0.35 + vec2(u_Time * 0.3, u_Time * 0.2);
        float cw = abs(sin(q.x + sin(q.y * 1.7)) * sin(q.y + sin(q.x * 1.3))), cw2 = cw * cw;
        float caustic = cw2 * cw2 * cw2;  // cw^6 (pow costs a log and an exp per pixel)
        base = mix(base, neon2 * 0.18, rip * 0.6);
        glow = caustic * 0.9;
    } else if (style == 3) {
        // City street: dark asphalt, bright kerbs, lane dashes running under the track.
        float ax = abs(p.x);
        float kerb = smoothstep(0.3, 0.0, abs(ax - 5.5));
        float dash = smoothstep(0.12, 0.0, abs(ax - 9.0)) * step(0.5, fract(p.y * 0.1));
        float centre = smoothstep(0.1, 0.0, abs(ax - 13.0));
        base = ax < 5.5 ? base * 1.6 : base;
        glow = kerb * 0.9 + dash * 0.8 + centre * 0.4;
        extra = neon2 * smoothstep(0.5, 0.0, abs(ax - 7.0)) * 0.25;
    } else if (style == 4) {
        // Paper hills: wavy bands of folded paper, each a shade lighter toward the back.
        float v = p.y * 0.08 + sin(p.x * 0.25 + p.y * 0.02) * 0.35;
        float band = floor(v);
        float f = fract(v);
        base = mix(base, neon2 * 0.35, 0.25 + 0.25 * fract(band * 0.37));
        glow = smoothstep(0.06, 0.0, f) * 0.6;
    } else if (style == 5) {
        // Dance floor: square tiles, each lighting up in its own turn with the music.
        vec2 cell = floor(p / 3.0);
        vec2 f = abs(fract(p / 3.0) - 0.5);
        float k = fract(sin(dot(cell, vec2(12.9898, 78.233))) * 43758.5453);
        float lit = step(0.55, fract(k + u_Time * 0.5));
        vec3 col = mix(neon, neon2, step(0.5, fract(k * 7.0)));
        base = mix(base, col * 0.28, lit * smoothstep(0.5, 0.42, max(f.x, f.y)));
        glow = smoothstep(0.45, 0.5, max(f.x, f.y)) * 0.5;
    } else {
        // Lake: still dark water. Thin broken ripple streaks drift across it (the lines of
        // the theme's thumbnail), rings spread from a few points on either side of the
        // track, and the water takes up the sky's horizon colour toward the far shore. The
        // ripples keep the water's own colour (_ColorA) and only lean toward the colour
        // the theme switches to, so the lake stays water after every switch.
        float wob = sin(p.x * 0.15 + u_Time * 0.5) * 0.6 + sin(p.x * 0.05 - u_Time * 0.2) * 1.2;
        float v = (p.y + wob) / 5.0;
        float w = fwidth(v);
        float dash = smoothstep(0.3, 0.45, fract(p.x * 0.06 + fract(floor(v) * 0.618) + u_Time * 0.03)) * smoothstep(0.95, 0.8, fract(p.x * 0.06 + fract(floor(v) * 0.618) + u_Time * 0.03));
        float streak = Line(v, w) * dash;
        // Each ring source repeats every 30 units along the track; the sources of the
        // neighbouring stretches are summed too, so the rings cross stretch borders whole.
        float rings = 0.0;
        for (int k = -1; k <= 1; ++k) {
            vec2 c1 = vec2(-9.0, (floor(p.y / 30.0) + float(k)) * 30.0 + 12.0);
            vec2 c2 = vec2(10.0, (floor((p.y + 15.0) / 30.0) + float(k)) * 30.0 - 3.0);
            float r1 = length(p - c1), r2 = length(p - c2);
            float f1 = abs(fract(r1 * 0.25 - u_Time * 0.4) - 0.5), f2 = abs(fract(r2 * 0.25 - u_Time * 0.4) - 0.5);
            float w1 = fwidth(r1 * 0.25) + 0.02, w2 = fwidth(r2 * 0.25) + 0.02;
            rings += smoothstep(0.5 - w1 * 1.5, 0.5, f1) * exp(-r1 * 0.12) + smoothstep(0.5 - w2 * 1.5, 0.5, f2) * exp(-r2 * 0.12);
        }
        float far = smoothstep(30.0, 170.0, length(p - u_CameraPos.xz));
        base = mix(base, _Fog.rgb * 1.6, far * 0.6);
        lineColor = mix(_ColorA.rgb, neon, 0.3);
        glow = (streak * 0.5 + min(rings, 1.0) * 0.35) * (1.0 - far * 0.5);
    }
    float dist = length(p - u_CameraPos.xz);
    float fade = clamp(1.0 - dist / 180.0, 0.0, 1.0);
    vec3 c = base * v_Beat.x + (lineColor * glow + extra) * (fade * v_Beat.y);
    c = mix(_Fog.rgb, c, 0.25 + 0.75 * fade);
    o_Color = vec4(c, 1.0);
}
#endif
