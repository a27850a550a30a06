// The floor under the track: a dark plane with a neon grid in world space (so it stays
// put while the set follows the ball), fading into the night with distance.
//   _ColorA, _ColorB  grid colours before and after a transfer; _Switch 0..1 blends them
//@default _ColorA 0.49 0.30 1.0 1
//@default _ColorB 0.0 0.9 1.0 1
//@default _Base 0.04 0.035 0.09 1
//@default _Switch 0
//@default _Cell 4
#ifdef VERTEX
layout(location = 0) in vec3 a_Position;
uniform mat4 u_Model;
uniform mat4 u_ViewProj;
out vec3 v_World;
void main() {
    vec4 world = u_Model * vec4(a_Position, 1.0);
    v_World = world.xyz;
    gl_Position = u_ViewProj * world;
}
#endif
#ifdef FRAGMENT
uniform vec3 u_CameraPos;
uniform vec4 _ColorA;
uniform vec4 _ColorB;
uniform vec4 _Base;
uniform float _Switch;
uniform float _Cell;
in vec3 v_World;
out vec4 o_Color;
void main() {
    vec2 g = v_World.xz / _Cell;
    vec2 f = abs(fract(g) - 0.5);
    float w = fwidth(g.x) + fwidth(g.y);
    float line = max(smoothstep(0.5 - w * 1.5, 0.5, f.x), smoothstep(0.5 - w * 1.5, 0.5, f.y));
    float lane = smoothstep(0.25, 0.0, abs(abs(v_World.x) - 4.5));
    vec3 neon = mix(_ColorA.rgb, _ColorB.rgb, clamp(_Switch, 0.0, 1.0));
    float dist = length(v_World.xz - u_CameraPos.xz);
    float fade = clamp(1.0 - dist / 180.0, 0.0, 1.0);
    vec3 c = _Base.rgb + neon * (line * 0.7 + lane * 0.9) * fade;
    c = mix(vec3(0.043, 0.039, 0.10), c, 0.25 + 0.75 * fade);
    o_Color = vec4(c, 1.0);
}
#endif
