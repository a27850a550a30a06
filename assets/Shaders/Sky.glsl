// The scenery's backdrop: a night gradient with the theme's own motif (_Style: 0 setting
// neon sun, 1 aurora, 2 light shafts and bubbles under water, 3 skyline, 4 paper moon and
// cloud, 5 mirror ball and beams, 6 pink moon), in one of three variants, cross-faded from
// _TextureChoice to _TextureChoiceEnd by _Switch. Theme colours come from the material.
// The quad is drawn on the far plane after the opaque scenery (queue 2450, depth test on,
// no depth write), so only the pixels nothing else covers are shaded.
//   _ColorA top, _ColorB horizon, _ColorC accent, _ColorD second accent
//   _TextureChoice, _TextureChoiceEnd  0, 1, 2; _Switch 0..1
//   _IsHit  2 brightens the accents (unused at 1)
//   _Pulse  0..1, set on every landing and fading: the motif's glow beats with the music
//   _Fading 1 while _Switch runs from 0 to 1; at 0 only the variant shown (_TextureChoice
//           at _Switch 0, _TextureChoiceEnd at 1) is evaluated
//@default _ColorA 0.043 0.039 0.10 1
//@default _ColorB 0.106 0.067 0.25 1
//@default _ColorC 1.0 0.24 0.55 1
//@default _ColorD 0.0 0.9 1.0 1
//@default _TextureChoice 0
//@default _TextureChoiceEnd 0
//@default _Switch 0
//@default _IsHit 1
//@default _Style 0
//@variant _Style 0 6
//@default _Pulse 0
//@default _Fading 1
//@variant _Fading 0 1
#ifdef VERTEX
layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_UV;
uniform mat4 u_Model;
uniform mat4 u_ViewProj;
uniform vec4 _ColorC;
uniform vec4 _ColorD;
uniform float _TextureChoice;
uniform float _TextureChoiceEnd;
uniform float _Switch;
uniform float _Fading;
uniform float _Pulse;
uniform float u_Time;
out vec2 v_UV;
out vec3 v_Clip;
// What depends on the material and the camera alone, once per vertex (the fragment
// shader would repeat it for every pixel): the accents and the round motif's centre of
// the variant shown (0) and of the one faded to (1), and the view's width / height.
flat out vec3 v_AccA0;
flat out vec3 v_AccB0;
flat out vec3 v_AccA1;
flat out vec3 v_AccB1;
flat out vec4 v_Centre;
flat out float v_Aspect;
flat out float v_Beat;
flat out vec2 v_Twinkle;  // sin and cos of 3 t + 19.93 (see Stars)
void main() {
    // v runs down the quad; the floor's far edge meets it at v 0.87, where uv.y is 0.
    v_UV = vec2(a_UV.x, 0.87 - a_UV.y);
    gl_Position = u_ViewProj * (u_Model * vec4(a_Position, 1.0));
    v_Clip = gl_Position.xyw;
    gl_Position.z = gl_Position.w;
    // The projection scales x by 1 / aspect more than y; the view's rotation keeps lengths.
    float aspect = length(vec3(u_ViewProj[0][1], u_ViewProj[1][1], u_ViewProj[2][1])) /
                   max(length(vec3(u_ViewProj[0][0], u_ViewProj[1][0], u_ViewProj[2][0])), 1e-6);
    int k0 = int((_Fading > 0.5 || _Switch <= 0.5 ? _TextureChoice : _TextureChoiceEnd) + 0.5);
    int k1 = int(_TextureChoiceEnd + 0.5);
    v_AccA0 = k0 == 2 ? _ColorD.rgb : _ColorC.rgb;
    v_AccB0 = k0 == 2 ? _ColorC.rgb : _ColorD.rgb;
    v_AccA1 = k1 == 2 ? _ColorD.rgb : _ColorC.rgb;
    v_AccB1 = k1 == 2 ? _ColorC.rgb : _ColorD.rgb;
    v_Centre = vec4((k0 == 1 ? 0.88 : 0.12) * aspect, 0.045, (k1 == 1 ? 0.88 : 0.12) * aspect, 0.045);
    v_Aspect = aspect;
    v_Beat = 1.0 + _Pulse * 0.5;
    v_Twinkle = vec2(sin(u_Time * 3.0 + 19.93), cos(u_Time * 3.0 + 19.93));
}
#endif
#ifdef FRAGMENT
uniform vec4 _ColorA;
uniform vec4 _ColorB;
uniform vec4 _ColorC;
uniform vec4 _ColorD;
uniform float _TextureChoice;
uniform float _TextureChoiceEnd;
uniform float _Switch;
uniform int _IsHit;
uniform float _Style;
uniform float _Fading;
uniform float u_Time;
in vec2 v_UV;
in vec3 v_Clip;
flat in vec3 v_AccA0;
flat in vec3 v_AccB0;
flat in vec3 v_AccA1;
flat in vec3 v_AccB1;
flat in vec4 v_Centre;
flat in float v_Aspect;
flat in float v_Beat;
out vec4 o_Color;
float Hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
flat in vec2 v_Twinkle;
float Stars(vec2 uv) {
    vec2 cell = floor(uv * vec2(260.0, 130.0));
    float h = Hash(cell);
    // sin(3 t + 20 h) for the lit cells only (h above 0.993, so 20 h within 0.07 of 19.93),
    // as a Taylor series about 19.93 of sin(3 t + 19.93) and cos(3 t + 19.93) (v_Twinkle,
    // per vertex): the error is under 3e-6, a sine per pixel less. Unlit cells multiply it by 0.
    float e = h * 20.0 - 19.93, e2 = e * e;
    float twinkle = v_Twinkle.x * (1.0 - e2 * 0.5) + v_Twinkle.y * e * (1.0 - e2 * (1.0 / 6.0));
    return step(0.993, h) * (0.6 + 0.4 * twinkle);
}
// One motif of the theme (_Style) in variant k: the variants put the motif on the left or
// the right and swap the accents. uv.y is the height above the horizon, the row where the
// floor's far edge meets the sky in the run camera's view; the camera shows the sky from
// there to the top of the screen, and the HUD's progress bar crosses that band. So the
// round motifs (sun, moon, mirror ball) are placed on the screen itself (q: position in
// screen heights from the top left), above the bar near a top corner, the same on every
// screen shape; the rest of the sky keeps to the horizon.
// accA, accB and cq (the round motif's centre) are the variant's, from the vertex shader.
vec3 Motif(vec3 accA, vec3 accB, vec2 cq, vec2 uv, vec2 q) {
    vec3 sky = mix(_ColorB.rgb, _ColorA.rgb, pow(clamp(uv.y * 2.7, 0.0, 1.0), 0.7));
    vec2 d = vec2(q.x - cq.x, cq.y - q.y) * 4.0;  // up is positive; a radius of 0.13 is 3 % of the height
    float r = length(d);
    float beat = v_Beat;
    int style = int(_Style + 0.5);
    if (style == 0) {
        // A banded neon sun setting into the grid, stars above.
        float sun = smoothstep(0.13, 0.125, r);
        float sy = d.y;  // height on the sun, -0.13 at its foot to 0.13 at its top
        float bands = step(0.35, fract(uv.y * 40.0 - u_Time * 0.2)) + step(-0.02, sy);
        sky += mix(accA, vec3(1.0, 0.85, 0.35), clamp(sy * 4.0 + 0.5, 0.0, 1.0)) * sun * min(bands, 1.0);
        sky += accA * 0.45 * exp(-r * 9.0) * beat + vec3(Stars(uv)) * smoothstep(0.06, 0.2, uv.y);
    } else if (style == 1) {
        // Aurora ribbons waving over the fields.
        float w = sin(uv.x * 9.0 + u_Time * 0.4) * 0.03 + sin(uv.x * 23.0 - u_Time * 0.7) * 0.01;
        sky += accB * exp(-pow((uv.y - 0.31 - w) * 22.0, 2.0)) * 0.8 * beat;
        sky += accA * exp(-pow((uv.y - 0.25 + w) * 30.0, 2.0)) * 0.6 * beat;
        sky += vec3(Stars(uv)) * 0.8;
    } else if (style == 2) {
        // Under water: light shafts slanting down from the surface, bubbles rising.
        float sw = max(sin((uv.x + uv.y * 0.35) * 28.0 + u_Time * 0.3), 0.0), sw2 = sw * sw;
        float shaft = sw2 * sw2 * sw2;  // sw^6 (pow costs a log and an exp per pixel)
        sky += mix(accB, vec3(1.0), 0.4) * shaft * 0.18 * smoothstep(0.0, 0.3, uv.y) * beat;
        vec2 b = vec2(uv.x * 60.0, uv.y * 30.0 - u_Time * 0.8);
        vec2 cell = floor(b);
        float bub = smoothstep(0.25, 0.18, length(fract(b) - 0.5)) - smoothstep(0.16, 0.1, length(fract(b) - 0.5));
        sky += vec3(0.6, 0.9, 1.0) * max(bub, 0.0) * step(0.9, Hash(cell)) * 0.6;
        sky = mix(sky, accB * 0.25, 0.3);
    } else if (style == 3) {
        // A skyline against a glowing sun: lit windows in dark blocks.
        sky += accA * 0.5 * exp(-r * 7.0) * beat + accA * smoothstep(0.1, 0.095, r) * 0.8;
        float col = floor(uv.x * 48.0);
        float h = 0.04 + 0.12 * Hash(vec2(col, 1.0));
        if (uv.y < h) {
            sky = vec3(0.05, 0.03, 0.1);
            vec2 win = fract(vec2(uv.x * 48.0 * 3.0, uv.y * 90.0));
            float lit = step(0.5, Hash(floor(vec2(uv.x * 144.0, uv.y * 90.0)))) * step(0.4, win.x) * step(0.4, win.y);
            sky += mix(vec3(1.0, 0.8, 0.3), accB, step(0.7, Hash(vec2(col, 3.0)))) * lit * 0.7 * beat;
        }
    } else if (style == 4) {
        // A paper moon with a cloud drifting past.
        float moon = smoothstep(0.11, 0.105, r);
        float crater = smoothstep(0.025, 0.02, length(d - vec2(0.04, 0.03))) + smoothstep(0.018, 0.014, length(d + vec2(0.03, 0.02)));
        sky += mix(vec3(1.0, 0.95, 0.84), vec3(0.9, 0.85, 0.7), min(crater, 1.0)) * moon + vec3(1.0, 0.95, 0.84) * 0.3 * exp(-r * 8.0) * beat;
        vec2 cl = (uv - vec2(fract(0.6 + u_Time * 0.01) * 1.4 - 0.2, 0.22)) * vec2(1.0, 3.0);
        float cloud = smoothstep(0.09, 0.07, length(cl)) + smoothstep(0.07, 0.05, length(cl - vec2(0.07, 0.03)))
                    + smoothstep(0.06, 0.04, length(cl + vec2(0.07, -0.01)));
        sky = mix(sky, vec3(0.9, 0.88, 1.0), min(cloud, 1.0) * 0.85);
    } else if (style == 5) {
        // A mirror ball throwing coloured beams across the club.
        vec2 m = d * 0.7;
        float ang = atan(m.y, m.x);
        float bw = max(sin(ang * 7.0 + u_Time * 0.8), 0.0), bw3 = bw * bw * bw, bw6 = bw3 * bw3;
        float beams = bw6 * bw6 * step(m.y, 0.0);  // bw^12
        sky += mix(accA, accB, 0.5 + 0.5 * sin(ang * 3.0 + u_Time)) * beams * 0.6 * beat;
        float ball = smoothstep(0.06, 0.055, length(m));
        vec2 facet = fract(m * 60.0);
        sky = mix(sky, mix(vec3(0.55, 0.55, 0.75), vec3(1.0), step(0.5, Hash(floor(m * 60.0 + floor(u_Time * 4.0))))) *
                        (0.6 + 0.4 * step(0.15, facet.x) * step(0.15, facet.y)), ball);
    } else {
        // A pink moon over the lake, its glow on the horizon, a starry sky.
        float moon = smoothstep(0.08, 0.075, r);
        sky += mix(accA, vec3(1.0), 0.7) * moon + accA * 0.35 * exp(-r * 7.0) * beat + vec3(Stars(uv)) * 0.8;
    }
    // Glow along the horizon.
    sky += mix(accA, accB, uv.x) * 0.4 * exp(-abs(uv.y) * 18.0) * beat;
    return sky;
}
void main() {
    vec2 uv = v_UV;
    vec2 ndc = v_Clip.xy / v_Clip.z;
    vec2 q = vec2((ndc.x * 0.5 + 0.5) * v_Aspect, 0.5 - ndc.y * 0.5);
    vec3 c;
    if (_Fading > 0.5) {
        vec3 a = Motif(v_AccA0, v_AccB0, v_Centre.xy, uv, q);
        vec3 b = Motif(v_AccA1, v_AccB1, v_Centre.zw, uv, q);
        c = mix(a, b, clamp(_Switch, 0.0, 1.0));
    } else {
        c = Motif(v_AccA0, v_AccB0, v_Centre.xy, uv, q);
    }
    if (_IsHit == 2) c *= 1.2;
    o_Color = vec4(c, 1.0);
}
#endif
