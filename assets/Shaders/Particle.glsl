// Particles and trails: vertex colour (the particle's colour over its life) times
// 2 x _TintColor times the texture, so a grey tint of 0.5 leaves colours as they are and
// brighter tints push an additive glow further. _MainTex unset gives a soft round dot.
// Fragments outside the world rectangle _ClipRect are discarded while _UseClipRect is 1
// (particles inside scrolling lists).
//@default _TintColor 0.5 0.5 0.5 1
//@default _UseTexture 0
//@default _SoftDot 1
//@default _UseClipRect 0
//@variant _UseTexture 0 1
//@variant _SoftDot 0 1
//@variant _UseClipRect 0 1
#ifdef VERTEX
layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_UV;
layout(location = 3) in vec4 a_Color;
uniform mat4 u_Model;
uniform mat4 u_ViewProj;
uniform vec4 _TintColor;
out vec2 v_UV;
out vec4 v_Color;  // 2 x _TintColor x the vertex colour, linear in it, so interpolated alike
out vec3 v_World;
void main() {
    vec4 world = u_Model * vec4(a_Position, 1.0);
    v_World = world.xyz;
    v_UV = a_UV;
    v_Color = 2.0 * _TintColor * a_Color;
    gl_Position = u_ViewProj * world;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform float _UseTexture;
uniform vec4 _ClipRect;
uniform float _UseClipRect;
uniform float _SoftDot;
in vec2 v_UV;
in vec4 v_Color;
in vec3 v_World;
out vec4 o_Color;
void main() {
    if (_UseClipRect > 0.5 &&
        (v_World.x < _ClipRect.x || v_World.y < _ClipRect.y || v_World.x > _ClipRect.z || v_World.y > _ClipRect.w))
        discard;
    if (_UseTexture > 0.5) {
        o_Color = v_Color * texture(_MainTex, v_UV);
    } else {
        // A round dot with a soft edge; a trail (v across the ribbon) fades at its sides.
        // The dot is white: only the alpha is shaded.
        float d = _SoftDot > 0.5 ? length(v_UV - vec2(0.5)) * 2.0 : abs(v_UV.y - 0.5) * 2.0;
        float a = clamp(1.0 - d, 0.0, 1.0);
        o_Color = vec4(v_Color.rgb, v_Color.a * (a * a * (3.0 - 2.0 * a)));
    }
}
#endif
