#pragma once
// OpenGL ES 3.0 for the render module's own sources (never included by public headers).
// GL objects remember the context generation they were made in: when the context is
// recreated (headless capture after capture, a new window) they are uploaded again
// instead of using names that no longer exist.
#include <string>

#include <GLES3/gl3.h>

#include "engine/render/Batch2D.h"

namespace engine::gl {

// Generation of the current GL context; 0 while there is none.
int ContextGeneration();
// Called by the window code when a context becomes current or goes away.
void SetContextGeneration(int generation);

// Compiles and links a program from GLSL ES 3.00 sources; on failure returns 0 and fills
// `error` with the driver's log.
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, std::string* error);

// Sets blending for a mode; alpha is always accumulated so captures keep coverage.
void ApplyBlend(BlendMode mode);

}  // namespace engine::gl
