// Scenery decorations: lit like the tiles with an emissive neon colour that pulses with
// the track's bursts.
//   _Color          body colour
//   _EmissionColor  neon colour (rgb x a)
//   _Slider         -0.2..0.2: the burst pulse; its size brightens the neon
//   _Lines          1: neon along the edges of a unit box; 0: rim glow only (round shapes)
//   _Pulse          0..1, set on every landing and fading: the neon beats with the music
//@default _Color 0.2 0.2 0.3 1
//@default _EmissionColor 0 0 0 0
//@default _Slider 0
//@default _Lines 1
//@default _Pulse 0
#ifdef VERTEX
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
uniform mat4 u_Model;
uniform mat4 u_ViewProj;
uniform mat4 u_NormalMatrix;
out vec3 v_Normal;
out vec3 v_World;
out vec3 v_Local;
void main() {
    vec4 world = u_Model * vec4(a_Position, 1.0);
    v_World = world.xyz;
    v_Local = a_Position;
    v_Normal = mat3(u_NormalMatrix) * a_Normal;
    gl_Position = u_ViewProj * world;
}
#endif
#ifdef FRAGMENT
uniform vec3 u_LightDir;
uniform vec3 u_LightColor;
uniform vec3 u_Ambient;
uniform vec3 u_CameraPos;
uniform vec4 _Color;
uniform vec4 _EmissionColor;
uniform float _Slider;
uniform float _Lines;
uniform float _Pulse;
in vec3 v_Normal;
in vec3 v_World;
in vec3 v_Local;
out vec4 o_Color;
void main() {
    vec3 n = normalize(v_Normal);
    vec3 toEye = normalize(u_CameraPos - v_World);
    float diffuse = max(dot(n, u_LightDir) * 0.6 + 0.4, 0.0);
    vec3 c = _Color.rgb * (u_Ambient + u_LightColor * diffuse);
    float rim = pow(1.0 - max(dot(n, toEye), 0.0), 2.0);
    // On a unit box every face has one coordinate at 0.5; an edge has two: take the middle one.
    vec3 a = abs(v_Local);
    float middle = a.x + a.y + a.z - max(a.x, max(a.y, a.z)) - min(a.x, min(a.y, a.z));
    float lines = _Lines * smoothstep(0.42, 0.49, middle);
    float pulse = 1.0 + abs(_Slider) * 8.0 + _Pulse * 0.9;
    c += _EmissionColor.rgb * _EmissionColor.a * ((0.35 + 0.5 * (1.0 - _Lines)) * rim + lines) * pulse;
    // Far scenery melts into the night.
    float fog = clamp((length(v_World - u_CameraPos) - 40.0) / 160.0, 0.0, 1.0);
    c = mix(c, vec3(0.043, 0.039, 0.10), fog * 0.8);
    o_Color = vec4(c, 1.0);
}
#endif
