# The plug-in built in, with the window layer for the host's window the editor opens in.
target_link_libraries(editor_bench PRIVATE vorandel_plugin vorandel_window)
# The plug-in built into the program finds its resources beside it, as the bundle's shared
# object does.
add_dependencies(editor_bench vorandel_resources)
add_custom_command(TARGET editor_bench POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_directory "${VORANDEL_BUNDLE_DIR}/Resources" "$<TARGET_FILE_DIR:editor_bench>/Resources")
