find_package(GTest REQUIRED)

# roavix_add_test(NAME SOURCES a.cpp ... LIBS lib ... [GUI] [PACED] [CAMERA_WRITER] [TIMEOUT s] [LABELS l ...]
#                 [FIXTURES f ...])
# One test program, one CTest entry. GUI tests get a QApplication on the
# offscreen platform, the others a QCoreApplication. PACED tests play in real
# time and judge the pacing of pictures and sound: they run one at a time,
# each taking two of CTest's slots, so that a parallel run starves them less.
# CAMERA_WRITER tests make recordings with the camera writer (its path and
# encode cache as ROAVIX_CAMERA_WRITER and ROAVIX_ENCODE_CACHE) and run
# roavix-tool.
function(roavix_add_test name)
  cmake_parse_arguments(T "GUI;PACED;CAMERA_WRITER" "TIMEOUT" "SOURCES;LIBS;LABELS;FIXTURES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_compile_options(${name} PRIVATE ${ROAVIX_WARNINGS})
  if(T_GUI)
    target_link_libraries(${name} PRIVATE roavix_test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE roavix_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  # Each test program has a settings folder of its own: programs run at once
  # would otherwise write over each other's settings.
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ROAVIX_BIN_DIR=${ROAVIX_BIN_DIR};ROAVIX_SOURCE_DIR=${CMAKE_SOURCE_DIR};XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/tests/config/${name}")
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
  if(T_FIXTURES)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${T_FIXTURES}")
  endif()
  if(T_CAMERA_WRITER)
    target_compile_definitions(${name} PRIVATE
      ROAVIX_CAMERA_WRITER="$<TARGET_FILE:camera_writer>"
      ROAVIX_ENCODE_CACHE="${CMAKE_BINARY_DIR}/fixtures/encodes")
    add_dependencies(${name} camera_writer roavix-tool)
  endif()
  if(T_PACED)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK real_time_playback PROCESSORS 2)
  endif()
endfunction()
