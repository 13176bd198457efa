# The renderer draws into a GPU bitmap of a real OpenGL context (Xvfb and llvmpipe in CI).
target_link_libraries(graph_renderer_bench PRIVATE vorandel_graph_renderer)
target_compile_definitions(graph_renderer_bench PRIVATE VORANDEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
