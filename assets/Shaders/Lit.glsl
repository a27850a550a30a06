// Lit surfaces: one directional light with a soft wrap, ambient light, a rim glow and an
// emissive colour, so tiles and balls read as lit, saturated objects against the night.
//   _Color          base colour (times vertex colour and _MainTex)
//   _MainTex        base texture (white when unset)
//   _EmissionColor  added as is (rgb x a)
//   _Glow           strength of the rim glow in the base colour
//   _IsHit          1 normal, 2 hit: a hit surface flashes brighter
//   _Switch         0..1 blend towards _SwitchColor (scene effects)
//@default _EmissionColor 0 0 0 0
//@default _IsHit 1
//@default _Glow 0.35
//@default _SwitchColor 1 1 1 1
#ifdef VERTEX
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec2 a_UV;
layout(location = 3) in vec4 a_Color;
uniform mat4 u_Model;
uniform mat4 u_ViewProj;
uniform mat4 u_NormalMatrix;
out vec3 v_Normal;
out vec3 v_World;
out vec2 v_UV;
out vec4 v_Color;
void main() {
    vec4 world = u_Model * vec4(a_Position, 1.0);
    v_World = world.xyz;
    v_Normal = mat3(u_NormalMatrix) * a_Normal;
    v_UV = a_UV;
    v_Color = a_Color;
    gl_Position = u_ViewProj * world;
}
#endif
#ifdef FRAGMENT
uniform vec3 u_LightDir;
uniform vec3 u_LightColor;
uniform vec3 u_Ambient;
uniform vec3 u_CameraPos;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _EmissionColor;
uniform float _Glow;
uniform int _IsHit;
uniform float _Switch;
uniform vec4 _SwitchColor;
in vec3 v_Normal;
in vec3 v_World;
in vec2 v_UV;
in vec4 v_Color;
out vec4 o_Color;
void main() {
    vec4 base = _Color * v_Color * texture(_MainTex, v_UV);
    base.rgb = mix(base.rgb, _SwitchColor.rgb, clamp(_Switch, 0.0, 1.0) * _SwitchColor.a);
    vec3 n = normalize(v_Normal);
    vec3 toEye = normalize(u_CameraPos - v_World);
    float diffuse = max(dot(n, u_LightDir) * 0.8 + 0.2, 0.0);
    vec3 h = normalize(u_LightDir + toEye);
    float spec = pow(max(dot(n, h), 0.0), 32.0) * 0.35;
    float rim = pow(1.0 - max(dot(n, toEye), 0.0), 2.5) * _Glow;
    vec3 lit = base.rgb * (u_Ambient + u_LightColor * diffuse) + u_LightColor * spec + base.rgb * rim;
    if (_IsHit == 2) lit = mix(lit, vec3(1.0), 0.35);
    lit += _EmissionColor.rgb * _EmissionColor.a;
    o_Color = vec4(lit, base.a);
}
#endif
