// What the editor's view and the hidden view share of GLX: the visual they ask for and the
// making of a context on it. Both run on the thread that owns the connection, inside an
// X error trap of that connection.
#pragma once

typedef struct _XDisplay Display;
class XErrorTrap;

// Double-buffered 32-bit colour with a depth buffer and, when there is one, a stencil
// buffer, then gentler fallbacks. An XVisualInfo* (free it with XFree), null when the screen
// has none of them.
void* ChooseGlxVisual(Display* display, int screen);
// A GLXContext on the visual (a legacy, compatibility-profile context): direct, else
// indirect; null when the server refuses both. The trap is left clear.
void* CreateGlxContext(Display* display, void* visualInfo, XErrorTrap& trap);
