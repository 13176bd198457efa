// The three ways a vertical position is measured in a view `height` pixels tall, and the
// conversions between them. Write these instead of `height - y` inline: the name says
// which convention a value leaves and which it enters, and whether it is an edge or a row.
//
//   editor  y grows downwards from the top edge: IRECT, controls, mouse events, the draw
//           bitmap's rows.
//   window  y grows upwards from the bottom-left corner: the view's drawRect rectangle and
//           OpenGL window coordinates (raster positions, viewports).
//   canvas  the vector kit's plane in a graph: y = 0 is the graph's bottom edge and
//           y = height its top edge.
//
// An edge is a position between pixels (a rectangle's side); a row is a whole pixel. Edges
// map with height - y, so a rectangle's top becomes the other convention's top; rows map
// with height - 1 - y, so the first row becomes the last. Pure arithmetic, any thread.
#pragma once

// Edges between the editor and the window conventions (the same mapping both ways).
constexpr int WindowEdgeFromEditorEdge(int y, int height) { return height - y; }
constexpr int EditorEdgeFromWindowEdge(int y, int height) { return height - y; }

// Whole pixel rows between the editor and the window conventions.
constexpr int WindowRowFromEditorRow(int row, int height) { return height - 1 - row; }
constexpr int EditorRowFromWindowRow(int row, int height) { return height - 1 - row; }

// Positions between the editor and a graph's canvas, height being the graph's.
constexpr float CanvasYFromEditorY(float y, float height) { return height - y; }
constexpr float EditorYFromCanvasY(float y, float height) { return height - y; }
constexpr double CanvasYFromEditorY(double y, double height) { return height - y; }
constexpr double EditorYFromCanvasY(double y, double height) { return height - y; }
