// What the editor needs of the OpenGL context it was given, read from the current context:
// OpenGL 2.0 or later, framebuffer objects, rectangle textures, and GLEW's entry points.
#pragma once

struct GlCapabilities
{
  bool hasVersionText = false;
  int major = 0;
  int minor = 0;
  bool glewLoaded = false;           // glewInit answered GLEW_OK
  bool framebufferObjects = false;   // GL_EXT_framebuffer_object, entry points present
  bool rectangleTextures = false;    // GL_ARB_texture_rectangle (or its EXT/NV forms)
  bool packedDepthStencil = false;   // GL_EXT_packed_depth_stencil: stencil on framebuffers

  // Everything the editor cannot do without.
  bool SufficientForEditor() const;
};

// Reads the current context (one must be current) and runs glewInit. Returns false when no
// context answers with a version text.
bool QueryGlCapabilities(GlCapabilities* caps);

// Whether the current context lists the extension, after the test mask below.
bool GlContextHasExtension(const char* name);

// Leading "major.minor" of a version text; false when it cannot be read.
bool ParseGlVersion(const char* text, int* major, int* minor);

// Whether a space-separated extension list holds the name as a whole word.
bool ExtensionListHas(const char* list, const char* name);

// Tests only: extensions named here (space separated) count as missing from every context,
// so the refusal path can be driven on a capable machine. Null or "" clears the mask.
void SetHiddenGlExtensionsForTesting(const char* names);
