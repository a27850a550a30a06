// Track tiles and their side obstacles: a lit, saturated block whose top face carries a
// neon rim in the accent colour of its colour type, fading into the night towards its
// foot, with an emissive flash while hit.
//   _Color      the tile's colour (per tile)
//   _ColorType  1..18: the accent colour of the scene's current texture pair
//   _IsHit      1 normal, 2 hit (brighter top, stronger rim)
//   _IsGen      2 on obstacles: hazard stripes in hot magenta
//   _Switch     0..1 towards the accent colour (the lake theme after a long tile)
//   _Half       half extents of the mesh (the rim and the fade are drawn in its units)
//@default _Color 0.5 0.5 0.6 1
//@default _ColorType 1
//@default _IsHit 1
//@default _IsGen 0
//@variant _IsGen 0 2
//@default _Switch 0
//@default _Half 0.5 0.5 0.5 0
#ifdef VERTEX
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec2 a_UV;
uniform mat4 u_Model;
uniform mat4 u_ViewProj;
uniform mat4 u_NormalMatrix;
uniform int _ColorType;
uniform vec4 _Color;
uniform float _Switch;
uniform vec4 _Half;
uniform float u_Time;
uniform vec3 u_LightColor;
uniform vec3 u_Ambient;
uniform int _IsHit;
out vec3 v_Normal;
out vec3 v_World;
out vec3 v_Local;  // in the tile's own units (-0.5..0.5 across each axis)
out float v_NormalY;  // the mesh normal's y: above 0.5 on the top face
// The accent and whatever depends on the material alone are worked out per vertex: an
// indexed array or the same sums per pixel cost the software rasteriser more than the
// rest of the shader.
flat out vec3 v_Accent;
flat out vec3 v_Base;
flat out float v_Blink;  // the obstacles' hazard blink
flat out vec3 v_LitAmbient;  // base x ambient light
flat out vec3 v_LitDiffuse;  // base x light colour
flat out vec3 v_TopBase;     // the top face's own glow
flat out vec3 v_RimColor;    // the rim's accent
flat out vec3 v_Fresnel;     // the accent at glancing angles
flat out vec3 v_Band;        // the band under the top
vec3 Accent(int t) {
    // The game's neon palette, indexed like the colour table.
    vec3 p[18] = vec3[18](vec3(0.49, 0.30, 1.00), vec3(0.00, 0.90, 1.00), vec3(1.00, 0.24, 0.55),
        vec3(1.00, 0.78, 0.24), vec3(0.50, 0.91, 1.00), vec3(0.71, 1.00, 0.24), vec3(1.00, 0.43, 0.35),
        vec3(0.84, 0.36, 1.00), vec3(0.24, 1.00, 0.78), vec3(1.00, 0.56, 0.24), vec3(0.24, 0.55, 1.00),
        vec3(1.00, 0.36, 0.78), vec3(0.36, 1.00, 0.63), vec3(1.00, 0.95, 0.36), vec3(0.36, 0.42, 1.00),
        vec3(1.00, 0.70, 0.54), vec3(0.12, 0.78, 0.71), vec3(1.00, 0.18, 0.30));
    return p[clamp(t - 1, 0, 17)];
}
void main() {
    v_Accent = Accent(_ColorType);
    v_Base = mix(_Color.rgb, v_Accent, clamp(_Switch, 0.0, 1.0) * 0.6);
    v_Blink = 0.35 + 0.25 * sin(u_Time * 8.0);
    float hit = _IsHit == 2 ? 1.0 : 0.0;
    vec3 base = v_Base;  // (an obstacle's stripes are coloured per pixel)
    v_LitAmbient = base * u_Ambient * 0.8;
    v_LitDiffuse = base * u_LightColor;
    v_TopBase = base * (0.15 + 0.1 * hit);
    v_RimColor = v_Accent * (1.1 + 0.5 * hit);
    v_Fresnel = v_Accent * 0.35;
    v_Band = v_Accent * 0.9;
    vec4 world = u_Model * vec4(a_Position, 1.0);
    v_World = world.xyz;
    v_Local = a_Position / (2.0 * max(_Half.xyz, vec3(0.01)));
    v_NormalY = a_Normal.y;
    v_Normal = mat3(u_NormalMatrix) * a_Normal;
    gl_Position = u_ViewProj * world;
}
#endif
#ifdef FRAGMENT
uniform vec3 u_LightDir;
uniform vec3 u_LightColor;
uniform vec3 u_CameraPos;
uniform int _IsGen;
in vec3 v_Normal;
in vec3 v_World;
in vec3 v_Local;
in float v_NormalY;
flat in vec3 v_Accent;
flat in vec3 v_Base;
flat in float v_Blink;
flat in vec3 v_LitAmbient;
flat in vec3 v_LitDiffuse;
flat in vec3 v_TopBase;
flat in vec3 v_RimColor;
flat in vec3 v_Fresnel;
flat in vec3 v_Band;
out vec4 o_Color;
void main() {
    vec3 L = v_Local;
    vec3 n = normalize(v_Normal);
    vec3 toEye = normalize(u_CameraPos - v_World);
    float diffuse = max(dot(n, u_LightDir) * 0.6 + 0.4, 0.0);
    float top = step(0.5, v_NormalY);
    vec3 c;
    if (_IsGen == 2) {
        // Hazard stripes, blinking on the top.
        float s = step(0.5, fract((L.x + L.y + L.z) * 3.0));
        vec3 base = mix(vec3(1.0, 0.12, 0.45), vec3(0.12, 0.02, 0.10), s);
        c = base * (0.6 + 0.4 * diffuse) + vec3(1.0, 0.2, 0.5) * v_Blink * top;
    } else {
        vec3 h = normalize(u_LightDir + toEye);
        // x^40 as x^32 x^8 by squaring: the same value, without pow's log and exp per pixel.
        float s1 = max(dot(n, h), 0.0), s2 = s1 * s1, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8;
        float spec = s16 * s16 * s8 * 0.5;
        // base x (0.8 ambient + diffuse light) + specular light
        vec3 lit = v_LitAmbient + v_LitDiffuse * diffuse + u_LightColor * spec;
        // The rim: distance to the top face's border in the tile's own units.
        float edge = max(abs(L.x), abs(L.z));
        float rim = smoothstep(0.40, 0.49, edge) * top;
        vec3 topGlow = v_TopBase + v_RimColor * rim;
        // Sides fade into the dark towards the foot; a thin neon band under the top.
        float band = smoothstep(0.36, 0.42, L.y) * (1.0 - top);
        float foot = clamp(L.y + 0.5, 0.0, 1.0);
        vec3 side = lit * (0.25 + 0.75 * foot * foot) + v_Band * band;
        c = mix(side, lit * 0.85 + topGlow, top);
    }
    float rimLight = 1.0 - max(dot(n, toEye), 0.0);
    c += v_Fresnel * (rimLight * rimLight * rimLight);
    o_Color = vec4(c, 1.0);
}
#endif
