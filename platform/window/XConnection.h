// Opening our own connection to the X server named by DISPLAY.
#pragma once

typedef struct _XDisplay Display;

// A server may refuse a connection for a moment while it is still tearing down closed
// ones ("maximum number of clients"), even with few clients connected: a few quick retries
// make opening reliable. Null when there is no server.
Display* OpenXDisplay();
