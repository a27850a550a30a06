// The scenery's backdrop: a night gradient with one of three motifs per theme (a banded
// neon sun, a moon over a starfield, an aurora veil), cross-faded from _TextureChoice to
// _TextureChoiceEnd by _Switch. Theme colours come from the material.
//   _ColorA top, _ColorB horizon, _ColorC accent, _ColorD second accent
//   _TextureChoice, _TextureChoiceEnd  0, 1, 2; _Switch 0..1
//   _IsHit  2 brightens the accents (unused at 1)
//@default _ColorA 0.043 0.039 0.10 1
//@default _ColorB 0.106 0.067 0.25 1
//@default _ColorC 1.0 0.24 0.55 1
//@default _ColorD 0.0 0.9 1.0 1
//@default _TextureChoice 0
//@default _TextureChoiceEnd 0
//@default _Switch 0
//@default _IsHit 1
#ifdef VERTEX
layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_UV;
uniform mat4 u_Model;
uniform mat4 u_ViewProj;
out vec2 v_UV;
void main() {
    v_UV = a_UV;
    gl_Position = u_ViewProj * (u_Model * vec4(a_Position, 1.0));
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
uniform float u_Time;
in vec2 v_UV;
out vec4 o_Color;
float Hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
vec3 Motif(int k, vec2 uv) {
    // uv: x 0..1 across, y 0 at the horizon .. 1 at the top
    vec3 sky = mix(_ColorB.rgb, _ColorA.rgb, pow(clamp(uv.y, 0.0, 1.0), 0.7));
    vec2 c = vec2(0.5, 0.28);
    vec2 d = (uv - c) * vec2(2.2, 1.0);
    float r = length(d);
    if (k == 0) {
        // A banded neon sun sinking into the horizon.
        float sun = smoothstep(0.30, 0.29, r);
        float bands = step(0.35, fract(uv.y * 26.0 - u_Time * 0.2)) + step(0.42, uv.y);
        vec3 sunCol = mix(_ColorC.rgb, vec3(1.0, 0.85, 0.35), clamp((uv.y - 0.05) * 2.5, 0.0, 1.0));
        sky += sunCol * sun * min(bands, 1.0);
        sky += _ColorC.rgb * 0.35 * exp(-r * 4.0);
    } else if (k == 1) {
        // A moon over a field of stars.
        vec2 cell = floor(uv * vec2(260.0, 130.0));
        float s = step(0.992, Hash(cell)) * smoothstep(0.1, 0.5, uv.y);
        sky += vec3(s) * (0.6 + 0.4 * sin(u_Time * 3.0 + Hash(cell) * 20.0));
        vec2 m = (uv - vec2(0.72, 0.62)) * vec2(2.2, 1.0);
        float moon = smoothstep(0.12, 0.11, length(m)) - smoothstep(0.12, 0.11, length(m - vec2(0.05, 0.03)));
        sky += mix(_ColorD.rgb, vec3(1.0), 0.6) * max(moon, 0.0) + _ColorD.rgb * 0.25 * exp(-length(m) * 6.0);
    } else {
        // An aurora veil.
        float w = sin(uv.x * 9.0 + u_Time * 0.4) * 0.05 + sin(uv.x * 23.0 - u_Time * 0.7) * 0.02;
        float band = exp(-pow((uv.y - 0.5 - w) * 9.0, 2.0));
        float band2 = exp(-pow((uv.y - 0.36 + w) * 14.0, 2.0));
        sky += _ColorD.rgb * band * 0.8 + _ColorC.rgb * band2 * 0.6;
    }
    // Glow along the horizon.
    sky += mix(_ColorC.rgb, _ColorD.rgb, uv.x) * 0.4 * exp(-abs(uv.y) * 10.0);
    return sky;
}
void main() {
    vec2 uv = vec2(v_UV.x, v_UV.y * 1.25 - 0.25);
    vec3 a = Motif(int(_TextureChoice + 0.5), uv);
    vec3 b = Motif(int(_TextureChoiceEnd + 0.5), uv);
    vec3 c = mix(a, b, clamp(_Switch, 0.0, 1.0));
    if (_IsHit == 2) c *= 1.2;
    o_Color = vec4(c, 1.0);
}
#endif
