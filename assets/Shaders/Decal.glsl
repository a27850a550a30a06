// Flat neon marks drawn additively on tiles and markers, all from the quad's UVs:
//   _Pattern 0 ring, 1 spinner blades, 2 arrow chevrons, 3 star, 4 soft glow disc, 5 bar,
//            6 diamond glint
//   _Color x _TintColor the colour (the tint is the shared, recolourable part)
//@default _Color 1 1 1 1
//@default _TintColor 1 1 1 1
//@default _Pattern 0
//@variant _Pattern 0 6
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
uniform vec4 _Color;
uniform vec4 _TintColor;
uniform float _Pattern;
uniform float u_Time;
in vec2 v_UV;
out vec4 o_Color;
float Star(vec2 p) {
    float a = atan(p.y, p.x);
    float r = length(p);
    float k = 0.55 + 0.45 * abs(cos(2.5 * a + 1.5708));
    return smoothstep(0.02, -0.02, r - 0.42 * k);
}
void main() {
    vec2 p = v_UV * 2.0 - 1.0;
    float r = length(p);
    float a = 0.0;
    int pat = int(_Pattern + 0.5);
    if (pat == 0) {
        a = smoothstep(0.08, 0.0, abs(r - 0.62)) + 0.35 * smoothstep(0.05, 0.0, abs(r - 0.36)) + 0.25 * smoothstep(1.0, 0.0, r) * 0.4;
    } else if (pat == 1) {
        float ang = atan(p.y, p.x);
        float bc = abs(cos(ang * 2.0)), bc2 = bc * bc;
        float blade = bc2 * bc2 * bc2;  // bc^6 (pow costs a log and an exp per pixel)
        a = blade * smoothstep(0.95, 0.6, r) * smoothstep(0.1, 0.25, r) + smoothstep(0.06, 0.0, abs(r - 0.85));
    } else if (pat == 2) {
        float y = fract(v_UV.y * 2.0 - u_Time * 1.5);
        float d = abs(y - 0.6 + abs(p.x) * 0.45);
        a = smoothstep(0.12, 0.02, d) * smoothstep(1.0, 0.7, abs(p.x));
    } else if (pat == 3) {
        a = Star(p) + 0.5 * smoothstep(1.0, 0.0, r) * 0.5;
    } else if (pat == 4) {
        a = pow(clamp(1.0 - r, 0.0, 1.0), 2.0);
    } else if (pat == 5) {
        a = smoothstep(1.0, 0.0, abs(p.y)) * smoothstep(1.0, 0.9, abs(p.x));
        a = a * a;
    } else {
        float cross = max(smoothstep(0.12, 0.0, abs(p.x)) * (1.0 - abs(p.y)), smoothstep(0.12, 0.0, abs(p.y)) * (1.0 - abs(p.x)));
        float fall = clamp(1.0 - r, 0.0, 1.0);
        a = cross + fall * fall * fall;
    }
    vec4 c = _Color * _TintColor;
    o_Color = vec4(c.rgb * a * c.a, a * c.a);
}
#endif
