// Lit surfaces: one directional light with a soft wrap, ambient light, a rim glow and an
// emissive colour, so tiles and balls read as lit, saturated objects against the night.
// Lighting is computed per vertex (the software rasteriser is fill-bound; tiles are
// flat-faced and balls finely tessellated, so it looks the same) and the fragment stage
// only combines it with the colour and texture.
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
uniform vec3 u_LightDir;
uniform vec3 u_LightColor;
uniform vec3 u_Ambient;
uniform vec3 u_CameraPos;
uniform float _Glow;
out vec2 v_UV;
out vec4 v_Color;
out vec3 v_Diffuse;   // light falling on the surface (ambient + direct + rim)
out vec3 v_Specular;  // highlight, added on top
void main() {
    vec4 world = u_Model * vec4(a_Position, 1.0);
    vec3 n = normalize(mat3(u_NormalMatrix) * a_Normal);
    vec3 toEye = normalize(u_CameraPos - world.xyz);
    float diffuse = max(dot(n, u_LightDir) * 0.8 + 0.2, 0.0);
    vec3 h = normalize(u_LightDir + toEye);
    float s = max(dot(n, h), 0.0);
    s *= s; s *= s; s *= s; s *= s; s *= s;  // ^32
    float r = 1.0 - max(dot(n, toEye), 0.0);
    v_Diffuse = u_Ambient + u_LightColor * diffuse + vec3(r * r * sqrt(r) * _Glow);
    v_Specular = u_LightColor * (s * 0.35);
    v_UV = a_UV;
    v_Color = a_Color;
    gl_Position = u_ViewProj * world;
}
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _EmissionColor;
uniform int _IsHit;
uniform float _Switch;
uniform vec4 _SwitchColor;
in vec2 v_UV;
in vec4 v_Color;
in vec3 v_Diffuse;
in vec3 v_Specular;
out vec4 o_Color;
void main() {
    vec4 base = _Color * v_Color * texture(_MainTex, v_UV);
    base.rgb = mix(base.rgb, _SwitchColor.rgb, clamp(_Switch, 0.0, 1.0) * _SwitchColor.a);
    vec3 lit = base.rgb * v_Diffuse + v_Specular;
    if (_IsHit == 2) lit = mix(lit, vec3(1.0), 0.35);
    lit += _EmissionColor.rgb * _EmissionColor.a;
    o_Color = vec4(lit, base.a);
}
#endif
