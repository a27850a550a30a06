// Unlit colour and texture (decals, planes, glows, 3D text). Blending comes from the
// material. Honours a world-space clip rectangle like the particle shader.
//   _Color, _TintColor  multiplied together with the vertex colour and _MainTex
//   _ClipRect           (xMin, yMin, xMax, yMax) in world units, used when _UseClipRect is 1
#ifdef VERTEX
layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_UV;
layout(location = 3) in vec4 a_Color;
uniform mat4 u_Model;
uniform mat4 u_ViewProj;
out vec2 v_UV;
out vec4 v_Color;
out vec3 v_World;
void main() {
    vec4 world = u_Model * vec4(a_Position, 1.0);
    v_World = world.xyz;
    v_UV = a_UV;
    v_Color = a_Color;
    gl_Position = u_ViewProj * world;
}
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
uniform vec4 _TintColor;
uniform sampler2D _MainTex;
uniform vec4 _ClipRect;
uniform float _UseClipRect;
in vec2 v_UV;
in vec4 v_Color;
in vec3 v_World;
out vec4 o_Color;
void main() {
    if (_UseClipRect > 0.5 &&
        (v_World.x < _ClipRect.x || v_World.y < _ClipRect.y || v_World.x > _ClipRect.z || v_World.y > _ClipRect.w))
        discard;
    o_Color = _Color * _TintColor * v_Color * texture(_MainTex, v_UV);
}
#endif
