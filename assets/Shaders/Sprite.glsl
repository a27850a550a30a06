// 2D batch: textured, vertex-coloured quads with an optional world-space clip rectangle.
// Each vertex carries its clip rectangle (xMin, yMin, xMax, yMax); an empty one
// (xMin > xMax) means no clipping.
#ifdef VERTEX
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec2 a_UV;
layout(location = 2) in vec4 a_Color;
layout(location = 3) in vec4 a_Clip;
uniform mat4 u_ViewProj;
out vec2 v_UV;
out vec4 v_Color;
out vec4 v_Clip;
out vec2 v_World;
void main() {
    v_UV = a_UV;
    v_Color = a_Color;
    v_Clip = a_Clip;
    v_World = a_Position.xy;
    gl_Position = u_ViewProj * vec4(a_Position, 1.0);
}
#endif
#ifdef FRAGMENT
uniform sampler2D u_Texture;
in vec2 v_UV;
in vec4 v_Color;
in vec4 v_Clip;
in vec2 v_World;
out vec4 o_Color;
void main() {
    if (v_Clip.x <= v_Clip.z &&
        (v_World.x < v_Clip.x || v_World.y < v_Clip.y || v_World.x > v_Clip.z || v_World.y > v_Clip.w))
        discard;
    o_Color = texture(u_Texture, v_UV) * v_Color;
}
#endif
